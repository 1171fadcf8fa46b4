#pragma once

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/io/reader.h>
#include <vorn/base/strings.h>

namespace vorn {

/// Reads another reader in blocks and hands out lines. Without an inner reader it is at its end.
struct IBufferedReader : IReader {
  using Base = IReader;
  static constexpr GUID kIid = "c6769d9e-8770-4247-bbf1-1b2fa8e822d5"_guid;

  /// Starts reading `inner`; null raises IOException.
  ///
  /// With a null or empty `delimiter` lines end at CR LF, LF or CR, and the text passes unchanged. Otherwise only the
  /// delimiter ends a line, and it reads as one LF. It is matched without looking back, so "aab" is not found in
  /// "aaab"; its beginning alone at the very end of the input also ends a line.
  virtual void init(IReader* inner, const char16_t* delimiter) = 0;
  virtual void close() = 0;
  /// Appends the next line without its end and returns its length. Only eof() tells an empty line from no line.
  virtual size_t readLine(IStringBuffer* out) = 0;
  virtual WString readLine() = 0;
};

inline constexpr GUID kBufferedReaderClsid = "f5b80b14-39db-442b-ba97-4ea31fafb502"_guid;

/// Made by the current process; null when the thread has none.
VORN_API InterfacePtr<IBufferedReader> create_buffered_reader();

}  // namespace vorn
