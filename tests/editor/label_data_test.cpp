/*
 * Checks LabelData, a label with a kind, a short text, a stored place and two offsets, as a value
 * and as a binary record. The text tests tie the hash to the bytes the label really keeps, after
 * cutting and after reading back. Comparisons use two notions that must stay apart: order looks at
 * the stored place, equality at the other fields too. The record tests write and read through an
 * in-memory ModelFile.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <vorn/base/com/implements.h>
#include <vorn/editor/label_data.h>
#include <vorn/errors/exceptions.h>

#include "support/files.h"

namespace vorn::test {
namespace {

TEST(LabelData, StartsAsNoLabel) {
  const LabelData label;
  EXPECT_EQ(label.getLabelType(), kNoLabelKind);
  EXPECT_EQ(TextPosition(label), TextPosition(0, 0));
  EXPECT_STREQ(label.getLabel(), "");
  EXPECT_EQ(label.getHash(), 0);
  EXPECT_FALSE(label.isValid());
}

TEST(LabelData, HashesItsText) {
  LabelData label(MarkType{9}, "abc", 1, 1);
  // Each step multiplies by 37 and adds the byte: (97 * 37 + 98) * 37 + 99 = 136518.
  EXPECT_EQ(label.getHash(), 136518);
  label.setLabel("\xD0\xB0");  // The bytes count signed.
  EXPECT_EQ(label.getHash(), static_cast<int32_t>(static_cast<uint32_t>(-48) * 37U + static_cast<uint32_t>(-80)));
  label.setLabel(nullptr);
  EXPECT_EQ(label.getHash(), 0);
}

TEST(LabelData, TakesItsOwnTextOrAPartOfItAsANewText) {
  // Its own text again, its text without the first byte, and a text that ends inside its own.
  LabelData label(MarkType{10}, "_mark", 1, 1);
  label.setLabel(label.getLabel());
  EXPECT_STREQ(label.getLabel(), "_mark");
  label.setLabel(label.getLabel() + 1);
  EXPECT_STREQ(label.getLabel(), "mark");
  EXPECT_EQ(label.getHash(), LabelData(MarkType{10}, "mark", 1, 1).getHash());
  const std::string longer = std::string(label.getLabel()) + std::string(30, 'y');
  label.setLabel(longer.c_str());
  // The 34 bytes were cut to 25, "mark" and 21 y, so skipping 20 leaves five.
  label.setLabel(label.getLabel() + 20);
  EXPECT_STREQ(label.getLabel(), "yyyyy");
  EXPECT_EQ(label, LabelData(MarkType{10}, "yyyyy", 1, 1));
}

TEST(LabelData, KeepsAtMost25BytesOfWholeCharacters) {
  const std::string latin(30, 'x');
  const LabelData plain(MarkType{1}, latin.c_str(), 1, 1);
  EXPECT_EQ(std::string(plain.getLabel()), latin.substr(0, 25));

  std::string cyrillic;
  for (int i = 0; i < 13; ++i) cyrillic += "\xD0\xB6";  // 26 bytes
  const LabelData cut(MarkType{1}, cyrillic.c_str(), 1, 1);
  // Byte 25 would be the first half of the 13th character, so that character is dropped whole.
  EXPECT_EQ(std::string(cut.getLabel()), cyrillic.substr(0, 24));
  EXPECT_EQ(cut.getHash(), LabelData(MarkType{1}, cyrillic.substr(0, 24).c_str(), 1, 1).getHash());
}

TEST(LabelData, ComparesPlacesButEqualsAllFields) {
  const LabelData a(MarkType{1}, "a", 2, 3);
  const LabelData b(MarkType{1}, "b", 2, 3);
  // At one place with different texts, even <= and >= are false; they need full equality.
  EXPECT_FALSE(a < b || a > b || a <= b || a >= b);
  EXPECT_TRUE(a <= LabelData(a) && a >= LabelData(a));
  EXPECT_LT(a, LabelData(MarkType{1}, "a", 2, 4));
  EXPECT_NE(a, LabelData(MarkType{1}, "a", 2, 3, 1));
  // The offsets don't count: a label stored before another is smaller even when it really lies behind it.
  const LabelData behind(MarkType{1}, "a", 2, 3, 5, 1);
  EXPECT_TRUE(behind < LabelData(MarkType{1}, "b", 2, 6));
  EXPECT_TRUE(LabelData(MarkType{1}, "b", 2, 6) > behind);

  const LabelData offsets(MarkType{1}, "a", 4, 5, 3, 2);
  // The last argument is the line offset: 4 + 2.
  EXPECT_EQ(static_cast<int>(offsets), 6);
  const LabelData moved(offsets, TextPosition(7, 1));
  EXPECT_EQ(moved.getOffset(), 0);
  EXPECT_EQ(moved.getOffsetStr(), 0);
  EXPECT_EQ(moved.getHash(), offsets.getHash());
  EXPECT_EQ(TextPosition(moved), TextPosition(7, 1));
}

TEST(LabelData, StoresA42ByteLittleEndianRecord) {
  const LabelData label(MarkType{23}, "ab", 0x01020304, -2, 0x0506, 0x0708);
  const auto file = make<ModelFile>();
  label.serialize(file.get());
  // The length is explicit because the literal holds zero bytes, and "ab" stands apart so that it
  // isn't read as more hex digits.
  std::string expected(
      "\x04\x03\x02\x01\xFE\xFF\xFF\xFF\x17\x00\x00\x00"
      "ab",
      14);
  // Zeros fill the text field to 26 bytes: 12 + 26 + 4 = 42.
  expected += std::string(24, '\0');
  expected += "\x06\x05\x08\x07";
  EXPECT_EQ(file->bytes, expected);

  // Reading continues from the position that writing moved, so it is rewound first.
  file->position = 0;
  LabelData read;
  read.deserialize(file.get());
  EXPECT_EQ(read, label);
}

TEST(LabelData, ReadsAnUnterminatedTextAsItsFirst25Bytes) {
  std::string record(12, '\0');
  record += std::string(26, 'q');
  record += std::string(4, '\0');
  const auto file = make<ModelFile>(record);
  LabelData read;
  read.deserialize(file.get());
  EXPECT_EQ(std::string(read.getLabel()), std::string(25, 'q'));
  EXPECT_EQ(read.getHash(), LabelData(MarkType{0}, std::string(25, 'q').c_str(), 0, 0).getHash());
}

TEST(LabelData, RefusesAShortRecordAndStaysAsItWas) {
  const LabelData before(MarkType{3}, "k", 1, 2);
  LabelData label = before;
  // One byte short, with nonzero bytes so that a partly read field would show.
  const auto file = make<ModelFile>(std::string(41, '\1'));
  EXPECT_THROW(label.deserialize(file.get()), IllegalStateException);
  EXPECT_EQ(label, before);
}

}  // namespace
}  // namespace vorn::test
