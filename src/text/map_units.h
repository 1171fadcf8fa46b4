#pragma once

#include <algorithm>

#include <tsu/string.h>

namespace vorn {

/// The string of `map(unit)` for each unit of `text`.
template <class To, class From>
tsu::BasicString<To> map_units(std::basic_string_view<From> text, auto map) {
  tsu::BasicString<To> mapped;
  mapped.reserve(text.size());
  std::ranges::transform(text, mapped.append_space(text.size()), map);
  return mapped;
}

}  // namespace vorn
