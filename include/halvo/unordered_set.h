#pragma once

#include <functional>
#include <unordered_set>

#include <halvo/memory.h>

namespace halvo {

/// A hash set whose elements count against the thread's memory limits.
template <class Key, class Hash = std::hash<Key>, class Equal = std::equal_to<Key>>
using UnorderedSet = std::unordered_set<Key, Hash, Equal, Allocator<Key>>;

}  // namespace halvo
