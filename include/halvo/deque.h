#pragma once

#include <deque>

#include <halvo/memory.h>

namespace halvo {

/// A deque whose elements count against the thread's memory limits.
template <class T>
using Deque = std::deque<T, Allocator<T>>;

}  // namespace halvo
