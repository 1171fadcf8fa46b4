/*
 * Defines the static rows behind Locale and the table that finds them by name or by position.
 */
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include <vorn/locale/locale.h>

namespace vorn {

struct CodePages {
  const char16_t* ansi;
  const char16_t* oem;
};

struct Locale::Row {
  // The length of the longest name, "hy_AM_REVISED"; the array has one element more for the
  // terminating zero.
  static constexpr size_t kMaxNameLength = 13;

  // `id` must be a string literal or live as long, because `key` keeps its pointer. Widening
  // character by character is right only for ASCII.
  constexpr Row(std::string_view id, CodePages pages) : key(id.data()), codePages(pages), length(id.size()) {
    for (size_t i = 0; i < length; ++i) name[i] = static_cast<char16_t>(id[i]);
  }

  constexpr std::u16string_view nameView() const noexcept { return {name, length}; }

  const char* key;
  CodePages codePages;
  size_t length;
  char16_t name[kMaxNameLength + 1] = {};
};

/// The rows that every Locale points into. Names are found in any letter case.
class LocaleTable {
 public:
  static constexpr size_t kSize = 273;

  // `index` must be below kSize; indexOf reverses this by subtracting row addresses.
  static Locale at(size_t index) noexcept { return Locale(kRows[index]); }
  static size_t indexOf(Locale locale) noexcept { return static_cast<size_t>(locale.row_ - kRows); }

  static std::optional<Locale> find(std::u16string_view name) noexcept;
  static std::optional<Locale> findByFormerName(std::u16string_view name) noexcept;

 private:
  static const Locale::Row kRows[kSize];
};

}  // namespace vorn
