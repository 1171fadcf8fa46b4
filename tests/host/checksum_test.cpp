/*
 * Checks the CRC-32 sum, the split of a GUID into two 64-bit numbers, the small copy and the
 * bracket helpers for host texts. Each test holds its own data, a table walked by a loop or values
 * made in place, so the tests share no state and need no order.
 */
#include <array>
#include <cstring>
#include <numeric>

#include <gtest/gtest.h>

#include <tsu/utf8.h>
#include <vorn/host/bytes/checksum.h>
#include <vorn/host/network/host_braces.h>

#include "support/printers.h"

namespace vorn::test {
namespace {

struct Sum {
  const char* data;
  int32_t length;
  uint32_t start;
  bool pad;
  uint32_t expected;
};

TEST(ChecksumTest, SumsOfKnownBytes) {
  // Unpadded bytes are just shifted in while the top byte is zero, so "abc" from 0 gives
  // 0x00616263. With padding, a length of -2 leaves two of the four zero bytes, which move a start
  // of 1 up by 16 bits to 0x00010000.
  const Sum cases[] = {
      {"abc", 3, 0, false, 0x00616263},
      {"abc", 3, 0, true, 0xB37F2436},
      {"", 0, 0x12345678, false, 0x12345678},
      {"abc", -5, 7, false, 7},
      // The four zero bytes move the start value's top byte into the table: 1 ends on entry 1.
      {"", 0, 1, true, 0x77073096},
      // The padding counts in the length: a negative length leaves fewer zero bytes, or none.
      {"abc", -2, 1, true, 0x00010000},
      {"abc", -4, 1, true, 1},
      // A byte of 0x80 or more is widened with its sign before it is ORed in.
      {"\x80", 1, 0, false, 0xFFFFFF80},
      {"\xFF\x01", 2, 0, false, 0x2D02EF8D ^ 0xFFFFFF01},
  };
  for (const Sum& sum : cases) {
    EXPECT_EQ(get_crc_32(sum.data, sum.length, sum.start, sum.pad), sum.expected)
        << '"' << sum.data << "\" from " << sum.start << (sum.pad ? " padded" : "");
  }
}

TEST(ChecksumTest, ContinuesFromAnEarlierSum) {
  const char data[] = "The quick brown fox jumps over the lazy dog";
  const int32_t length = sizeof data - 1;
  const uint32_t whole = get_crc_32(data, length, 0, true);
  // The first part must stay unpadded: its four zero bytes would otherwise count as text in the
  // middle of the sum.
  EXPECT_EQ(get_crc_32(data + 10, length - 10, get_crc_32(data, 10, 0, false), true), whole);
}

TEST(GuidDigitsTest, SplitsIntoFieldsAndBack) {
  const GUID guid = "f6f167a0-dcc9-49ad-8f8e-2c9d9904e4fe"_guid;
  uint64_t high = 0;
  uint64_t low = 0;
  to_digits(guid, high, low);
  // The first field fills the low 32 bits, with 0xDCC9 and then 0x49AD above it. The last eight
  // bytes go lowest first, so 8F ends up at the bottom of the other number.
  EXPECT_EQ(high, 0x49ADDCC9F6F167A0u);
  EXPECT_EQ(low, 0xFEE404999D2C8E8Fu);
  EXPECT_EQ(from_digits(high, low), guid);
  EXPECT_EQ(from_digits(~0ull, 1), "ffffffff-ffff-ffff-0100-000000000000"_guid);
}

TEST(SmallCopyTest, CopiesExactlyTheSizeGiven) {
  std::array<unsigned char, 40> source{};
  // The values start at 1, so that a byte copied too far can't pass for an untouched zero of the
  // target.
  std::iota(source.begin(), source.end(), 1);
  for (size_t size = 0; size <= 33; ++size) {
    std::array<unsigned char, 40> target{};
    small_memcpy(target.data(), source.data(), size);
    EXPECT_EQ(std::memcmp(target.data(), source.data(), size), 0) << size;
    for (size_t i = size; i < target.size(); ++i) ASSERT_EQ(target[i], 0) << "byte " << i << " after " << size;
  }
}

struct Host {
  const char16_t* text;
  bool ipv6;
  bool braced;
  const char16_t* with;
  const char16_t* without;
};

TEST(HostBracesTest, AddsAndRemovesBracketsAroundWholeTexts) {
  // Brackets count as a pair: a text with just one of them is wrapped again, "[" to "[[]", and
  // keeps it when brackets are removed.
  const Host cases[] = {
      {u"", false, false, u"[]", u""},
      {u"[", false, false, u"[[]", u"["},
      {u"[]", false, true, u"[]", u""},
      {u"[::1]", true, true, u"[::1]", u"::1"},
      {u"[::1", true, false, u"[[::1]", u"[::1"},
      {u"::1]", true, false, u"[::1]]", u"::1]"},
      {u"host", false, false, u"[host]", u"host"},
  };
  for (const Host& host : cases) {
    const WString text(host.text);
    EXPECT_EQ(looksLikeIPv6(text), host.ipv6) << tsu::to_utf8(text).c_str();
    EXPECT_EQ(inBraces(text), host.braced) << tsu::to_utf8(text).c_str();
    EXPECT_EQ(forceWithBraces(text), WString(host.with)) << tsu::to_utf8(text).c_str();
    EXPECT_EQ(forceWithoutBraces(text), WString(host.without)) << tsu::to_utf8(text).c_str();
  }
}

}  // namespace
}  // namespace vorn::test
