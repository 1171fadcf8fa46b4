/*
 * Checks the BSTR functions against the layout they promise: a four-byte length in bytes before
 * the characters and a terminator after them. It covers null strings, odd byte lengths,
 * reallocation from the string's own memory, and requests that are too large or run out of memory.
 */
#include <cstring>

#include <gtest/gtest.h>

#include <vorn/ole/bstr.h>

#include "support/allocation_watch.h"

namespace vorn {
namespace {

TEST(Bstr, KeepsItsByteLengthBeforeTheUnitsAndATerminatorAfter) {
  // The zero in the middle belongs to the string, so the length can't be found by searching for a
  // terminator. Three units of two bytes make the prefix 6.
  const char16_t units[] = {u'a', 0, u'b'};
  BSTR s = SysAllocStringLen(units, 3);
  ASSERT_NE(s, nullptr);
  uint32_t prefix;
  std::memcpy(&prefix, reinterpret_cast<const char*>(s) - 4, 4);
  EXPECT_EQ(prefix, 6u);
  EXPECT_EQ(SysStringLen(s), 3u);
  EXPECT_EQ(bstr_view(s), std::u16string_view(units, 3));
  EXPECT_EQ(s[3], 0);
  SysFreeString(s);
}

TEST(Bstr, NullIsTheEmptyString) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  EXPECT_TRUE(bstr_view(nullptr).empty());
  SysFreeString(nullptr);
}

TEST(Bstr, ByteLengthsMayBeOdd) {
  BSTR s = SysAllocStringByteLen("abc", 3);
  EXPECT_EQ(SysStringByteLen(s), 3u);
  // Three bytes hold one whole two-byte unit; the odd byte is left out of the count.
  EXPECT_EQ(SysStringLen(s), 1u);
  // Compares five bytes, the three letters and two zeros, so the terminator must be a full unit
  // wide even after an odd length.
  EXPECT_EQ(std::memcmp(s, "abc\0", 5), 0);
  SysFreeString(s);
}

TEST(Bstr, ReallocationMayCopyFromTheOldString) {
  BSTR s = SysAllocString(u"Hello, world");
  // The source lies inside the string being replaced: 5 units from offset 7 are "world". The old
  // block must stay alive until they are copied.
  ASSERT_TRUE(SysReAllocStringLen(&s, s + 7, 5));
  EXPECT_EQ(bstr_view(s), u"world");
  ASSERT_TRUE(SysReAllocString(&s, u"x"));
  EXPECT_EQ(bstr_view(s), u"x");
  SysFreeString(s);
}

TEST(Bstr, ALengthBeyondThePrefixOrMemoryGivesNull) {
  // 0x80000000 units take 2^32 bytes, one more than a 32-bit prefix can express.
  EXPECT_EQ(SysAllocStringLen(nullptr, 0x80000000u), nullptr);
  EXPECT_EQ(SysAllocStringByteLen(nullptr, 0xFFFFFFFFu), nullptr);
  BSTR kept = SysAllocString(u"old");
  {
    test::AllocationWatch watch(0);
    EXPECT_EQ(SysAllocString(u"text"), nullptr);
  }
  {
    test::AllocationWatch watch(0);
    // When the new block can't be allocated, the old string has to remain in place, still owned by
    // the caller.
    EXPECT_FALSE(SysReAllocString(&kept, u"text"));
  }
  EXPECT_EQ(bstr_view(kept), u"old");
  SysFreeString(kept);
}

}  // namespace
}  // namespace vorn
