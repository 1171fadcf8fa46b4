#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <limits>
#include <string_view>

#include <vorn/text/c_strings.h>

#include "text/format_double.h"
#include "text/format_grammar.h"

namespace vorn {

/// Carries out one printf format. A `Sink` has `put(unit)`, `write(view)` and `fill(count, unit)`, and tells through
/// `overflowed()` that it has had to drop something.
template <class Ch, class Sink>
class FormatEngine {
 public:
  FormatEngine(Sink& sink, va_list& arguments) : sink_(sink), arguments_(arguments) {}

  /// The number of units written, or -1 if the sink overflowed or the output would pass kMostUnits.
  int run(const Ch* format) {
    FormatState state = FormatState::Literal;
    while (*format != Ch() && !failed()) {
      const Ch unit = *format++;
      state = next_format_state(state, unit);
      if (state == FormatState::Size && !readSize(unit, format)) state = FormatState::Literal;
      accept(state, unit);
    }
    return failed() ? -1 : static_cast<int>(written_);
  }

 private:
  using View = std::basic_string_view<Ch>;

  static constexpr int32_t kMostUnits = std::numeric_limits<int32_t>::max();
  /// A width that no output can have: the field that asks for it fails.
  static constexpr int64_t kTooWide = int64_t{kMostUnits} + 1;
  static constexpr int32_t kNoPrecision = -1;
  static constexpr int32_t kMaxIntegerDigits = 512;
  static constexpr int32_t kPointerDigits = 16;
  static constexpr Ch kNullText[] = {'(', 'n', 'u', 'l', 'l', ')', '\0'};

  /// What stands between the '%' and the conversion letter.
  struct Directive {
    int64_t width = 0;
    int32_t precision = kNoPrecision;
    bool plusSign = false;
    bool spaceSign = false;
    bool leftAligned = false;
    bool zeroFilled = false;
    bool alternate = false;
    bool is16Bit = false;
    bool is64Bit = false;
  };

  void accept(FormatState state, Ch unit) {
    switch (state) {
      case FormatState::Literal:
        if (claim(1)) sink_.put(unit);
        break;
      case FormatState::Percent:
        directive_ = {};
        break;
      case FormatState::Flag:
        readFlag(unit);
        break;
      case FormatState::Width:
        readWidth(unit);
        break;
      case FormatState::Dot:
        directive_.precision = 0;
        break;
      case FormatState::Precision:
        directive_.precision =
            unit == '*' ? std::max(next<int>(), kNoPrecision) : withDigit(directive_.precision, unit, kMostUnits);
        break;
      case FormatState::Size:
        break;
      case FormatState::Conversion:
        convert(static_cast<char>(unit));
        break;
    }
  }

  template <class T>
  T next() {
    return va_arg(arguments_, T);
  }

  /// Digits that would take the number past `most` leave it at `most`.
  template <class Number>
  static Number withDigit(Number number, Ch unit, Number most) {
    const auto digit = static_cast<Number>(unit - '0');
    return number > (most - digit) / 10 ? most : number * 10 + digit;
  }

  void readFlag(Ch unit) {
    directive_.plusSign |= unit == '+';
    directive_.spaceSign |= unit == ' ';
    directive_.leftAligned |= unit == '-';
    directive_.zeroFilled |= unit == '0';
    directive_.alternate |= unit == '#';
  }

  void readWidth(Ch unit) {
    if (unit != '*') {
      directive_.width = withDigit(directive_.width, unit, kTooWide);
      return;
    }
    const int64_t width = next<int>();
    directive_.leftAligned |= width < 0;
    directive_.width = std::abs(width);
  }

  /// Moves `rest` past the digits of "I64" and "I32". False for an 'I' that turns out to be no size at all.
  bool readSize(Ch unit, const Ch*& rest) {
    if (unit != 'I') {
      directive_.is16Bit |= unit == 'h';
      directive_.is64Bit |= unit == 'L';
      return true;
    }
    if ((rest[0] == '6' && rest[1] == '4') || (rest[0] == '3' && rest[1] == '2')) {
      directive_.is64Bit = rest[0] == '6';
      rest += 2;
      return true;
    }
    constexpr std::string_view kIntegerConversions = "diouxX";
    directive_.is64Bit = true;
    return std::ranges::find(kIntegerConversions, *rest) != kIntegerConversions.end();
  }

  void convert(char conversion) {
    switch (conversion) {
      case 'd':
      case 'i':
        return convertSigned();
      case 'u':
        return convertInteger<10>(nextUnsigned(), {});
      case 'o':
        return convertInteger<8>(nextUnsigned(), {});
      case 'x':
      case 'X':
        return convertHex(nextUnsigned(), conversion == 'X');
      case 'p':
        directive_.precision = kPointerDigits;
        return convertHex(reinterpret_cast<uintptr_t>(next<void*>()), true);
      case 'c':
        return convertUnit();
      case 's':
        return convertText();
      case 'n':
        return storeCount();
      default:
        return convertDouble(conversion);
    }
  }

  uint64_t nextUnsigned() {
    if (directive_.is64Bit) return next<uint64_t>();
    return directive_.is16Bit ? static_cast<uint16_t>(next<unsigned>()) : next<unsigned>();
  }

  int64_t nextSigned() {
    if (directive_.is64Bit) return next<int64_t>();
    return directive_.is16Bit ? static_cast<int16_t>(next<int>()) : next<int>();
  }

  std::string_view signPrefix(bool isNegative) const {
    if (isNegative) return "-";
    if (directive_.plusSign) return "+";
    return directive_.spaceSign ? " " : "";
  }

  void convertSigned() {
    const int64_t value = nextSigned();
    const auto bits = static_cast<uint64_t>(value);
    convertInteger<10>(value < 0 ? 0 - bits : bits, signPrefix(value < 0));
  }

  void convertHex(uint64_t value, bool isUpperCase) {
    const std::string_view prefix = isUpperCase ? "0X" : "0x";
    convertInteger<16>(value, directive_.alternate && value != 0 ? prefix : "", isUpperCase);
  }

  template <unsigned kRadix>
  void convertInteger(uint64_t value, std::string_view prefix, bool isUpperCase = false) {
    const bool hasPrecision = directive_.precision >= 0;
    const int32_t minDigits = hasPrecision ? std::min(directive_.precision, kMaxIntegerDigits) : 1;
    if (hasPrecision) directive_.zeroFilled = false;

    const char* const digits = isUpperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::array<Ch, kMaxIntegerDigits> text;
    Ch* const end = text.data() + text.size();
    Ch* first = end;
    for (; value != 0; value /= kRadix) *--first = static_cast<Ch>(digits[value % kRadix]);
    if (kRadix == 8 && directive_.alternate) *--first = '0';
    while (end - first < minDigits) *--first = '0';
    writeField(prefix, View(first, end));
  }

  void convertDouble(char conversion) {
    const double value = next<double>();
    std::array<char, kDoubleTextCapacity> buffer;
    const std::string_view ascii = format_double(value, conversion, directive_.precision, directive_.alternate, buffer);
    std::array<Ch, kDoubleTextCapacity> text;
    writeField(signPrefix(std::signbit(value)), widened(ascii, text.data()));
  }

  void convertUnit() {
    const auto unit = static_cast<Ch>(next<int>());
    writeField({}, View(&unit, 1));
  }

  void convertText() {
    const Ch* text = next<const Ch*>();
    if (!text) text = kNullText;
    const size_t length =
        directive_.precision < 0 ? string_len(text) : string_nlen(text, static_cast<size_t>(directive_.precision));
    writeField({}, View(text, length));
  }

  void storeCount() {
    if (directive_.is16Bit) {
      *next<int16_t*>() = static_cast<int16_t>(written_);
    } else {
      *next<int*>() = static_cast<int>(written_);
    }
  }

  static View widened(std::string_view ascii, Ch* room) {
    if constexpr (std::is_same_v<Ch, char>) {
      return ascii;
    } else {
      return View(room, std::ranges::copy(ascii, room).out);
    }
  }

  /// Writes a sign or radix prefix of at most two characters, and the text, padded to the width.
  void writeField(std::string_view prefix, View text) {
    const size_t length = prefix.size() + text.size();
    const size_t fieldLength = std::max(length, static_cast<size_t>(directive_.width));
    const size_t padding = fieldLength - length;
    std::array<Ch, 2> prefixRoom{};
    if (!claim(fieldLength)) return;

    if (padding > 0 && !directive_.leftAligned && !directive_.zeroFilled) sink_.fill(padding, ' ');
    if (!prefix.empty()) sink_.write(widened(prefix, prefixRoom.data()));
    if (padding > 0 && !directive_.leftAligned && directive_.zeroFilled) sink_.fill(padding, '0');
    if (!text.empty()) sink_.write(text);
    if (padding > 0 && directive_.leftAligned) sink_.fill(padding, ' ');
  }

  bool failed() const { return tooLong_ || sink_.overflowed(); }

  /// Counts `count` more units, unless they would take the output past what its count can tell.
  bool claim(size_t count) {
    tooLong_ = count > static_cast<size_t>(kMostUnits) - written_;
    if (!tooLong_) written_ += count;
    return !tooLong_;
  }

  Sink& sink_;
  va_list& arguments_;
  Directive directive_;
  size_t written_ = 0;
  bool tooLong_ = false;
};

template <class Ch, class Sink>
int format_engine(Sink&& sink, const Ch* format, va_list& arguments) {
  return FormatEngine<Ch, std::remove_reference_t<Sink>>(sink, arguments).run(format);
}

}  // namespace vorn
