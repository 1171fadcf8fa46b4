#pragma once

#include <string_view>

#include <tsu/export.h>
#include <vorn/base/com/refcount.h>
#include <vorn/base/strings.h>
#include <vorn/locale/locale.h>

namespace vorn {

struct CollatorPair;

/// The alphabetical order of a locale. Cheap to create and to copy; any number of threads may use one at once.
class VORN_API Collator {
 public:
  explicit Collator(Locale locale);
  Collator(const Collator& other) noexcept;
  Collator& operator=(const Collator& other) noexcept;
  ~Collator();

  /// -1, 0 or 1. Accents and letter case count.
  int compare(std::u16string_view left, std::u16string_view right) const;

  /// -1, 0 or 1. Accents count, letter case doesn't.
  int compareNocase(std::u16string_view left, std::u16string_view right) const;

  /// Sort keys, whose bytes order as compare() and compareNocase() order the texts. The last byte is a zero.
  CString transform(std::u16string_view text) const;
  CString transformNocase(std::u16string_view text) const;

  /// Whether both follow the same rules, as the collators of different locales may.
  bool operator==(const Collator& other) const;

 private:
  SharedPtr<CollatorPair> pair_;
};

}  // namespace vorn
