#pragma once

#include <functional>
#include <map>
#include <utility>

#include <halvo/memory.h>

namespace halvo {

/// A map whose entries count against the thread's memory limits.
template <class Key, class T, class Compare = std::less<Key>>
using Map = std::map<Key, T, Compare, Allocator<std::pair<const Key, T>>>;

}  // namespace halvo
