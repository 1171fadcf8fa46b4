#pragma once

#include <functional>
#include <unordered_map>
#include <utility>

#include <halvo/memory.h>

namespace halvo {

/// A hash map whose entries and buckets count against the thread's memory limits.
template <class Key, class T, class Hash = std::hash<Key>, class Equal = std::equal_to<Key>>
using UnorderedMap = std::unordered_map<Key, T, Hash, Equal, Allocator<std::pair<const Key, T>>>;

}  // namespace halvo
