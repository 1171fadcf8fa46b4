#pragma once

#include <string_view>

#include <vorn/text/compare.h>

namespace vorn::storage {

/// True when one of the parameters after the first ';' or '?' of a storage URL is "NoSortedCheck", in any case.
inline bool has_no_sorted_check(std::u16string_view text) {
  size_t start = text.find_first_of(u";?");
  while (start != std::u16string_view::npos) {
    const size_t end = text.find_first_of(u";?", start + 1);
    const std::u16string_view piece = text.substr(start + 1, end == std::u16string_view::npos ? end : end - start - 1);
    if (compare_nocase(piece, u"NoSortedCheck") == 0) return true;
    start = end;
  }
  return false;
}

/// The text before its first '?', where the parameter goes away.
inline std::u16string_view without_query(std::u16string_view text) { return text.substr(0, text.find(u'?')); }

}  // namespace vorn::storage
