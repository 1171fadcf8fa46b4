/*
 * Computes MD5 and SHA-1 over a message held in memory. Both public functions call one template
 * that pads the message, cuts it into 64-byte blocks and keeps the running state; they differ in
 * byte order, starting state and mixing function. A mixing function returns only the mixed words,
 * and the template adds them to the previous state.
 */
#include "base/com/digest.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vorn {
namespace {

constexpr size_t kBlockSize = 64;
using Block = std::array<uint32_t, kBlockSize / 4>;

template <std::endian Order, size_t N>
std::array<uint32_t, N> in_order(std::array<uint32_t, N> words) {
  if constexpr (Order != std::endian::native) {
    for (uint32_t& word : words) word = __builtin_bswap32(word);
  }
  return words;
}

/// What both digests share: the message is padded to whole blocks, which `mix` folds into the state one by one.
template <std::endian Order, size_t N, class Mix>
std::array<char, N * 4> digest(std::string_view message, std::array<uint32_t, N> state, Mix mix) {
  const auto absorb = [&](const char* bytes) {
    Block block;
    std::memcpy(block.data(), bytes, kBlockSize);
    const std::array<uint32_t, N> mixed = mix(state, in_order<Order>(block));
    for (size_t i = 0; i < N; ++i) state[i] += mixed[i];
  };

  // Taken before the loop below, which shortens message as it goes.
  uint64_t bitCount = uint64_t{message.size()} * 8;
  if constexpr (Order != std::endian::native) bitCount = __builtin_bswap64(bitCount);
  for (; message.size() >= kBlockSize; message.remove_prefix(kBlockSize)) absorb(message.data());

  char tail[2 * kBlockSize] = {};
  tail[message.copy(tail, kBlockSize)] = '\x80';
  // The marker byte and the 8-byte length must both fit after the remainder. With 55 bytes left,
  // 55 + 8 is below 64 and one block is enough; with 56 the sum is 64, so a second block is
  // needed.
  const size_t tailSize = message.size() + sizeof bitCount < kBlockSize ? kBlockSize : 2 * kBlockSize;
  std::memcpy(tail + tailSize - sizeof bitCount, &bitCount, sizeof bitCount);
  for (size_t offset = 0; offset < tailSize; offset += kBlockSize) absorb(tail + offset);

  return std::bit_cast<std::array<char, N * 4>>(in_order<Order>(state));
}

std::array<uint32_t, 4> mix_md5(std::array<uint32_t, 4> state, const Block& block) {
  static const auto kSines = [] {
    std::array<uint32_t, 64> sines;
    // The angle is in radians: sin(1) is about 0.84147, which gives 0xD76AA478 as the first
    // constant.
    for (size_t i = 0; i < sines.size(); ++i) sines[i] = static_cast<uint32_t>(std::abs(std::sin(i + 1)) * 0x1p32);
    return sines;
  }();
  constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

  for (size_t i = 0; i < kSines.size(); ++i) {
    const auto [a, b, c, d] = state;
    const uint32_t mixes[] = {(b & c) | (~b & d), (d & b) | (~d & c), b ^ c ^ d, c ^ (b | ~d)};
    // Each round reads the block's words in its own order, reduced modulo 16 below: step 17 is in
    // the second round and takes 5 * 17 + 1 = 86, hence word 6.
    const size_t words[] = {i, 5 * i + 1, 3 * i + 5, 7 * i};
    const size_t round = i / 16;
    state = {d, b + std::rotl(a + mixes[round] + kSines[i] + block[words[round] % 16], kShifts[round][i % 4]), b, c};
  }
  return state;
}

std::array<uint32_t, 5> mix_sha1(std::array<uint32_t, 5> state, Block block) {
  constexpr uint32_t kConstants[] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};

  for (size_t i = 0; i < 80; ++i) {
    uint32_t& word = block[i % 16];
    // The block, passed by value, serves as a ring of the last 16 schedule words. Before it is
    // overwritten, word still holds the one from 16 steps back.
    if (i >= 16) word = std::rotl(block[(i - 3) % 16] ^ block[(i - 8) % 16] ^ block[(i - 14) % 16] ^ word, 1);
    const auto [a, b, c, d, e] = state;
    const uint32_t mixes[] = {(b & c) | (~b & d), b ^ c ^ d, (b & c) | (b & d) | (c & d), b ^ c ^ d};
    state = {std::rotl(a, 5) + mixes[i / 20] + e + kConstants[i / 20] + word, a, std::rotl(b, 30), c, d};
  }
  return state;
}

}  // namespace

std::array<char, 16> md5_digest(std::string_view message) {
  return digest<std::endian::little, 4>(message, {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476}, mix_md5);
}

std::array<char, 20> sha1_digest(std::string_view message) {
  return digest<std::endian::big, 5>(message, {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0}, mix_sha1);
}

}  // namespace vorn
