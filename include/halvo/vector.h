#pragma once

#include <vector>

#include <halvo/memory.h>

namespace halvo {

/// A vector whose elements count against the thread's memory limits.
template <class T>
using Vector = std::vector<T, Allocator<T>>;

}  // namespace halvo
