/*
 * Converts GUIDs to and from their hyphenated text and their 16-byte binary form, for both char
 * and char16_t. Text passes through the binary form in each direction: its bytes stand in reading
 * order, so each one maps to two digits. The public functions are thin overloads over shared
 * templates.
 */
#include <cstring>

#include <unicode/uchar.h>

#include <vorn/base/com/guid_forms.h>

namespace vorn {
namespace {

using Bytes = std::array<char, kGuidBinarySize>;

/// Converts between the machine's byte order and that of the binary form, either way.
GUID swap_fields(const GUID& guid) {
  static_assert(std::endian::native == std::endian::little);
  return {__builtin_bswap32(guid.Data1), __builtin_bswap16(guid.Data2), __builtin_bswap16(guid.Data3), guid.Data4};
}

bool follows_hyphen(size_t byteIndex) { return byteIndex == 4 || byteIndex == 6 || byteIndex == 8 || byteIndex == 10; }

/// Negative for a unit that is no hexadecimal digit.
int digit_value(char16_t unit) {
  if (unit >= u'0' && unit <= u'9') return unit - u'0';
  if (unit >= u'a' && unit <= u'f') return unit - u'a' + 10;
  return u_digit(unit, 16);
}

// Units outside ASCII are negative where char is signed, and are refused before the cast could
// turn them into unrelated char16_t values.
int digit_value(char unit) { return unit < 0 ? -1 : digit_value(static_cast<char16_t>(unit)); }

template <class Ch>
Ch* write_text(const GUID& guid, Ch* buffer) {
  constexpr char kDigits[] = "0123456789abcdef";
  // Swapping puts the high byte of each number first: a Data1 of 0x12345678 is written as
  // 12345678. The buffer needs room for 32 digits, 4 hyphens and the terminator.
  const auto bytes = std::bit_cast<std::array<uint8_t, kGuidBinarySize>>(swap_fields(guid));
  Ch* out = buffer;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (follows_hyphen(i)) *out++ = '-';
    *out++ = kDigits[bytes[i] >> 4];
    *out++ = kDigits[bytes[i] & 0xF];
  }
  *out = 0;
  return buffer;
}

/// Stops at the first unit that does not fit, so a terminator ends a short text in time.
template <class Ch>
bool read_text(const Ch* text, GUID& guid) {
  // Set first and replaced only after the last digit is read, so a failure leaves the null GUID.
  guid = kNullGuid;
  if (!text) return false;
  Bytes bytes;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (follows_hyphen(i) && *text++ != '-') return false;
    const int high = digit_value(*text++);
    // The second digit is not read if the first was bad, since that may have been the terminator.
    const int low = high < 0 ? -1 : digit_value(*text++);
    if (low < 0) return false;
    bytes[i] = static_cast<char>(high << 4 | low);
  }
  from_binary(bytes.data(), guid);
  return true;
}

template <class Ch>
bool read_text(std::basic_string_view<Ch> text, GUID& guid) {
  // A view may lack a terminator, so its length is checked beforehand; a short one becomes null,
  // which the other overload refuses. Anything after the GUID's own text is ignored.
  return read_text(text.size() >= kGuidTextLength ? text.data() : nullptr, guid);
}

template <class Ch>
tsu::BasicString<Ch> make_text(const GUID& guid) {
  Ch buffer[kGuidTextLength + 1];
  return {write_text(guid, buffer), kGuidTextLength};
}

}  // namespace

WString to_string(const GUID& guid) { return make_text<char16_t>(guid); }
CString to_cstring(const GUID& guid) { return make_text<char>(guid); }
char16_t* to_string(const GUID& guid, char16_t* buffer) noexcept { return write_text(guid, buffer); }
char* to_string(const GUID& guid, char* buffer) noexcept { return write_text(guid, buffer); }

bool from_string(std::u16string_view text, GUID& guid) noexcept { return read_text(text, guid); }
bool from_string(std::string_view text, GUID& guid) noexcept { return read_text(text, guid); }
bool from_string(const char16_t* text, GUID& guid) noexcept { return read_text(text, guid); }
bool from_string(const char* text, GUID& guid) noexcept { return read_text(text, guid); }

char* to_binary(const GUID& guid, char* buffer) noexcept {
  const GUID swapped = swap_fields(guid);
  return static_cast<char*>(std::memcpy(buffer, &swapped, kGuidBinarySize));
}

CString to_binary(const GUID& guid) {
  CString bytes;
  to_binary(guid, bytes);
  return bytes;
}

CString& to_binary(const GUID& guid, CString& bytes) {
  to_binary(guid, bytes.append_space(kGuidBinarySize));
  return bytes;
}

GUID& from_binary(const char* bytes, GUID& guid) noexcept {
  Bytes copy;
  // Copying lets the source have any alignment.
  std::memcpy(copy.data(), bytes, copy.size());
  return guid = swap_fields(std::bit_cast<GUID>(copy));
}

}  // namespace vorn
