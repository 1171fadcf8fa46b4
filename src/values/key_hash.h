#pragma once

#include <cstdint>

#include <vorn/numeric/numeric.h>
#include <vorn/values/primitives.h>
#include <vorn/values/value.h>

namespace vorn {

/// The hash of a number in which every digit counts. Equal numbers hash alike, since they have one representation.
inline uint32_t key_hash(const Numeric& number) noexcept {
  constexpr uint32_t kMultiplier = 0x9E3779B1;
  auto hash = static_cast<uint32_t>(number.fractionLimbCount() * 2 + (number.sign() < 0));
  for (const Numeric::Limb limb : number.limbs()) hash = hash * kMultiplier + limb;
  return hash;
}

/// The hash under which a table keyed by values files `value`; values that are equal hash alike. A Number's own hash
/// code is its integer part, which all numbers between 0 and 1 would share, so a Number hashes by its digits here;
/// any other value gives its hash code.
inline uint32_t key_hash(IValue& value) {
  const Numeric* number = payload_of<Numeric>(value);
  return number ? key_hash(*number) : static_cast<uint32_t>(value.hashCode());
}

inline uint32_t key_hash(const GenericValue& value) { return key_hash(*value._getIValue()); }

}  // namespace vorn
