#pragma once

#include <new>

#include <vorn/base/com/unknown.h>

namespace vorn::ole {

/// Runs an operation that may run out of memory, for an interface that reports it as E_OUTOFMEMORY.
template <class Operation>
HRESULT guarded(Operation operation) noexcept {
  try {
    return operation();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

}  // namespace vorn::ole
