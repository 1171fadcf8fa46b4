/*
 * Makes GUIDs of four kinds: random, taken from the clock, or hashed from a name with MD5 or
 * SHA-1. The bits of each kind are filled in their own way and then go through stamped, which
 * overwrites the version and variant bits. Clock-based IDs share one atomic time stamp between
 * threads and keep the same last eight bytes for the life of the process.
 */
#include <algorithm>
#include <atomic>
#include <chrono>

#include <tsu/utf8.h>
#include <vorn/base/com/guid_forms.h>
#include <vorn/base/com/uuid.h>

#include "base/com/digest.h"
#include "platform/random.h"

namespace vorn {
namespace {

// The bits of the variant byte that are left as they were.
constexpr uint8_t kStandardVariantMask = 0x3F;
constexpr uint8_t kNameBasedVariantMask = 0x1F;

GUID stamped(GUID guid, int version, uint8_t variantMask) {
  guid.Data3 = (guid.Data3 & 0x0FFF) | version << 12;
  // A byte of 0xFF becomes 0xBF with the standard mask and 0x9F with the name-based one, which
  // clears one bit more.
  guid.Data4[0] = (guid.Data4[0] & variantMask) | 0x80;
  return guid;
}

/// Hundreds of nanoseconds since 1582-10-15, later than any earlier answer.
uint64_t next_time_stamp() {
  using Ticks = std::chrono::duration<uint64_t, std::ratio<1, 10'000'000>>;
  constexpr uint64_t kUnixEpoch = 0x01B21DD213814000;
  static constinit std::atomic<uint64_t> last = 0;

  const uint64_t now = kUnixEpoch + duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
  uint64_t previous = last.load();
  // A failed exchange reloads previous, so the maximum is worked out afresh. A second call in the
  // same tick, or after the clock was set back, gets previous + 1.
  while (!last.compare_exchange_weak(previous, std::max(now, previous + 1))) {
  }
  return std::max(now, previous + 1);
}

template <auto Digest>
GUID name_based(int version, const GUID& nameSpace, std::u16string_view name) {
  GUID guid;
  from_binary(Digest(to_binary(nameSpace) + tsu::to_utf8(name)).data(), guid);
  return stamped(guid, version, kNameBasedVariantMask);
}

}  // namespace

GUID create_UUID() noexcept {
  GUID guid;
  if (!platform::fill_random(std::as_writable_bytes(std::span(&guid, 1)))) return kNullGuid;
  return stamped(guid, 4, kStandardVariantMask);
}

GUID create_time_UUID() noexcept {
  static const auto kClockSequenceAndNode = [] {
    auto bytes = create_UUID().Data4;
    bytes[2] |= 1;  // The multicast bit, which no network adapter's address has.
    return bytes;
  }();
  const uint64_t time = next_time_stamp();
  // A time of 0x01B21DD213814000 gives 13814000, 1DD2 and 01B2, and the version turns the last
  // into 11B2.
  return stamped({static_cast<uint32_t>(time), static_cast<uint16_t>(time >> 32), static_cast<uint16_t>(time >> 48),
                  kClockSequenceAndNode},
                 1, kStandardVariantMask);
}

void create_UUID_sequential(GUID& guid) noexcept { guid = create_time_UUID(); }

GUID create_UUID_by_version(UUIDVersion version, const GUID& nameSpace, std::u16string_view name) {
  switch (version) {
    case UUIDVersion::TimeBased:
      return create_time_UUID();
    case UUIDVersion::NameBasedMD5:
      return name_based<md5_digest>(3, nameSpace, name);
    case UUIDVersion::Random:
      return create_UUID();
    case UUIDVersion::NameBasedSHA1:
      return name_based<sha1_digest>(5, nameSpace, name);
  }
  // Reached by a value outside the enumeration.
  return kNullGuid;
}

}  // namespace vorn
