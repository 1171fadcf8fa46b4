#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include <vorn/base/com/uuid.h>
#include <vorn/objects/uuid_value.h>
#include <vorn/values/value.h>

// Keys that a hash without a secret files under one hash, as anyone can make them from outside, and random keys of
// the same kinds and sizes. A table of the first should take no longer than a table of the second.

namespace vorn::bench {

/// A third of each kind: numbers, texts and UUIDs, in turn.
enum class Keys { crowded, random };

/// Whole numbers of two limbs whose limbs l0 and l1 give one l0 * 0x9E3779B1 + l1, wrapping at 32 bits: those of a
/// hash that multiplies the limbs up. Random ones have two limbs as well.
inline std::vector<Value> number_keys(uint32_t count, Keys keys, std::mt19937_64& random) {
  constexpr uint64_t kLimbBase = 1'000'000'000;
  constexpr uint32_t kMultiplier = 0x9E3779B1;
  constexpr uint32_t kTarget = 0x2545F491;
  std::vector<Value> numbers;
  for (uint32_t low = 1; numbers.size() < count; ++low) {
    const uint32_t high = kTarget - low * kMultiplier;
    if (keys == Keys::random) {
      numbers.emplace_back(Numeric(static_cast<int64_t>(kLimbBase + random() % (kLimbBase * 999))));
    } else if (high != 0 && high < kLimbBase) {
      numbers.emplace_back(Numeric(static_cast<int64_t>(high * kLimbBase + low)));
    }
  }
  return numbers;
}

/// Texts of fourteen blocks, each "1a" or "2<", which a hash of h * 37 + unit can't tell apart. Random ones have a
/// random digit and letter in each block.
inline Value text_key(uint32_t n, Keys keys, std::mt19937_64& random) {
  constexpr uint32_t kBlocks = 14;
  WString text;
  for (uint32_t block = 0; block < kBlocks; ++block) {
    if (keys == Keys::random) {
      text += static_cast<char16_t>(u'0' + random() % 10);
      text += static_cast<char16_t>(u'a' + random() % 26);
    } else {
      text += (n >> block & 1) != 0 ? u"2<" : u"1a";
    }
  }
  return Value(text);
}

/// UUIDs that share their first 32 bits, which are their hash code. Random ones are random throughout.
inline Value uuid_key(uint32_t n, Keys keys) {
  GUID guid = create_UUID();
  if (keys == Keys::crowded) {
    guid.Data1 = 0x5EED0000;
    guid.Data2 = static_cast<uint16_t>(n);
  }
  return Value(create_uuid_value(guid));
}

/// Distinct keys, a third of each kind in turn. Needs a current process, which makes the UUIDs.
inline std::vector<Value> keys_of(uint32_t count, Keys keys) {
  std::mt19937_64 random(count);
  const std::vector<Value> numbers = number_keys(count / 3 + 1, keys, random);
  std::vector<Value> made;
  made.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t n = i / 3;
    made.push_back(i % 3 == 0 ? numbers[n] : i % 3 == 1 ? text_key(n, keys, random) : uuid_key(n, keys));
  }
  return made;
}

}  // namespace vorn::bench
