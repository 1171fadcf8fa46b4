/*
 * Keeps a URL as one text plus a list of offsets into it, so that a run of parts is the text
 * between two marks. Parts are cut out on demand by view.
 */
#include <algorithm>
#include <utility>

#include <unicode/uchar.h>

#include <vorn/base/io/url.h>

namespace vorn {

URL::URL(WString text, bool possiblyFragment, Marks marks, bool parsed) noexcept
    : text_(std::move(text)), marks_(std::move(marks)), parsed_(parsed), possiblyFragment_(possiblyFragment) {}

URL URL::unparsed(WString text, bool possiblyFragment) {
  // The size must be read before the text is moved away below.
  Marks marks(kMarkCount);
  marks.back() = text.size();
  return {std::move(text), possiblyFragment, std::move(marks), false};
}

WString URL::part(int first, int count) const { return WString(view(first, count)); }

void URL::marks(Marks& out) const {
  out = marks_;
  if (out.empty()) out.resize(kMarkCount);
}

size_t URL::memorySize() const noexcept {
  constexpr size_t kFixedUnits = 28;
  return sizeof(char16_t) * (kFixedUnits + text_.capacity()) + sizeof(uint64_t) * marks_.capacity();
}

std::u16string_view URL::view(int first, int count) const noexcept {
  if (first < 0 || count < 0) return {};
  const auto begin = static_cast<size_t>(first);
  const size_t end = begin + static_cast<size_t>(count);
  // With marks 0, 5 and 9, view(1, 1) gives units 5 to 8. Too few marks, or a start at the text's
  // end, give an empty view, which also keeps substr from throwing.
  if (end >= marks_.size() || marks_[begin] >= text_.size()) return {};
  return std::u16string_view(text_).substr(marks_[begin], marks_[end] - marks_[begin]);
}

bool URL::isBlank(Part part) const noexcept {
  // An empty part counts as blank.
  return std::ranges::all_of(view(part), [](char16_t unit) { return u_isspace(unit) != 0; });
}

}  // namespace vorn
