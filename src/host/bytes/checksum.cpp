#include <algorithm>
#include <array>
#include <cstring>

#include <vorn/host/bytes/checksum.h>

namespace vorn {
namespace {

constexpr uint32_t kReflectedPolynomial = 0xEDB88320;

constexpr std::array<uint32_t, 256> make_table() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < table.size(); ++i) {
    uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? kReflectedPolynomial ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = make_table();
static_assert(kTable[1] == 0x77073096 && kTable[255] == 0x2D02EF8D);

constexpr int32_t kPadding = 4;

inline uint32_t step(uint32_t c, char byte) noexcept {
  const auto widened = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(byte)));
  return kTable[c >> 24] ^ ((c << 8) | widened);
}

}  // namespace

uint32_t get_crc_32(const char* data, int32_t length, uint32_t start, bool pad) noexcept {
  uint32_t c = start;
  for (int32_t i = 0; i < length; ++i) c = step(c, data[i]);
  // The padding is part of the count, so a negative length takes zero bytes off it.
  const int64_t zeros = pad ? std::min<int64_t>(kPadding, int64_t{length} + kPadding) : 0;
  for (int64_t i = 0; i < zeros; ++i) c = step(c, 0);
  return c;
}

void to_digits(const GUID& guid, uint64_t& high, uint64_t& low) noexcept {
  high = guid.Data1 | (uint64_t{guid.Data2} << 32) | (uint64_t{guid.Data3} << 48);
  low = 0;
  for (size_t i = guid.Data4.size(); i-- > 0;) low = (low << 8) | guid.Data4[i];
}

GUID from_digits(uint64_t high, uint64_t low) noexcept {
  GUID guid;
  guid.Data1 = static_cast<uint32_t>(high);
  guid.Data2 = static_cast<uint16_t>(high >> 32);
  guid.Data3 = static_cast<uint16_t>(high >> 48);
  for (uint8_t& byte : guid.Data4) {
    byte = static_cast<uint8_t>(low);
    low >>= 8;
  }
  return guid;
}

namespace {

template <typename Word>
inline void move(unsigned char* to, const unsigned char* from) noexcept {
  Word word;
  std::memcpy(&word, from, sizeof word);
  std::memcpy(to, &word, sizeof word);
}

}  // namespace

void small_memcpy(void* destination, const void* source, size_t size) noexcept {
  auto* to = static_cast<unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  switch (size) {
    case 1:
      return move<uint8_t>(to, from);
    case 2:
      return move<uint16_t>(to, from);
    case 3:
      move<uint16_t>(to, from);
      return move<uint8_t>(to + 2, from + 2);
    case 4:
      return move<uint32_t>(to, from);
    case 5:
      move<uint32_t>(to, from);
      return move<uint8_t>(to + 4, from + 4);
    case 6:
      move<uint32_t>(to, from);
      return move<uint16_t>(to + 4, from + 4);
    case 7:
      move<uint32_t>(to, from);
      return move<uint32_t>(to + 3, from + 3);
    case 8:
      return move<uint64_t>(to, from);
    case 16:
      move<uint64_t>(to, from);
      return move<uint64_t>(to + 8, from + 8);
    default:
      std::memcpy(to, from, size);
  }
}

}  // namespace vorn
