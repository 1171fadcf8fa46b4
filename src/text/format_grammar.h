#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vorn {

/// What the last unit of a printf format was: literal text, or one of the fields of a conversion.
enum class FormatState : uint8_t { Literal, Percent, Flag, Width, Dot, Precision, Size, Conversion };

namespace detail {

/// Where a class of units leads from each state, in the order of `FormatState`.
struct FormatRule {
  std::string_view units;
  std::array<FormatState, 8> next;
};

/// Indexed by ASCII unit and state. Whatever no rule names is literal text.
inline constexpr auto kFormatTransitions = [] {
  using enum FormatState;
  constexpr FormatState _ = Literal;
  // clang-format off
  constexpr FormatRule kRules[] = {
      // from:            Literal  Percent     Flag        Width       Dot         Precision   Size        Conversion
      {"%",               {Percent, _,          _,          _,          _,          _,          _,          Percent}},
      {".",               {_,       Dot,        Dot,        Dot,        _,          _,          _,          _}},
      {"*",               {_,       Width,      Width,      _,          Precision,  _,          _,          _}},
      {"0",               {_,       Flag,       Flag,       Width,      Precision,  Precision,  _,          _}},
      {"123456789",       {_,       Width,      Width,      Width,      Precision,  Precision,  _,          _}},
      {" #+-",            {_,       Flag,       Flag,       _,          _,          _,          _,          _}},
      {"ILhl",            {_,       Size,       Size,       Size,       Size,       Size,       Size,       _}},
      {"EGXcdefginopsux", {_,       Conversion, Conversion, Conversion, Conversion, Conversion, Conversion, _}},
  };
  // clang-format on
  std::array<std::array<FormatState, 8>, 0x80> transitions{};
  for (const FormatRule& rule : kRules) {
    for (const char unit : rule.units) transitions[static_cast<unsigned char>(unit)] = rule.next;
  }
  return transitions;
}();

}  // namespace detail

template <class Ch>
constexpr FormatState next_format_state(FormatState state, Ch unit) {
  const auto code = static_cast<std::make_unsigned_t<Ch>>(unit);
  if (code >= detail::kFormatTransitions.size()) return FormatState::Literal;
  return detail::kFormatTransitions[code][static_cast<size_t>(state)];
}

}  // namespace vorn
