/*
 * Converts bytes to hexadecimal digits and back, for strings in memory and for files in blocks.
 * Encoding copies pairs of capital digits from a table. Decoding a string is strict and appends
 * nothing on failure, whereas decode_hex() skips units that are no digits and writes as it goes.
 */
#include <cstring>

#include <vorn/base/io/file.h>
#include <vorn/base/io/reader.h>
#include <vorn/base/io/writer.h>
#include <vorn/buffers/hex.h>

namespace vorn {
namespace {

/// Files are coded in blocks of this many bytes.
constexpr size_t kBlockBytes = 2048;

// The digits of a byte start at twice its value: 0x2F has '2' at 94 and 'F' at 95.
template <class Ch>
constexpr std::array<Ch, 512> kDigitPairs = [] {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::array<Ch, 512> pairs{};
  for (size_t byte = 0; byte < 256; ++byte) {
    pairs[2 * byte] = static_cast<Ch>(kDigits[byte >> 4]);
    pairs[2 * byte + 1] = static_cast<Ch>(kDigits[byte & 15]);
  }
  return pairs;
}();

template <class Ch>
void write_digits(std::string_view bytes, Ch* out) {
  for (const char byte : bytes) {
    // Without the cast a signed char of 0xFF would give index -2 rather than 510.
    std::memcpy(out, &kDigitPairs<Ch>[2 * static_cast<uint8_t>(byte)], 2 * sizeof(Ch));
    out += 2;
  }
}

template <class Ch>
bool append_bytes(const Ch* hex, size_t n, CString& out) {
  using Unit = std::make_unsigned_t<Ch>;
  if (n % 2 != 0) return false;
  CString bytes(n / 2, '\0');
  for (char& byte : bytes) {
    const char16_t pair[] = {static_cast<Unit>(hex[0]), static_cast<Unit>(hex[1])};
    const int value = hex_bin(pair);
    if (value < 0) return false;
    byte = static_cast<char>(value);
    hex += 2;
  }
  out.append(bytes);
  return true;
}

}  // namespace

bool hex_bin(const char16_t* hex, size_t n, CString& out) { return append_bytes(hex, n, out); }

bool hex_bin(const char* hex, size_t n, CString& out) { return append_bytes(hex, n, out); }

// Points at two units in the table, with no terminator after them. The low 8 bits count: 0x1FF
// gives FF.
const char16_t* bin_hex(int byte) { return &kDigitPairs<char16_t>[2 * static_cast<uint8_t>(byte)]; }

void bin_hex(int byte, WString& out) { out.append(bin_hex(byte), 2); }

void bin_hex(std::string_view bytes, CString& out) {
  // Built apart, because `bytes` may lie in `out`.
  CString digits(2 * bytes.size(), '\0');
  write_digits(bytes, digits.data());
  out.append(digits);
}

void bin_hex(std::string_view bytes, WString& out) { write_digits(bytes, out.append_space(2 * bytes.size())); }

void bin_hex(const char* bytes, size_t n, WString& out) { bin_hex(std::string_view(bytes, n), out); }

void encode_hex(IFile* in, IWriter* out) {
  char bytes[kBlockBytes];
  char16_t digits[2 * kBlockBytes];
  while (const size_t count = in->read(bytes, sizeof(bytes))) {
    write_digits({bytes, count}, digits);
    out->write(digits, 2 * count);
  }
}

bool decode_hex(IReader* in, IFile* out) {
  char16_t units[2 * kBlockBytes];
  uint8_t bytes[kBlockBytes];
  // Lives outside the loop, since a pair may be split between two reads. One digit carried over
  // plus 4096 new ones make 2048 bytes, which just fits `bytes`, and one digit to carry on.
  uint8_t high = kNotHexDigit;
  while (const size_t count = in->read(units, std::size(units))) {
    size_t size = 0;
    for (const char16_t unit : std::u16string_view(units, count)) {
      const uint8_t digit = hex_digit_value(unit);
      if (digit == kNotHexDigit) continue;
      if (high == kNotHexDigit) {
        high = digit;
      } else {
        bytes[size++] = static_cast<uint8_t>(high << 4 | digit);
        high = kNotHexDigit;
      }
    }
    if (size != 0) out->write(bytes, size);
  }
  // A digit left without a partner gives false, though the bytes before it have been written.
  return high == kNotHexDigit;
}

}  // namespace vorn
