#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include <tsu/export.h>

// The LIKE operator of query languages, over UTF-16 units.
//
//     %        any run of units, the empty one too
//     _        any one unit
//     [a-cx]   one unit of a set, whose ranges follow the collator's order
//     [^a-cx]  one unit outside the set
//
// The `escape` unit makes the next one literal; inside a set it does so from compatibility version 8.3.15 on. Every
// pattern is valid: an unclosed set takes the rest of it. Matching takes at worst the product of the two lengths.

namespace vorn {

class Collator;

/// A compiled pattern. It learns as it matches, so only one thread at a time may use it.
class VORN_API ILikeMask {
 public:
  /// Whether the whole of `text` matches.
  virtual bool match(std::u16string_view text) = 0;
  virtual ~ILikeMask() = default;
};

VORN_API std::shared_ptr<ILikeMask> create_like_mask(std::u16string_view pattern, char16_t escape,
                                                     const Collator& collator);
VORN_API std::shared_ptr<ILikeMask> create_like_mask_nocase(std::u16string_view pattern, char16_t escape,
                                                            const Collator& collator);

/// Compile the pattern and match it once.
VORN_API bool compare_like(std::u16string_view text, std::u16string_view pattern, char16_t escape,
                           const Collator& collator);
VORN_API bool compare_nocase_like(std::u16string_view text, std::u16string_view pattern, char16_t escape,
                                  const Collator& collator);

/// The same in the locale of the current process or, without one, in the module's default locale.
VORN_API bool compare_like(std::u16string_view text, std::u16string_view pattern, char16_t escape);
VORN_API bool compare_nocase_like(std::u16string_view text, std::u16string_view pattern, char16_t escape);

inline bool compare_like(const char16_t* text, size_t textLength, const char16_t* pattern, char16_t escape) {
  return compare_like({text, textLength}, pattern, escape);
}
inline bool compare_like(const char16_t* text, const char16_t* pattern, size_t patternLength, char16_t escape) {
  return compare_like(text, {pattern, patternLength}, escape);
}
inline bool compare_like(const char16_t* text, size_t textLength, const char16_t* pattern, size_t patternLength,
                         char16_t escape) {
  return compare_like({text, textLength}, {pattern, patternLength}, escape);
}

inline bool compare_nocase_like(const char16_t* text, size_t textLength, const char16_t* pattern, char16_t escape) {
  return compare_nocase_like({text, textLength}, pattern, escape);
}
inline bool compare_nocase_like(const char16_t* text, const char16_t* pattern, size_t patternLength, char16_t escape) {
  return compare_nocase_like(text, {pattern, patternLength}, escape);
}
inline bool compare_nocase_like(const char16_t* text, size_t textLength, const char16_t* pattern, size_t patternLength,
                                char16_t escape) {
  return compare_nocase_like({text, textLength}, {pattern, patternLength}, escape);
}

}  // namespace vorn
