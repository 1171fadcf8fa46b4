#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include <vorn/base/string_buffer.h>
#include <vorn/text/number_text.h>

#include "text/decimal_digits.h"
#include "text/scanner.h"

namespace vorn {
namespace {

template <class Ch>
void append_ascii(tsu::BasicString<Ch>& out, std::string_view text) {
  std::ranges::copy(text, out.append_space(text.size()));
}

template <class Integer>
class IntegerText {
 public:
  IntegerText(Integer value, int radix) {
    constexpr int kMaxRadix = 36;
    const bool isDecimal = radix == 10 || radix < 2 || radix > kMaxRadix;
    const auto bits = static_cast<std::make_unsigned_t<Integer>>(value);
    end_ = isDecimal ? std::to_chars(text_.begin(), text_.end(), value).ptr
                     : std::to_chars(text_.begin(), text_.end(), bits, radix).ptr;
  }
  IntegerText(const IntegerText&) = delete;
  IntegerText& operator=(const IntegerText&) = delete;

  std::string_view view() const { return {text_.data(), end_}; }

  template <class Ch>
  Ch* storeIn(Ch* buffer) const {
    *std::ranges::copy(view(), buffer).out = Ch();
    return buffer;
  }

 private:
  std::array<char, IntegerFormatter<Integer>::kMaxLength> text_;
  const char* end_;
};

template <class Integer, class Ch>
Integer parse_integer(const Ch* text, const Ch** end) {
  using Unsigned = std::make_unsigned_t<Integer>;
  Scanner scanner(text);
  const bool isNegative = std::is_signed_v<Integer> && scanner.takeSign();
  const auto digits = scanner.takeDigits();
  if (end) *end = digits.empty() ? text : scanner.position();

  Unsigned value = 0;
  for (const Ch unit : digits) value = value * 10 + static_cast<Unsigned>(unit - '0');
  return static_cast<Integer>(isNegative ? 0 - value : value);
}

template <class Ch>
int64_t read_exponent(Scanner<Ch>& scanner) {
  // Far beyond the range of a double, whatever digits came before.
  constexpr int64_t kLimit = std::numeric_limits<int64_t>::max() / 100;
  const bool isNegative = scanner.takeSign();
  int64_t exponent = 0;
  for (const Ch unit : scanner.takeDigits()) exponent = std::min(exponent * 10 + (unit - '0'), kLimit);
  return isNegative ? -exponent : exponent;
}

/// A run of decimal digits of any length, reduced to those that can decide the rounding to a double.
class Significand {
 public:
  template <class Ch>
  void append(std::basic_string_view<Ch> digits) {
    for (const Ch unit : digits) {
      if (length_ <= kDecisiveDigits) {
        if (length_ > 0 || unit != '0') text_[length_++] = static_cast<char>(unit);
      } else {
        // Of all further digits it only matters whether any is non-zero; the last one kept stands for them.
        if (unit != '0') text_[kDecisiveDigits] = '1';
        ++dropped_;
      }
    }
  }

  /// The double nearest to the digits times ten to the power `exponent`.
  double scaledBy(int64_t exponent) {
    if (length_ == 0) return 0;
    exponent += dropped_;
    text_[length_] = 'e';
    const char* const end = std::to_chars(&text_[length_ + 1], text_.end(), exponent).ptr;

    double value = 0;
    if (std::from_chars(text_.data(), end, value).ec == std::errc()) return value;
    return exponent + static_cast<int64_t>(length_) > 0 ? std::numeric_limits<double>::infinity() : 0;
  }

 private:
  /// No midpoint between two doubles has more significant digits.
  static constexpr size_t kDecisiveDigits = 768;

  std::array<char, kDecisiveDigits + sizeof "1e-9223372036854775808"> text_;
  size_t length_ = 0;
  int64_t dropped_ = 0;
};

template <class Ch>
double parse_double(const Ch* text, const Ch** end) {
  Scanner scanner(text);
  const bool isNegative = scanner.takeSign();

  Significand significand;
  int64_t exponent = 0;
  significand.append(scanner.takeDigits());
  if (scanner.take('.')) {
    const auto fraction = scanner.takeDigits();
    significand.append(fraction);
    exponent -= std::ssize(fraction);
  }
  if (scanner.take('e') || scanner.take('E')) exponent += read_exponent(scanner);
  if (end) *end = scanner.position();

  const double magnitude = significand.scaledBy(exponent);
  return isNegative ? -magnitude : magnitude;
}

}  // namespace

template <class Integer>
WString IntegerFormatter<Integer>::operator()(Integer value, int radix) const {
  WString text;
  (*this)(value, text, radix);
  return text;
}

template <class Integer>
char* IntegerFormatter<Integer>::operator()(Integer value, char* buffer, int radix) const {
  return IntegerText(value, radix).storeIn(buffer);
}

template <class Integer>
char16_t* IntegerFormatter<Integer>::operator()(Integer value, char16_t* buffer, int radix) const {
  return IntegerText(value, radix).storeIn(buffer);
}

template <class Integer>
CString& IntegerFormatter<Integer>::operator()(Integer value, CString& out, int radix) const {
  return out.append(IntegerText(value, radix).view());
}

template <class Integer>
WString& IntegerFormatter<Integer>::operator()(Integer value, WString& out, int radix) const {
  append_ascii(out, IntegerText(value, radix).view());
  return out;
}

template <class Integer>
IStringBuffer* IntegerFormatter<Integer>::operator()(Integer value, IStringBuffer* out, int radix) const {
  const IntegerText text(value, radix);
  std::array<char16_t, kMaxLength + 1> units;
  out->append(text.storeIn(units.data()), text.view().size());
  return out;
}

template struct IntegerFormatter<int32_t>;
template struct IntegerFormatter<uint32_t>;
template struct IntegerFormatter<int64_t>;
template struct IntegerFormatter<uint64_t>;

int32_t string_tol(const char* text, const char** end) noexcept { return parse_integer<int32_t>(text, end); }

int32_t string_tol(const char16_t* text, const char16_t** end) noexcept { return parse_integer<int32_t>(text, end); }

uint32_t string_toul(const char* text, const char** end) noexcept { return parse_integer<uint32_t>(text, end); }

uint32_t string_toul(const char16_t* text, const char16_t** end) noexcept { return parse_integer<uint32_t>(text, end); }

int64_t string_toi64(const char* text, const char** end) noexcept { return parse_integer<int64_t>(text, end); }

int64_t string_toi64(const char16_t* text, const char16_t** end) noexcept { return parse_integer<int64_t>(text, end); }

uint64_t string_toui64(const char* text, const char** end) noexcept { return parse_integer<uint64_t>(text, end); }

uint64_t string_toui64(const char16_t* text, const char16_t** end) noexcept {
  return parse_integer<uint64_t>(text, end);
}

double string_tod(const char* text, const char** end) noexcept { return parse_double(text, end); }

double string_tod(const char16_t* text, const char16_t** end) noexcept { return parse_double(text, end); }

WString string_dto(double value) {
  WString text;
  string_dto(value, text);
  return text;
}

WString& string_dto(double value, WString& out) {
  constexpr int kStoredDigits = 16;
  if (std::isnan(value)) return out += u"nan";
  if (value < 0) out += u'-';
  if (std::isinf(value)) return out += u"1e999";

  const DecimalDigits decimal(value, kStoredDigits);
  const std::string_view digits = decimal.trimmed();
  const bool isPositional = decimal.exponent() >= 0 && decimal.exponent() < std::ssize(digits);
  const size_t point = isPositional ? static_cast<size_t>(decimal.exponent()) + 1 : 1;
  append_ascii(out, digits.substr(0, point));
  if (point < digits.size()) {
    out += u'.';
    append_ascii(out, digits.substr(point));
  }
  if (!isPositional) {
    out += u'e';
    string_ito(decimal.exponent(), out);
  }
  return out;
}

}  // namespace vorn
