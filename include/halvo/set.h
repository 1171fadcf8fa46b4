#pragma once

#include <functional>
#include <set>

#include <halvo/memory.h>

namespace halvo {

/// A set whose elements count against the thread's memory limits.
template <class T, class Compare = std::less<T>>
using Set = std::set<T, Compare, Allocator<T>>;

/// A multiset whose elements count against the thread's memory limits.
template <class T, class Compare = std::less<T>>
using MultiSet = std::multiset<T, Compare, Allocator<T>>;

}  // namespace halvo
