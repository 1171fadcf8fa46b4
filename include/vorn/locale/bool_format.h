#pragma once

#include <string_view>

#include <tsu/export.h>
#include <vorn/base/strings.h>
#include <vorn/locale/locale.h>

namespace vorn {

/// Writes and reads Boolean values in the words of a locale's language, or in English for want of those.
///
/// The words are "No" and "Yes", except while the current process has a compatibility version below 2: then they are
/// "false" and "true".
class VORN_API BoolFormat {
 public:
  explicit BoolFormat(Locale locale);

  Locale getLocale() const noexcept { return locale_; }

  const WString& format(bool value) const;

  /// Reads one of the two words in use, in any letter case and with nothing but white space around it. Leaves `value`
  /// alone and gives false for any other text.
  bool parse(std::u16string_view text, bool& value) const;

  const WString& getFalseName() const { return format(false); }
  const WString& getTrueName() const { return format(true); }

  /// The new word holds in every compatibility version.
  void setFalseName(std::u16string_view name) { no_ = false_ = WString(name); }
  void setTrueName(std::u16string_view name) { yes_ = true_ = WString(name); }

 private:
  Locale locale_;
  WString no_;
  WString yes_;
  WString false_;
  WString true_;
};

}  // namespace vorn
