#pragma once

#include <string_view>

#include <vorn/resources/texts.h>
#include <vorn/text/printf.h>

namespace vorn {

/// One of the module's own texts, used as a format of string_printf().
template <class... Arguments>
WString format_own_wstring(const char* key, Arguments... arguments) {
  WString text;
  string_printf(text, load_own_wstring(key).c_str(), arguments...);
  return text;
}

/// One of the module's own texts and, unless it is empty, the name that the text is about: "Unknown encoding 'x'".
inline WString text_with_name(const char* key, std::u16string_view name) {
  WString text = load_own_wstring(key);
  if (!name.empty()) text.append(u" '").append(name).append(u"'");
  return text;
}

}  // namespace vorn
