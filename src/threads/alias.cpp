#include <vorn/base/strings.h>
#include <vorn/text/compare.h>
#include <vorn/threads/alias.h>

namespace vorn {

Alias get_alias(std::u16string_view languageCode) noexcept {
  static constexpr std::u16string_view kLanguagesWithRussianNames[] = {u"ru", u"uk", u"ka", u"kk"};
  for (const std::u16string_view language : kLanguagesWithRussianNames) {
    if (equal_nocase(languageCode.substr(0, language.size()), language)) return kRussianAlias;
  }
  return kEnglishAlias;
}

Alias get_alias(const char16_t* languageCode) noexcept { return get_alias(WString::viewOf(languageCode)); }

}  // namespace vorn
