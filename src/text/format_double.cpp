#include "text/format_double.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <vorn/text/characters.h>

#include "text/decimal_digits.h"

namespace vorn {
namespace {

constexpr int kDefaultPrecision = 6;
constexpr int kMaxPrecision = DecimalDigits::kMaxCount - 1;
constexpr int kMinPositionalExponent = -4;

class DoubleWriter {
 public:
  DoubleWriter(std::span<char> buffer, bool alternate, char exponentLetter)
      : buffer_(buffer), next_(buffer.data()), alternate_(alternate), exponentLetter_(exponentLetter) {}

  std::string_view text() const { return {buffer_.data(), next_}; }

  void writeFixed(double value, int decimals) {
    char* const end = buffer_.data() + buffer_.size();
    next_ = std::to_chars(next_, end, std::fabs(value), std::chars_format::fixed, decimals).ptr;
    if (decimals == 0) putFraction({});
  }

  void writeScientific(double value, int decimals) {
    const DecimalDigits decimal(value, decimals + 1);
    putScientific(decimal.digits(), decimal.exponent());
  }

  void writeGeneral(double value, int precision) {
    const DecimalDigits decimal(value, alternate_ && value == 0 ? precision + 1 : precision);
    const std::string_view digits = alternate_ ? decimal.digits() : decimal.trimmed();
    if (decimal.exponent() < kMinPositionalExponent || decimal.exponent() >= precision) {
      putScientific(digits, decimal.exponent());
    } else {
      putPositional(digits, decimal.exponent());
    }
  }

 private:
  void put(char character) { *next_++ = character; }
  void put(std::string_view text) { next_ = std::ranges::copy(text, next_).out; }
  void putZeros(ptrdiff_t count) { next_ = std::fill_n(next_, count, '0'); }

  void putFraction(std::string_view digits) {
    if (!digits.empty() || alternate_) put('.');
    put(digits);
  }

  void putScientific(std::string_view digits, int exponent) {
    put(digits.front());
    putFraction(digits.substr(1));
    put(exponentLetter_);
    put(exponent < 0 ? '-' : '+');
    const auto magnitude = static_cast<unsigned>(std::abs(exponent));
    for (const unsigned place : {100U, 10U, 1U}) put(for_digit(magnitude / place % 10));
  }

  void putPositional(std::string_view digits, int exponent) {
    if (exponent < 0) {
      put("0.");
      putZeros(-exponent - 1);
      put(digits);
      return;
    }
    const std::string_view whole = digits.substr(0, static_cast<size_t>(exponent) + 1);
    put(whole);
    putZeros(exponent + 1 - std::ssize(whole));
    putFraction(digits.substr(whole.size()));
  }

  const std::span<char> buffer_;
  char* next_;
  const bool alternate_;
  const char exponentLetter_;
};

}  // namespace

std::string_view format_double(double value, char conversion, int precision, bool alternate,
                               std::span<char, kDoubleTextCapacity> buffer) {
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : "inf";

  precision = precision < 0 ? kDefaultPrecision : std::min(precision, kMaxPrecision);
  const char style = to_lower(conversion);
  DoubleWriter writer(buffer, alternate, style == conversion ? 'e' : 'E');
  if (style == 'f') {
    writer.writeFixed(value, precision);
  } else if (style == 'e') {
    writer.writeScientific(value, precision);
  } else {
    writer.writeGeneral(value, std::max(precision, 1));
  }
  return writer.text();
}

}  // namespace vorn
