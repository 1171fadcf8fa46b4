#pragma once

#include <list>

#include <halvo/memory.h>

namespace halvo {

/// A list whose elements count against the thread's memory limits.
template <class T>
using List = std::list<T, Allocator<T>>;

}  // namespace halvo
