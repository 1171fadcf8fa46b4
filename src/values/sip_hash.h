#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace vorn {

/// The 128 bits of secret that choose one function of the family.
struct SipKey {
  uint64_t k0 = 0;
  uint64_t k1 = 0;

  /// The first eight bytes and the last eight, each read as a little-endian number.
  static SipKey of(std::span<const std::byte, 16> bytes) noexcept {
    return {load(bytes.first<8>()), load(bytes.last<8>())};
  }

  static uint64_t load(std::span<const std::byte, 8> bytes) noexcept {
    static_assert(std::endian::native == std::endian::little);
    uint64_t word = 0;
    std::memcpy(&word, bytes.data(), sizeof word);
    return word;
  }
};

/// SipHash with `kCompression` rounds for each 8-byte block and `kFinal` rounds at the end, fed block by block: a
/// keyed hash whose 64-bit results can't be steered onto one another by anyone who doesn't know the key.
///
/// The message is the bytes given, in order: words of eight bytes, the low one first, and at the end, if the length is
/// no multiple of eight, the bytes of a last piece.
template <int kCompression, int kFinal>
class SipHash {
 public:
  explicit SipHash(const SipKey& key) noexcept
      : v0_(key.k0 ^ 0x736f6d6570736575),
        v1_(key.k1 ^ 0x646f72616e646f6d),
        v2_(key.k0 ^ 0x6c7967656e657261),
        v3_(key.k1 ^ 0x7465646279746573) {}

  void addWord(uint64_t word) noexcept {
    compress(word);
    length_ += sizeof word;
  }

  /// The whole words of `bytes`, and what is left as the message's last piece.
  void addLast(std::span<const std::byte> bytes) noexcept {
    for (; bytes.size() >= sizeof(uint64_t); bytes = bytes.subspan(sizeof(uint64_t))) {
      addWord(SipKey::load(bytes.first<sizeof(uint64_t)>()));
    }
    for (size_t i = 0; i < bytes.size(); ++i) tail_ |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    length_ += bytes.size();
  }

  /// The hash of all that was added. The object is spent.
  uint64_t finish() noexcept {
    compress(tail_ | static_cast<uint64_t>(length_) << 56);
    v2_ ^= 0xFF;
    for (int i = 0; i < kFinal; ++i) round();
    return v0_ ^ v1_ ^ v2_ ^ v3_;
  }

 private:
  void round() noexcept {
    v0_ += v1_;
    v1_ = std::rotl(v1_, 13);
    v1_ ^= v0_;
    v0_ = std::rotl(v0_, 32);
    v2_ += v3_;
    v3_ = std::rotl(v3_, 16);
    v3_ ^= v2_;
    v0_ += v3_;
    v3_ = std::rotl(v3_, 21);
    v3_ ^= v0_;
    v2_ += v1_;
    v1_ = std::rotl(v1_, 17);
    v1_ ^= v2_;
    v2_ = std::rotl(v2_, 32);
  }

  void compress(uint64_t block) noexcept {
    v3_ ^= block;
    for (int i = 0; i < kCompression; ++i) round();
    v0_ ^= block;
  }

  uint64_t v0_;
  uint64_t v1_;
  uint64_t v2_;
  uint64_t v3_;
  uint64_t tail_ = 0;  ///< The last piece's bytes, the first one lowest.
  size_t length_ = 0;  ///< Only its low byte counts.
};

/// One compression round and three final ones: the cheap member of the family, strong enough for hash tables.
using SipHash13 = SipHash<1, 3>;

}  // namespace vorn
