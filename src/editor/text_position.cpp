/*
 * Does the arithmetic of text positions and recognises, counts, splits and replaces line ends. CR,
 * LF and the pair CR LF each make one line end, and `line_end_at` decides this for the splitting,
 * counting and replacing code as well as for range tracking. `CoordsOffsetCorrector` carries a
 * running position and line count through text that it is fed in pieces, and can save and restore
 * both.
 */
#include <stdexcept>
#include <string_view>
#include <utility>

#include <vorn/editor/label_data.h>
#include <vorn/editor/text_position.h>

namespace vorn {
namespace {

constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';

/// The units of the line end that starts at `at`: 0 when none does.
size_t line_end_at(const char16_t* at, const char16_t* end) noexcept {
  // `at` must lie before `end`, as it is read unchecked. The unit after a CR is read only when it
  // is still in range, so a CR at the very end counts as a line end of one unit.
  if (*at == kCR) return at + 1 < end && at[1] == kLF ? 2 : 1;
  return *at == kLF ? 1 : 0;
}

/// Calls `line_end(offset, length)` for each line end of `text`, in order.
template <class LineEnd>
void for_each_line_end(std::u16string_view text, LineEnd&& line_end) {
  // For "a\r\nb\n" the calls are (1, 2) and (4, 1). Stepping over the whole line end keeps the LF
  // of a pair from being counted again.
  const char16_t* const begin = text.data();
  const char16_t* const end = begin + text.size();
  for (const char16_t* at = begin; at < end;) {
    const size_t length = line_end_at(at, end);
    if (length == 0) {
      ++at;
      continue;
    }
    line_end(static_cast<size_t>(at - begin), length);
    at += length;
  }
}

// The views point at literals, so they stay valid for the whole run and a zero unit follows them.
// `get_EOL_style` relies on that when it hands out the bare pointer.
std::u16string_view view_of(LineSeparator separator) noexcept {
  switch (separator) {
    case LineSeparator::CR:
      return u"\r";
    case LineSeparator::LF:
      return u"\n";
    case LineSeparator::CRLF:
      return u"\r\n";
    case LineSeparator::None:
      break;
  }
  return {};
}

}  // namespace

TextPosition::TextPosition(const LabelData& label) noexcept
    : line(static_cast<int32_t>(static_cast<uint32_t>(label.line) + label.getOffsetStr())),
      column(static_cast<int32_t>(static_cast<uint32_t>(label.column) + label.getOffset())) {}

TextPosition& TextPosition::operator=(const LabelData& label) noexcept { return *this = TextPosition(label); }

// Gives an extent that counts both ends. {5, 9} less {5, 3} is {1, 7}: one line, seven columns.
// {7, 4} less {5, 3} is {3, 4}, since over several lines the end column already is the extent on
// the last line.
TextPosition TextPosition::operator-(const TextPosition& from) const noexcept {
  // Far-apart places wrap as 32 bits do, as a label's place does.
  const auto extent = [](int32_t to, int32_t start) {
    return static_cast<int32_t>(static_cast<uint32_t>(to) - static_cast<uint32_t>(start) + 1U);
  };
  const int32_t lines = extent(line, from.line);
  return {lines, lines <= 1 ? extent(column, from.column) : column};
}

// `None` gives null, so callers must test the result before reading it.
const char16_t* get_EOL_style(LineSeparator separator) noexcept {
  const std::u16string_view units = view_of(separator);
  return units.empty() ? nullptr : units.data();
}

LineSeparator TextLineDelimiter::testLineSeparator(char16_t unit) noexcept {
  return unit == kLF ? LineSeparator::LF : unit == kCR ? LineSeparator::CR : LineSeparator::None;
}

LineSeparator TextLineDelimiter::testLineSeparator(char16_t first, char16_t second) noexcept {
  return first == kCR && second == kLF ? LineSeparator::CRLF : LineSeparator::None;
}

uint32_t TextLineDelimiter::getLength(LineSeparator separator) noexcept {
  return static_cast<uint32_t>(view_of(separator).size());
}

LineSeparator TextLineDelimiter::getEOLSeparator(const WString& text) noexcept {
  const size_t size = text.size();
  if (size == 0) return LineSeparator::None;
  // The pair is tested before the single unit, or a text ending in CR LF would be taken to end in
  // LF.
  if (size >= 2 && text.data()[size - 2] == kCR && text.data()[size - 1] == kLF) return LineSeparator::CRLF;
  return testLineSeparator(text.data()[size - 1]);
}

WString TextLineDelimiter::getSeparatorStr(LineSeparator separator) { return WString(view_of(separator)); }

void TextLineDelimiter::appendEOLSeparator(WString& text, uint32_t count, LineSeparator separator) {
  const std::u16string_view units = view_of(separator);
  if (count == 0 || units.empty()) return;
  text.reserve(text.size() + units.size() * count);
  for (uint32_t i = 0; i < count; ++i) text.append(units);
}

// Takes off one line end from the end of the text: "a\n\n" becomes "a\n".
bool TextLineDelimiter::removeEOLSeparator(WString& text) {
  const uint32_t length = getLength(getEOLSeparator(text));
  if (length == 0) return false;
  text.resize(text.size() - length);
  return true;
}

// Overwrites the units of the last line end in place, so the length stays the same: a closing CR
// LF becomes two copies of `unit`.
void TextLineDelimiter::replaceEOL(WString& text, char16_t unit) {
  const uint32_t length = getLength(getEOLSeparator(text));
  if (length == 0) return;
  char16_t* const units = text.data();
  for (size_t i = text.size() - length; i < text.size(); ++i) units[i] = unit;
}

// Unlike `replaceEOL`, this turns a CR LF into a single `unit`, so the text may get shorter.
void TextLineDelimiter::replaceEachEOL(WString& text, char16_t unit) { replaceEachEOL(text, WString(&unit, 1)); }

// Builds the result apart from `text`, because `source` views it until the last append. For
// "a\r\nb" and a replacement "\n", it appends "a", then "\n", sets `copied` to 3 and finally
// appends "b".
void TextLineDelimiter::replaceEachEOL(WString& text, const WString& replacement) {
  const std::u16string_view source = text.view();
  WString result;
  bool found = false;
  size_t copied = 0;
  for_each_line_end(source, [&](size_t offset, size_t length) {
    // Runs at the first line end only, so a text without any costs no allocation. CR and LF are
    // counted singly, which counts a pair twice and makes the reserved size an upper estimate.
    if (!std::exchange(found, true)) {
      size_t breaks = 0;
      for (const char16_t unit : source) breaks += unit == kCR || unit == kLF;
      result.reserve(breaks * (replacement.size() + 2) + source.size() + 1);
    }
    result.append(source.substr(copied, offset - copied));
    result.append(replacement.view());
    copied = offset + length;
  });
  if (!found) return;
  result.append(source.substr(copied));
  text = std::move(result);
}

// The strings keep their line ends: "a\r\nb" gives "a\r\n" and "b". With `finalLine`, a text that
// ends in a line end gets one more string "\n". An empty text gives no strings.
halvo::Vector<WString> TextLineDelimiter::getStrings(const WString& text, bool /*unused*/, bool finalLine) {
  const std::u16string_view source = text.view();
  halvo::Vector<WString> lines;
  size_t start = 0;
  for_each_line_end(source, [&](size_t offset, size_t length) {
    lines.emplace_back(source.substr(start, offset + length - start));
    start = offset + length;
  });
  if (start < source.size()) {
    lines.emplace_back(source.substr(start));
  } else if (finalLine && !source.empty()) {
    lines.emplace_back(u"\n");
  }
  return lines;
}

uint32_t TextLineDelimiter::getEOLCount(const WString& text) noexcept {
  uint32_t count = 0;
  for_each_line_end(text.view(), [&](size_t, size_t) { ++count; });
  return count;
}

// The two lists grow and are cleared together, so their last entries belong to the same moment.
void CoordsOffsetCorrector::saveState() {
  savedPositions_.push_back(position_);
  savedLineCounters_.push_back(lineCounter_);
}

// The saved state is read but not taken off the list, so repeated restores return to the same
// place until another state is saved or `clearState` is called.
void CoordsOffsetCorrector::restoreState() {
  if (savedPositions_.empty()) throw std::out_of_range("invalid vector<T> subscript");
  position_ = savedPositions_.back();
  lineCounter_ = savedLineCounters_.back();
}

void CoordsOffsetCorrector::clearState() noexcept {
  savedPositions_.clear();
  savedLineCounters_.clear();
}

void CoordsOffsetCorrector::newLine() noexcept {
  ++position_.line;
  ++lineCounter_;
  position_.column = 1;
}

// Sees one unit at a time, so a CR and an LF fed one after the other count as two lines. The range
// overload counts them as one when both lie in the same range.
void CoordsOffsetCorrector::process(char16_t unit) noexcept {
  if (unit == kCR || unit == kLF) {
    newLine();
  } else {
    ++position_.column;
  }
}

void CoordsOffsetCorrector::process(const char16_t* begin, const char16_t* end) noexcept {
  for (const char16_t* at = begin; at < end;) {
    const size_t length = line_end_at(at, end);
    if (length == 0) {
      ++position_.column;
      ++at;
    } else {
      newLine();
      at += length;
    }
  }
}

void CoordsOffsetCorrector::process(const char16_t* text) noexcept {
  process(text, text + std::char_traits<char16_t>::length(text));
}

// Advances until the position reaches `target` or the text runs out; `last` is the last unit, not
// one past it. `stop` receives the start of the last piece consumed: from {1, 1} in "abcd" with
// target {1, 3}, it points at "b". If the target is already reached on entry, or the text runs out
// first, it receives `last`.
void CoordsOffsetCorrector::processTillPos(const char16_t* begin, const char16_t* last, const TextPosition& target,
                                           const char16_t** stop) noexcept {
  *stop = nullptr;
  if (begin > last) {
    *stop = last;
    return;
  }
  const char16_t* consumed = nullptr;
  for (const char16_t* at = begin; position_ < target;) {
    // `last` belongs to the text, so a CR LF may end on it.
    const size_t length = line_end_at(at, last + 1);
    if (length == 0) {
      ++position_.column;
    } else {
      newLine();
    }
    const char16_t* const next = at + (length == 0 ? 1 : length);
    // The position has already moved past the last unit here, even though the target may not be
    // reached.
    if (next > last) {
      *stop = last;
      return;
    }
    consumed = at;
    at = next;
  }
  *stop = consumed ? consumed : last;
}

}  // namespace vorn
