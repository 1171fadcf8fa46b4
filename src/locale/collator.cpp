/*
 * Compares texts and makes sort keys by a locale's ICU rules at two strengths: tertiary, where
 * case counts, and secondary, where it doesn't. A Collator opens nothing itself but takes its pair
 * from acquire_collator_pair.
 */
#include <vorn/locale/collator.h>

#include "locale/icu_text.h"
#include "locale/locale_cache.h"

namespace vorn {
namespace {

constexpr int32_t kUsualSortKeySize = 8192;

std::unique_ptr<icu::Collator> open_collator(Locale locale, icu::Collator::ECollationStrength strength) {
  UErrorCode status = U_ZERO_ERROR;
  auto collator = adopt_icu<icu::Collator>(icu::Collator::createInstance(locale.key(), status));
  // Set once, before the collator is handed out; collate and sort_key then see it only as const.
  collator->setStrength(strength);
  return collator;
}

int collate(const icu::Collator& collator, std::u16string_view left, std::u16string_view right) {
  UErrorCode status = U_ZERO_ERROR;
  // Lengths are passed along, so the views need no closing zero.
  return collator.compare(left.data(), icu_length(left.size()), right.data(), icu_length(right.size()), status);
}

CString sort_key(const icu::Collator& collator, std::u16string_view text) {
  return icu_output<CString, kUsualSortKeySize>([&](char* buffer, int32_t capacity) {
    // ICU returns the full key length even when it exceeds the capacity.
    return collator.getSortKey(text.data(), icu_length(text.size()), reinterpret_cast<uint8_t*>(buffer), capacity);
  });
}

}  // namespace

// Strength belongs to the collator object, so having one for each avoids switching it between
// calls.
CollatorPair::CollatorPair(Locale locale)
    : tertiary(open_collator(locale, icu::Collator::TERTIARY)),
      secondary(open_collator(locale, icu::Collator::SECONDARY)) {}

Collator::Collator(Locale locale) : pair_(acquire_collator_pair(locale)) {}
Collator::Collator(const Collator&) noexcept = default;
Collator& Collator::operator=(const Collator&) noexcept = default;
Collator::~Collator() = default;

int Collator::compare(std::u16string_view left, std::u16string_view right) const {
  return collate(*pair_->tertiary, left, right);
}

int Collator::compareNocase(std::u16string_view left, std::u16string_view right) const {
  return collate(*pair_->secondary, left, right);
}

CString Collator::transform(std::u16string_view text) const { return sort_key(*pair_->tertiary, text); }

// Such keys compare only with each other, never with keys from transform.
CString Collator::transformNocase(std::u16string_view text) const { return sort_key(*pair_->secondary, text); }

bool Collator::operator==(const Collator& other) const {
  // Compares the ICU collators themselves, so separately made pairs can be equal.
  return *pair_->tertiary == *other.pair_->tertiary && *pair_->secondary == *other.pair_->secondary;
}

}  // namespace vorn
