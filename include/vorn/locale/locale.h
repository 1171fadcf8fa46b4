#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <tsu/export.h>
#include <vorn/base/strings.h>

namespace vorn {

/// One of the 273 locales that the platform knows. A pointer into a constant table: pass it by value.
class VORN_API Locale {
 public:
  /// The locale of the current process; moduleDefault() on a thread without one.
  Locale();

  /// The locale called `name`, in any letter case; former names such as "sr_YU" are accepted too.
  /// Throws LocaleException for any other name, and for null.
  explicit Locale(std::u16string_view name);
  explicit Locale(const char16_t* name);

  /// The locale chosen from the system's settings at module start.
  static Locale moduleDefault() noexcept;

  /// The locale "en", for texts that must not depend on the user's settings.
  static Locale invariant();

  /// The names of all locales, sorted without regard to case.
  static std::vector<WString> availableLocales();

  /// Whether text in the ICU locale `name` runs from right to left. True for every name, the empty one included,
  /// while the caller's resource locale does.
  static bool isRTL(std::u16string_view name);

  /// The canonical spelling, such as "sr_Latn_RS". This text and the three below live as long as the module.
  const char16_t* name() const noexcept;

  /// The ICU locale ID.
  const char* key() const noexcept;

  /// The Windows code pages in the form "cp-1251"; null for a locale that has none.
  const char16_t* winANSIEncoding() const noexcept;
  const char16_t* winOEMEncoding() const noexcept;

  /// What this locale is called in `language`.
  WString displayName(Locale language) const;

  bool operator==(const Locale&) const = default;

 private:
  friend class LocaleTable;
  struct Row;

  constexpr explicit Locale(const Row& row) noexcept : row_(&row) {}

  const Row* row_;
};

/// Like the constructor from a name, but gives nothing instead of throwing.
VORN_API std::optional<Locale> find_locale_entry(std::u16string_view name) noexcept;
VORN_API std::optional<Locale> find_locale_entry(const char16_t* name) noexcept;

/// Module start-up, after ICU's: makes the closest match for ICU's default locale the module's default, else "en".
VORN_API void init_default_locale();

/// Module shut-down, before ICU's: drops the data shared by the formats and collators of each locale. Objects that
/// are still alive keep theirs.
VORN_API void clear_locale_cache();

}  // namespace vorn
