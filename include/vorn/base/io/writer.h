#pragma once

#include <cstddef>
#include <string_view>

#include <vorn/base/com/unknown.h>

namespace vorn {

struct IStringBuffer;

/// A sink of UTF-16 code units.
struct IWriter : IUnknown {
  static constexpr GUID kIid = "ff6f59c6-7f17-4c77-a927-5634a0e36782"_guid;

  /// The count that means "up to the end of the buffer" or "up to the terminating NUL".
  static constexpr size_t kAll = static_cast<size_t>(-1);

  virtual void write(IStringBuffer* text, size_t offset, size_t count) = 0;
  virtual void write(const char16_t* text, size_t count) = 0;
  virtual void write(char16_t unit) = 0;
  /// Hands on the units that this writer holds back.
  virtual void flush() = 0;

  /// An empty view may have no data at all, which writers would refuse as a missing text.
  void write(std::u16string_view text) { write(text.empty() ? u"" : text.data(), text.size()); }
};

}  // namespace vorn
