#include <algorithm>

#include <vorn/script/names.h>
#include <vorn/text/characters.h>

namespace vorn {
namespace {

/// A run of this many capitals is an acronym.
constexpr size_t kAcronymLength = 3;

bool is_name_unit(char16_t unit) noexcept { return unit == u'_' || is_alnum(unit); }

bool is_capital(char16_t unit) noexcept { return is_upper(unit); }

bool ends_inside_word(std::u16string_view text) { return !text.empty() && text.back() != u' '; }

void end_word(WString& text) {
  if (ends_inside_word(text)) text += u' ';
}

WString underscores_to_spaces(std::u16string_view name) {
  WString text;
  for (const char16_t unit : name) {
    if (unit == u'_') {
      end_word(text);
    } else {
      text += unit;
    }
  }
  return text;
}

}  // namespace

bool is_valid_name(std::u16string_view text) noexcept {
  return !text.empty() && (text.front() == u'_' || is_alpha(text.front())) &&
         std::ranges::all_of(text.substr(1), is_name_unit);
}

bool is_valid_path(std::u16string_view text) noexcept {
  bool inSegment = false;
  for (const char16_t unit : text) {
    if (unit == u'.' ? !inSegment : !is_name_unit(unit)) return false;
    inSegment = unit != u'.';
  }
  return inSegment;
}

WString name_to_synonym(std::u16string_view name) {
  const WString spaced = underscores_to_spaces(name);
  const std::u16string_view text = spaced;

  WString synonym;
  bool inAcronym = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = i == 0 ? to_upper(text[i]) : text[i];
    if (!is_capital(text[i])) {
      inAcronym = false;
    } else if (!inAcronym) {
      end_word(synonym);
      inAcronym = std::ranges::all_of(text.substr(i, kAcronymLength), is_capital);
    }
    const bool beginsLaterWord = is_capital(text[i]) && !inAcronym && i > 0;
    synonym += beginsLaterWord ? to_lower(unit) : unit;
  }
  return synonym;
}

WString synonym_to_name(std::u16string_view synonym) {
  WString name;
  if (synonym.empty()) return name;

  name += is_alpha(synonym.front()) ? to_upper(synonym.front()) : u'_';
  bool beginsWord = false;
  for (const char16_t unit : synonym.substr(1)) {
    if (unit != u' ') {
      const char16_t kept = is_name_unit(unit) ? unit : u'_';
      name += beginsWord ? to_upper(kept) : kept;
    }
    beginsWord = unit == u' ';
  }
  return name;
}

}  // namespace vorn
