/*
 * Checks how GUIDs are compared, written and read, and how UUIDs are made. One sample value goes
 * through the text and binary forms and back, name-based UUIDs are held against known values, and
 * generated ones against their version and variant bits. The set that finds duplicates relies on
 * the order that the static assertions check.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include <vorn/base/com/guid_forms.h>
#include <vorn/base/com/uuid.h>

#include "support/printers.h"

namespace vorn {
namespace {

constexpr GUID kSample = "0123abcd-4567-89ef-fedc-ba9876543210"_guid;
static_assert(kSample == GUID{0x0123ABCD, 0x4567, 0x89EF, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}});
// Data1 is compared as a number. The bytes as a little-endian machine stores them, 01 00 against
// 00 01, would give the opposite order.
static_assert("00000001-ffff-ffff-ffff-ffffffffffff"_guid < "00000100-0000-0000-0000-000000000000"_guid);
static_assert("00000000-0000-0000-01ff-000000000000"_guid < "00000000-0000-0000-8000-000000000000"_guid);

TEST(Guid, WritesItsTextAndBinaryForms) {
  EXPECT_EQ(to_string(kSample), u"0123abcd-4567-89ef-fedc-ba9876543210");
  EXPECT_EQ(to_cstring(kSample), "0123abcd-4567-89ef-fedc-ba9876543210");

  // to_binary appends, so the x stays in front and reading starts one byte in.
  CString bytes = "x";
  EXPECT_EQ(to_binary(kSample, bytes), "x\x01\x23\xab\xcd\x45\x67\x89\xef\xfe\xdc\xba\x98\x76\x54\x32\x10");
  GUID read;
  EXPECT_EQ(from_binary(bytes.c_str() + 1, read), kSample);
}

TEST(Guid, ReadsOnlyTheBareTextForm) {
  const std::pair<const char16_t*, bool> cases[] = {
      {u"0123ABCD-4567-89EF-FEDC-BA9876543210", true},   {u"0123abcd-4567-89ef-fedc-ba9876543210 and more", true},
      {u"٠١٢٣ａＢcd-4567-89ef-fedc-ba9876543210", true}, {u"{0123abcd-4567-89ef-fedc-ba9876543210}", false},
      {u"0123abcd-4567-89ef-fedc-ba987654321", false},   {u"0123abcd-4567-89ef-fedc+ba9876543210", false},
      {u"0123abcg-4567-89ef-fedc-ba9876543210", false},  {nullptr, false},
  };
  for (const auto& [text, valid] : cases) {
    // A failed read must clear its target to kNullGuid, which shows only because both start with
    // another value.
    GUID fromPointer = create_UUID();
    GUID fromString = create_UUID();
    EXPECT_EQ(from_string(text, fromPointer), valid) << testing::PrintToString(WString(text));
    EXPECT_EQ(from_string(WString(text), fromString), valid);
    EXPECT_EQ(fromPointer, valid ? kSample : kNullGuid);
    EXPECT_EQ(fromString, fromPointer);
  }
}

TEST(Uuid, NameBasedOnesFollowRfc4122ExceptForOneVariantBit) {
  constexpr GUID kDns = "6ba7b810-9dad-11d1-80b4-00c04fd430c8"_guid;
  // From Python's uuid module, with bit 5 of byte 8 cleared. The long names straddle the digests' padding.
  const std::tuple<std::u16string, GUID, GUID> cases[] = {
      {u"www.example.com", "5df41881-3aed-3515-88a7-2f4a814cf09e"_guid, "2ed6657d-e927-568b-95e1-2665a8aea6a2"_guid},
      {u"пример.рф", "fc2a7b40-e000-3fe8-9fff-3b83629ea87b"_guid, "5765b11b-9204-5cd2-98f1-1cb9e9bc98ef"_guid},
      {std::u16string(39, u'x'), "9d902192-c4ec-3728-9fea-143008550e51"_guid,
       "2f80c0d1-1c62-579f-8d68-e61ad5592c9b"_guid},
      {std::u16string(40, u'x'), "86fe7d7e-7301-3ac7-88ce-33c35da4750e"_guid,
       "e56fd57a-7633-5e1d-8f80-70e05ac413e5"_guid},
      {std::u16string(200, u'x'), "12d29b9f-eed4-347c-91a4-8b0f037795e2"_guid,
       "ddcc691a-b8e2-53e5-9059-6a232874b2eb"_guid},
  };
  // With the 16 bytes of the namespace, 39 letters make 55 bytes, which the 0x80 byte and the
  // 8-byte length fill up to one 64-byte block. 40 letters need a second block.
  for (const auto& [name, md5, sha1] : cases) {
    EXPECT_EQ(create_UUID_by_version(UUIDVersion::NameBasedMD5, kDns, name), md5);
    EXPECT_EQ(create_UUID_by_version(UUIDVersion::NameBasedSHA1, kDns, name), sha1);
  }
  EXPECT_EQ(create_UUID_by_version(UUIDVersion{4}, kDns, u"x"), kNullGuid);
}

TEST(Uuid, GeneratedOnesAreDistinctAndCarryTheirVersion) {
  for (const auto& [version, digit] : {std::pair{UUIDVersion::TimeBased, 1}, {UUIDVersion::Random, 4}}) {
    std::set<GUID> seen;
    for (int i = 0; i < 1000; ++i) {
      const GUID guid = create_UUID_by_version(version, kNullGuid, u"");
      ASSERT_TRUE(seen.insert(guid).second);
      // The version is the top hex digit of Data3; the variant is the top two bits of Data4[0],
      // binary 10.
      ASSERT_EQ(guid.Data3 >> 12, digit);
      ASSERT_EQ(guid.Data4[0] >> 6, 2);
    }
  }
}

}  // namespace
}  // namespace vorn
