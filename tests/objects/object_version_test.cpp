/*
 * Converts a twenty-byte version to and from hexadecimal, binary and Base64 text, then checks it
 * as a script value. The conversions need no running process and use plain tests, while the value
 * tests need the process fixture. The three readers differ on bad input: hexadecimal resets the
 * output, binary leaves it alone, and Base64 returns an empty optional.
 */
#include <vorn/objects/object_version.h>

#include "support/value_checks.h"

namespace vorn::test {
namespace {

// The SHA-1 digest of "abc".
constexpr ObjectVersion kDigest{{0xa9, 0x99, 0x3e, 0x36, 0x47, 0x06, 0x81, 0x6a, 0xba, 0x3e,
                                 0x25, 0x71, 0x78, 0x50, 0xc2, 0x6c, 0x9c, 0xd0, 0xd8, 0x9d}};
const WString kHex = u"a9993e364706816aba3e25717850c26c9cd0d89d";
const WString kBase64 = u"qZk+NkcGgWq6PiVxeFDCbJzQ2J0=";

TEST(ObjectVersion, HexadecimalTextIsExactAndFailureGivesTheNullVersion) {
  EXPECT_EQ(to_string(kDigest), kHex);
  // The rejected texts have 39 digits, 41 digits, a capital letter and a letter that is not a
  // digit.
  for (const WString& bad : {kHex.substr(1), kHex + u"0", u"A" + kHex.substr(1), kHex.substr(1) + u"g"}) {
    ObjectVersion version;
    // A good read comes first, so that the reset to the null version by the failed one can be
    // seen.
    EXPECT_TRUE(from_string(kHex, version));
    EXPECT_EQ(version, kDigest);
    EXPECT_FALSE(from_string(bad, version)) << testing::PrintToString(bad);
    EXPECT_EQ(version, null_object_version());
  }
}

TEST(ObjectVersion, BinaryFormNeedsTwentyBytes) {
  ObjectVersion version;
  // Bytes after the twentieth are ignored, but nineteen are too few, and that failure keeps the
  // version read here.
  EXPECT_TRUE(from_binary(to_binary(kDigest) + "x", version));
  EXPECT_FALSE(from_binary(to_binary(null_object_version()).substr(1), version));
  EXPECT_EQ(version, kDigest);
}

TEST(ObjectVersion, Base64IsPaddedWithZerosAndReadOnlyAsFarAsNeeded) {
  EXPECT_EQ(encode_base64(kDigest), kBase64);
  // Twenty bytes are 160 bits, which takes 27 characters of six bits; what follows them is not
  // looked at. Of the last character only the upper four bits count, so 3 (110111) gives the same
  // byte as 0 (110100). Line breaks are skipped. A shorter text has to consist of whole groups of
  // four, and the missing bytes become zero.
  const std::pair<WString, std::optional<ObjectVersion>> cases[] = {
      {kBase64, kDigest},
      {kBase64 + u"Q!", kDigest},
      {u"qZk+NkcGgWq6\r\nPiVxeFDCbJzQ2J3/////", kDigest},
      {u"", ObjectVersion{}},
      {u"qZk+", ObjectVersion{{0xa9, 0x99, 0x3e}}},
      {u"qZ", std::nullopt},
      {u"q===", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(decode_base64(text), expected) << testing::PrintToString(text);
}

// Without a process the call returns an empty result and does not fail.
TEST(ObjectVersion, HasNoValueWithoutAProcess) { EXPECT_FALSE(create_ObjectVersion_value(kDigest)); }

using ObjectVersionValueTest = ProcessTest;

TEST_F(ObjectVersionValueTest, IsComparedAndStoredButNeverConstructed) {
  const Value value = create_ObjectVersion_value(kDigest);
  expect_survives_both_encodings(value);
  // The hash is made of the first four bytes, a9 99 3e 36, with the lowest byte first.
  EXPECT_EQ(value.hashCode(), 0x363e99a9);
  EXPECT_TRUE(stored_text(value).view().starts_with(u"{1,"));

  ObjectVersion other = kDigest;
  // Only the last byte differs, which the hash does not show, so equality has to compare the whole
  // version.
  other.bytes.back() = 0;
  EXPECT_FALSE(value.equals(Value(create_ObjectVersion_value(other))));

  Arguments none;
  EXPECT_FALSE(value.type().hasCtor(0));
  // Calling the constructor anyway reports false instead of throwing.
  EXPECT_FALSE(value.type().ctor(none));
  EXPECT_EQ(presentation_of(value.type()), u"");
  process().setScriptVariant(kRussian);
  // The value shows the name of its type, not its digits.
  EXPECT_EQ(to_string(value), u"ВерсияОбъекта");
}

}  // namespace
}  // namespace vorn::test
