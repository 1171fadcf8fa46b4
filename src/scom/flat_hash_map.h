#pragma once

#include <functional>

#include <boost/unordered/unordered_flat_map.hpp>

#include <halvo/memory.h>

namespace vorn {

/// An open-addressing hash map whose entries count against the thread's memory limits.
template <class Key, class T, class Hash = std::hash<Key>, class Equal = std::equal_to<Key>>
using FlatHashMap = boost::unordered_flat_map<Key, T, Hash, Equal, halvo::Allocator<std::pair<const Key, T>>>;

}  // namespace vorn
