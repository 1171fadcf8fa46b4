/*
 * Turns hexadecimal and binary literals of any length into a Numeric. Both kinds share
 * parse_literal(), which takes the digits from the left in groups and multiplies the result so far
 * to make room for each.
 */
#include <vorn/base/io/failures.h>
#include <vorn/numeric/numeric.h>
#include <vorn/text/characters.h>

namespace vorn {
namespace {

struct LiteralForm {
  std::u16string_view prefix;
  int bitsPerDigit;
  const char* errorKey;
};

constexpr LiteralForm kHexadecimal{u"0x", 4, "IDS_ERR_INVALID_HEX_STRING_FORMAT"};
constexpr LiteralForm kBinary{u"0b", 1, "IDS_ERR_INVALID_BINARY_STRING_FORMAT"};

/// Digits are gathered into groups of this many bits, so that a long literal takes few multiplications.
constexpr int kGroupBits = 56;

[[noreturn]] void throw_invalid(const LiteralForm& form) { throw_illegal_argument_text(form.errorKey); }

uint64_t group_value(std::u16string_view digits, const LiteralForm& form) {
  uint64_t group = 0;
  for (const char16_t unit : digits) {
    const int value = is_ascii(unit) ? xdigit(unit) : -1;
    // The bound is 16 or 2, so the digit 2 is refused in a binary literal though xdigit() knows
    // it.
    if (value < 0 || value >= 1 << form.bitsPerDigit) throw_invalid(form);
    group = group << form.bitsPerDigit | static_cast<uint64_t>(value);
  }
  return group;
}

Numeric parse_literal(std::u16string_view text, const LiteralForm& form) {
  // The prefix must match in case, and a prefix without digits is refused.
  if (!text.starts_with(form.prefix) || text == form.prefix) throw_invalid(form);
  const auto bitsPerDigit = static_cast<size_t>(form.bitsPerDigit);
  Numeric result;
  for (text.remove_prefix(form.prefix.size()); !text.empty();) {
    const std::u16string_view group = text.substr(0, kGroupBits / bitsPerDigit);
    // The last group may be short, so the factor follows its real size: three hexadecimal digits
    // need 2^12. At most 56 bits are shifted, which a 64-bit integer can hold.
    result *= uint64_t{1} << (group.size() * bitsPerDigit);
    result += group_value(group, form);
    text.remove_prefix(group.size());
  }
  return result;
}

}  // namespace

Numeric create_numeric_from_hex_literal_string(std::u16string_view text) { return parse_literal(text, kHexadecimal); }

Numeric create_numeric_from_binary_literal_string(std::u16string_view text) { return parse_literal(text, kBinary); }

}  // namespace vorn
