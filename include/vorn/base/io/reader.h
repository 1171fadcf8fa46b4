#pragma once

#include <cstddef>

#include <vorn/base/com/unknown.h>

namespace vorn {

struct IStringBuffer;

/// A source of UTF-16 code units.
///
/// The forms with a `stop` unit end before the first unit equal to it, which stays unread. No form writes a
/// terminator; all of them return the number of units delivered.
struct IReader : IUnknown {
  static constexpr GUID kIid = "a4497cc8-7ab3-446e-a31e-d8df5085e924"_guid;

  /// What read() and peek() give when nothing is left. Only eof() tells it from a U+FFFF in the text.
  static constexpr char16_t kEnd = 0xFFFF;
  /// The count that means "up to the end of the input".
  static constexpr size_t kAll = static_cast<size_t>(-1);

  virtual size_t read(char16_t stop, IStringBuffer* out, size_t count) = 0;
  /// Appends up to `count` units, or kAll, to `out`.
  virtual size_t read(IStringBuffer* out, size_t count) = 0;
  virtual size_t read(char16_t stop, char16_t* buffer, size_t count) = 0;
  /// Delivers fewer than `count` units only when the source is exhausted.
  virtual size_t read(char16_t* buffer, size_t count) = 0;
  /// Consumes the next unit.
  virtual char16_t read() = 0;
  /// The next unit, which stays unread.
  virtual char16_t peek() = 0;
  /// Drops up to `count` units and says how many there were.
  virtual size_t skip(size_t count) = 0;
  virtual bool eof() = 0;
};

}  // namespace vorn
