#pragma once

#include <functional>
#include <set>

#include <halvo/memory.h>

namespace halvo {

/// A set whose elements count against the thread's memory limits.
template <class Key, class Compare = std::less<Key>>
using Set = std::set<Key, Compare, Allocator<Key>>;

}  // namespace halvo
