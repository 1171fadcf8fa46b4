#include <algorithm>

#include <vorn/numeric/numeric.h>

#include "numeric/limbs.h"

namespace vorn {

Numeric Numeric::floor() const {
  if (isInteger()) return *this;
  Numeric result;
  if (integerLimbCount() > 0) result.assign(limbs().last(static_cast<size_t>(integerLimbCount())), 0, sign_);
  if (sign_ < 0) result -= 1;
  return result;
}

Numeric Numeric::round(int digits, NumericRoundMode mode) const {
  // The cut falls `cutDigits` digits into the lowest limb that is kept.
  const int64_t keptFraction = (int64_t{digits} + (digits > 0 ? kLimbDigits - 1 : 0)) / kLimbDigits;
  const auto cutDigits = static_cast<size_t>(keptFraction * kLimbDigits - digits);
  const int64_t dropped = fractionCount_ - keptFraction;
  if (dropped > count_) return {};
  if (dropped < 0 || (dropped == 0 && cutDigits == 0)) return *this;

  const auto kept = limbs().subspan(static_cast<size_t>(dropped));
  Scratch<Limb> work(kept.size() + 1);
  *std::ranges::copy(kept, work.data()).out = 0;

  // `tail` holds the first digits that go. Any stored limb below them means that more than zeros follow.
  const Limb unit = kPowersOfTen[cutDigits];
  const Limb tail = cutDigits > 0 ? work[0] % unit : limbs_[dropped - 1];
  const Limb half = (cutDigits > 0 ? unit : kLimbBase) / 2;
  const bool moreFollows = dropped > (cutDigits > 0 ? 0 : 1);

  work[0] -= work[0] % unit;
  if (tail > half || (tail == half && (moreFollows || mode == NumericRoundMode::Round15as20))) {
    add_to_limbs(work.span(), unit);
  }
  Numeric result;
  result.assign(work.span(), keptFraction, sign_);
  return result;
}

}  // namespace vorn
