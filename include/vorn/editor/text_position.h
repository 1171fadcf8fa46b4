#pragma once

#include <cstdint>

#include <halvo/vector.h>
#include <vorn/base/strings.h>

// Places in a text as the code editor sees them, and the line ends of UTF-16 text. Columns count code units, so a
// surrogate pair takes two. Lines and columns count from 1; (0, 0) is no place at all.

namespace vorn {

class LabelData;

/// A place in the editor's text. Ordered by line, then by column.
class VORN_API TextPosition {
 public:
  TextPosition() noexcept = default;
  TextPosition(int32_t line, int32_t column) noexcept : line(line), column(column) {}
  TextPosition(const TextPosition&) noexcept = default;
  /// The label's current place: its stored place moved by both offsets, wrapping as 32 bits do.
  TextPosition(const LabelData& label) noexcept;  // NOLINT(google-explicit-constructor): a label is a place
  TextPosition& operator=(const TextPosition&) noexcept = default;
  TextPosition& operator=(const LabelData& label) noexcept;
  virtual ~TextPosition() = default;

  bool isValid() const noexcept { return line >= 1 && column >= 1; }

  friend bool operator==(const TextPosition& a, const TextPosition& b) noexcept {
    return a.line == b.line && a.column == b.column;
  }
  friend bool operator<(const TextPosition& a, const TextPosition& b) noexcept {
    return a.line < b.line || (a.line == b.line && a.column < b.column);
  }
  friend bool operator>(const TextPosition& a, const TextPosition& b) noexcept { return b < a; }
  friend bool operator<=(const TextPosition& a, const TextPosition& b) noexcept { return !(b < a); }
  friend bool operator>=(const TextPosition& a, const TextPosition& b) noexcept { return !(a < b); }

  /// The extent from `from` to here: lines counted inclusively; the column counts from `from`'s column only when the
  /// two lie on one line (or this one lies above).
  TextPosition operator-(const TextPosition& from) const noexcept;

  int32_t line = 0;
  int32_t column = 0;
};

/// A line-end style. Any other value counts as None.
enum class LineSeparator : int32_t { None = 0, CR = 1, LF = 2, CRLF = 3 };

/// The units of a line end, zero-terminated; null for None.
VORN_API const char16_t* get_EOL_style(LineSeparator separator) noexcept;

/// Finds, counts, removes, replaces and splits at line ends. A CR directly followed by LF is one line end; a CR or
/// an LF alone is one of its own.
class VORN_API TextLineDelimiter {
 public:
  virtual ~TextLineDelimiter() = default;

  /// CR: the style that callers expect by default.
  static LineSeparator getDefaultSeparator() noexcept { return LineSeparator::CR; }
  /// CR or LF; None for any other unit.
  static LineSeparator testLineSeparator(char16_t unit) noexcept;
  /// CRLF for the pair CR, LF; None otherwise, single units included.
  static LineSeparator testLineSeparator(char16_t first, char16_t second) noexcept;
  static uint32_t getLength(LineSeparator separator) noexcept;
  /// The line end at the very end of `text`.
  static LineSeparator getEOLSeparator(const WString& text) noexcept;
  static WString getSeparatorStr(LineSeparator separator);
  static void appendEOLSeparator(WString& text, uint32_t count, LineSeparator separator);
  /// Removes a final line end; false when there is none.
  static bool removeEOLSeparator(WString& text);
  /// Overwrites each unit of a final line end with `unit`.
  static void replaceEOL(WString& text, char16_t unit);
  /// Puts `unit` in place of every line end. A text without one is left as it is, and nothing is allocated.
  static void replaceEachEOL(WString& text, char16_t unit);
  static void replaceEachEOL(WString& text, const WString& replacement);
  /// The lines of `text`, each with its own line end; the last one may have none. When the text ends with a line end
  /// and `finalLine` is set, one more element holds a single LF. `unused` changes nothing.
  static halvo::Vector<WString> getStrings(const WString& text, bool unused, bool finalLine);
  static uint32_t getEOLCount(const WString& text) noexcept;
};

/// Follows a place while text is fed to it, so that a caller that inserts or scans text can tell where each piece
/// lands. Counts the line ends that it passes. Copies carry the saved states too.
class VORN_API CoordsOffsetCorrector {
 public:
  explicit CoordsOffsetCorrector(const TextPosition& start) : position_(start) {}

  TextPosition getTextPosition() const { return position_; }
  uint64_t getLineCounter() const noexcept { return lineCounter_; }
  void clearLineCounter() noexcept { lineCounter_ = 0; }

  void saveState();
  /// Returns to the last saved state, which stays saved. Raises std::out_of_range when none is.
  void restoreState();
  void clearState() noexcept;

  /// One unit: CR and LF each end a line, even when they come in two calls.
  void process(char16_t unit) noexcept;
  /// A range, in which CR LF is one line end.
  void process(const char16_t* begin, const char16_t* end) noexcept;
  void process(const char16_t* text) noexcept;
  void process(const WString& text) noexcept { process(text.data(), text.data() + text.size()); }

  /// Feeds units from `begin` up to and including `last` until the place reaches `target`. `*stop` then points at
  /// the first unit of what was consumed last, so that the unit at `target` follows it; it is `last` when the text
  /// ran out or the place was at `target` already.
  void processTillPos(const char16_t* begin, const char16_t* last, const TextPosition& target,
                      const char16_t** stop) noexcept;

 private:
  void newLine() noexcept;

  TextPosition position_;
  uint64_t lineCounter_ = 0;
  halvo::Vector<TextPosition> savedPositions_;
  halvo::Vector<uint64_t> savedLineCounters_;
};

}  // namespace vorn
