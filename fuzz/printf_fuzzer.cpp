// The input is what follows the '%' of a format, then eight bytes of argument. The engines must agree on the output.

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include <vorn/text/printf.h>
#include <vorn/text/widen.h>

#include "fuzzer.h"

namespace vorn::fuzz {
namespace {

/// A width of billions is no fault, so the strings are tried only with output that fits an array of this size.
constexpr size_t kArraySize = 4096;

void check(const std::string& format, auto... arguments) {
  std::vector<char> array(kArraySize);
  const int count = string_nprintf(array.data(), array.size(), format.c_str(), arguments...);
  if (count < 0) return;

  CString bytes;
  require(string_printf(bytes, format.c_str(), arguments...) == count);
  require(bytes == std::string_view(array.data(), static_cast<size_t>(count)));

  WString units;
  require(string_printf(units, widen(format).c_str(), arguments...) == count);
  require(std::ranges::equal(units, bytes, {}, [](char16_t unit) { return static_cast<char>(unit); }));

  if (bytes.empty()) return;
  std::vector<char> tooShort(bytes.length() - 1);
  require(string_nprintf(tooShort.data(), tooShort.size(), format.c_str(), arguments...) == -1);
  require(bytes.starts_with({tooShort.data(), tooShort.size()}));
}

/// Passes `bits` as the type that the conversion in `format`, which follows its only '%', will take.
void check_with_argument(const std::string& format, uint64_t bits) {
  const size_t letter = format.find_first_of("EGXcdefginopsux");
  const char conversion = letter == std::string::npos ? '\0' : format[letter];
  int count = 0;
  if (conversion == 'n') return check(format, &count);
  if (conversion == 's') return check(format, nullptr);
  if (std::strchr("EGefg", conversion)) return check(format, std::bit_cast<double>(bits));
  check(format, bits);
}

}  // namespace
}  // namespace vorn::fuzz

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint64_t bits = 0;
  if (size < sizeof bits) return 0;
  size -= sizeof bits;
  std::memcpy(&bits, data + size, sizeof bits);

  // Further conversions and stars would take arguments that aren't there.
  std::string format(vorn::fuzz::as_bytes(data, size));
  std::erase_if(format, [](char unit) { return unit == '%' || unit == '*'; });
  vorn::fuzz::check_with_argument('%' + format, bits);
  return 0;
}
