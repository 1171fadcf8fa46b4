#include <unicode/uchar.h>

#include <vorn/text/characters.h>

namespace vorn {
namespace {

template <UBool (&isInClass)(UChar32)>
bool ascii_in_class(char byte) {
  return is_ascii(byte) && isInClass(byte);
}

}  // namespace

namespace detail {

bool unicode_is_space(char16_t unit) noexcept { return u_isspace(unit); }

char16_t unicode_upper(char16_t unit) noexcept { return static_cast<char16_t>(u_toupper(unit)); }

char16_t unicode_lower(char16_t unit) noexcept { return static_cast<char16_t>(u_tolower(unit)); }

int unicode_digit(char16_t unit) noexcept { return u_charDigitValue(unit); }

}  // namespace detail

int xdigit(char16_t unit) noexcept {
  constexpr char16_t kFullwidthOffset = u'Ａ' - u'A';
  if (detail::in_range(unit, u'Ａ', u'ｆ')) return xdigit(static_cast<char>(unit - kFullwidthOffset));
  return is_ascii(unit) ? xdigit(static_cast<char>(unit)) : digit(unit);
}

bool is_cntrl(char byte) noexcept { return ascii_in_class<u_iscntrl>(byte); }

bool is_cntrl(char16_t unit) noexcept { return u_iscntrl(unit); }

bool is_upper(char byte) noexcept { return ascii_in_class<u_isupper>(byte); }

bool is_upper(char16_t unit) noexcept { return u_isupper(unit); }

bool is_lower(char byte) noexcept { return ascii_in_class<u_islower>(byte); }

bool is_lower(char16_t unit) noexcept { return u_islower(unit); }

bool is_title(char16_t unit) noexcept { return u_istitle(unit); }

bool is_punct(char byte) noexcept { return ascii_in_class<u_ispunct>(byte); }

bool is_punct(char16_t unit) noexcept { return u_ispunct(unit); }

bool is_alpha(char byte) noexcept { return ascii_in_class<u_isalpha>(byte); }

bool is_alpha(char16_t unit) noexcept { return u_isalpha(unit); }

bool is_alnum(char byte) noexcept { return ascii_in_class<u_isalnum>(byte); }

bool is_alnum(char16_t unit) noexcept { return u_isalnum(unit); }

bool is_print(char byte) noexcept { return ascii_in_class<u_isprint>(byte); }

bool is_print(char16_t unit) noexcept { return u_isprint(unit); }

bool is_graph(char byte) noexcept { return ascii_in_class<u_isgraph>(byte); }

bool is_graph(char16_t unit) noexcept { return u_isgraph(unit); }

char16_t to_title(char16_t unit) noexcept { return static_cast<char16_t>(u_totitle(unit)); }

char16_t fold_case(char16_t unit) noexcept { return static_cast<char16_t>(u_foldCase(unit, U_FOLD_CASE_DEFAULT)); }

}  // namespace vorn
