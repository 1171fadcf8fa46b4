#pragma once

#include <algorithm>
#include <string_view>

// How the help and the label lists cut a text into lines.

namespace vorn::cli {

/// Calls `line` with each line of `text`, cut at its line feeds. A line feed that follows an empty line gives one more
/// empty line (so "a\n\nb" gives "a", "", "" and "b"), a final line feed gives an empty last line, and the empty text
/// gives none.
template <class Line>
void for_each_line(std::u16string_view text, Line&& line) {
  size_t start = 0;
  size_t end = 0;
  while (end != text.size()) {
    if (start == end && text[end] == u'\n') {
      ++start;
      ++end;
    } else {
      if (text[end] == u'\n') start = end + 1;
      end = std::min(text.find(u'\n', start), text.size());
    }
    line(text.substr(start, end - start));
  }
}

}  // namespace vorn::cli
