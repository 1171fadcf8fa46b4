#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <tsu/export.h>
#include <vorn/base/strings.h>

// Bytes as hexadecimal text: written in upper case, read in either case.

namespace vorn {

struct IFile;
struct IReader;
struct IWriter;

inline constexpr uint8_t kNotHexDigit = 16;

/// The value of each ASCII character as a hexadecimal digit, or kNotHexDigit.
inline constexpr std::array<uint8_t, 128> kHexDigitValues = [] {
  std::array<uint8_t, 128> values{};
  values.fill(kNotHexDigit);
  for (uint8_t digit = 0; digit < 10; ++digit) values['0' + digit] = digit;
  for (uint8_t letter = 0; letter < 6; ++letter) values['A' + letter] = values['a' + letter] = 10 + letter;
  return values;
}();

/// The same values as the high half of a byte; 0 for what is no digit.
inline constexpr std::array<uint8_t, 128> kHexHighNibbles = [] {
  std::array<uint8_t, 128> nibbles = kHexDigitValues;
  for (uint8_t& nibble : nibbles) nibble = static_cast<uint8_t>(nibble << 4);
  return nibbles;
}();

/// 0 to 15, or kNotHexDigit.
constexpr uint8_t hex_digit_value(char16_t unit) {
  return unit < kHexDigitValues.size() ? kHexDigitValues[unit] : kNotHexDigit;
}

/// The byte that two digits spell, or -1 when either is no digit.
constexpr int hex_bin(const char16_t* two) {
  if (hex_digit_value(two[0]) == kNotHexDigit || hex_digit_value(two[1]) == kNotHexDigit) return -1;
  return kHexHighNibbles[two[0]] | kHexDigitValues[two[1]];
}
constexpr int hex_bin_check(const char16_t* two) { return hex_bin(two); }

/// Appends the bytes that `n` digits spell. An odd count or a foreign character fails and leaves `out` as it was.
VORN_API bool hex_bin(const char16_t* hex, size_t n, CString& out);
VORN_API bool hex_bin(const char* hex, size_t n, CString& out);

/// The two digits of `byte` (0 to 255), in a constant table. No terminator follows them.
VORN_API const char16_t* bin_hex(int byte);

/// These append two digits for each byte.
VORN_API void bin_hex(int byte, WString& out);
VORN_API void bin_hex(std::string_view bytes, CString& out);
VORN_API void bin_hex(std::string_view bytes, WString& out);
VORN_API void bin_hex(const char* bytes, size_t n, WString& out);

/// Encodes the rest of the file.
VORN_API void encode_hex(IFile* in, IWriter* out);

/// Writes a byte for each pair of digits and skips every other unit. False when one digit is left over.
VORN_API bool decode_hex(IReader* in, IFile* out);

}  // namespace vorn
