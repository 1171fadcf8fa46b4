#pragma once

#include <cstdint>

#include <vorn/base/io/file.h>

// Files that stand between a storage and its host file, or in front of an element. Each offers the interfaces of the
// file that it wraps, and passes locks through. One thread at a time uses one, under the storage's mutex or as the
// element's only user.

namespace vorn::storage {

/// Where a seek of the element files leads: unsigned arithmetic that wraps, with no bound; an unknown origin stays.
constexpr uint64_t wrapping_seek(int64_t offset, SeekOrigin origin, uint64_t position, uint64_t length) noexcept {
  const auto step = static_cast<uint64_t>(offset);
  switch (origin) {
    case SeekOrigin::Begin:
      return step;
    case SeekOrigin::Current:
      return position + step;
    case SeekOrigin::End:
      return length + step;
  }
  return position;
}

/// Serves reads of up to 512 bytes from memory, and writes everything through at once. Nobody else may write the
/// wrapped file meanwhile.
InterfacePtr<IFileEx> caching_host_file(IFileEx* file);

/// One buffer in front of an element. Its last release writes back what is pending, and reports a failure to the tech
/// log: flush first.
InterfacePtr<IFileEx> buffered_element_file(IFileEx* file);

/// Grows the wrapped file in steps of `granularity` bytes, and cuts it back to its real length at the end.
InterfacePtr<IFileEx> preallocating_host_file(IFileEx* file, uint64_t granularity);

}  // namespace vorn::storage
