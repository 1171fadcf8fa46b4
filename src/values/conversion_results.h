#pragma once

#include <utility>

// The two answers of IValue::getBoolean() and its like.

namespace vorn {

/// The value has no such view.
template <class T>
bool refuse(T& out) {
  out = T();
  return false;
}

template <class T, class Source>
bool give(T& out, Source&& source) {
  out = std::forward<Source>(source);
  return true;
}

}  // namespace vorn
