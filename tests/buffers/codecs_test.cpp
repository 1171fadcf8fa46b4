/*
 * Checks the Base64 and hex codecs in their forms for strings, readers, writers and files. The
 * string and stream forms are run on the same data and must agree. Model files and random bytes
 * make inputs long enough to span several reads, and short tables fix what happens at line breaks,
 * foreign characters, bad padding and full output areas.
 */
#include <cctype>
#include <string>

#include <gtest/gtest.h>

#include <vorn/buffers/base64.h>
#include <vorn/buffers/hex.h>
#include <vorn/buffers/string_reader.h>

#include "support/files.h"
#include "support/printers.h"
#include "support/text_streams.h"

namespace vorn {
namespace {

using test::ModelFile;
using test::random_bytes;

using test::reader_of;
using test::written_by;

TEST(Base64, CodesTheVectorsOfRfc4648) {
  const std::pair<const char*, const char16_t*> vectors[] = {{"", u""},
                                                             {"f", u"Zg=="},
                                                             {"fo", u"Zm8="},
                                                             {"foo", u"Zm9v"},
                                                             {"foob", u"Zm9vYg=="},
                                                             {"fooba", u"Zm9vYmE="},
                                                             {"foobar", u"Zm9vYmFy"},
                                                             {"\xFB\xFF", u"+/8="}};
  // A line length of 0 asks for no line breaks.
  for (const auto& [bytes, text] : vectors) {
    CString decoded;
    EXPECT_EQ(encode_base64(bytes, 0), text);
    EXPECT_TRUE(decode_base64(text, decoded));
    EXPECT_EQ(decoded, bytes);
  }
  EXPECT_EQ(encode_base64url("\xFB\xFF", false), u"-_8=");
  EXPECT_EQ(encode_base64url("\xFB\xFF", true), u"-_8");
  EXPECT_EQ(encode_base64url("a", true), u"YQ");
}

TEST(Base64, BreaksLines) {
  struct Case {
    size_t bytes, lineLength, fullLines, rest;
  };
  // Sizes are multiples of 3, so zero bytes give plain As without padding: 60 bytes make 80
  // digits, a line of 64 and a rest of 16. When the digits just fill their lines, the end differs:
  // 96 bytes close with a line break, while 48, 816 and 1539 do not.
  for (const auto [size, lineLength, fullLines, rest] : {Case{48, 64, 0, 64},
                                                         {60, 64, 1, 16},
                                                         {96, 64, 2, 0},
                                                         {816, 64, 16, 64},
                                                         {900, 76, 15, 60},
                                                         {1539, 76, 26, 76},
                                                         {3, SIZE_MAX, 0, 4}}) {
    const std::string zeros(size, '\0');
    WString expected;
    for (size_t line = 0; line < fullLines; ++line) expected += WString(lineLength, u'A') + u"\r\n";
    expected.append(rest, u'A');
    const size_t length = lineLength;
    EXPECT_EQ(encode_base64(zeros, length), expected) << size;
    EXPECT_EQ(written_by([&](IWriter* out) { encode_base64(zeros, out, length); }), expected) << size;
  }
}

TEST(Base64, TheTextOfAFileDoesNotDependOnItsReads) {
  const std::string bytes = random_bytes(30001);
  // Reads of 1000 bytes end inside a group of 3, so the encoder has to carry the odd byte over to
  // the next read. The 30001 bytes leave one for a padded last group.
  const auto source = make<test::FaultyFile>(make<ModelFile>(bytes), test::Faults{.maxRead = 1000});
  const WString text = written_by([&](IWriter* out) { encode_base64(source.get(), out, 76); });
  EXPECT_TRUE(text == encode_base64(bytes, 76));

  const auto file = make<ModelFile>();
  CString decoded = "kept";
  EXPECT_TRUE(decode_base64(reader_of(text).get(), file.get()));
  EXPECT_TRUE(file->bytes == bytes);
  EXPECT_TRUE(decode_base64(text, decoded));
  // Decoding into a string appends.
  EXPECT_TRUE(decoded == "kept" + bytes);
}

TEST(Base64, StopsBetweenGroupsAndFailsInsideThem) {
  struct Case {
    const char16_t* text;
    const char* bytes;  // Null for malformed text.
    char16_t unread = IReader::kEnd;
  };
  // Line breaks are skipped even inside a group. Another foreign unit ends the text if it comes
  // between groups and makes it malformed inside one. The low bytes of U+0159 and U+0157 are the
  // letters Y and W, so a decoder that cut units to 8 bits would take them for digits.
  const Case cases[] = {{u"YW\r\nJj\n", "abc"}, {u"YWJj YWJj", "abc", u' '}, {u"=YWJj", "", u'='},
                        {u"YQ==}", "a", u'}'},  {u"YWJj-_8=", "abc", u'-'},  {u"YWJj\u0159WJj", "abc", u'\u0159'},
                        {u"Y", nullptr},        {u"YQ=", nullptr},           {u"YWI", nullptr},
                        {u"Y===", nullptr},     {u"YW=j", nullptr},          {u"YW j", nullptr},
                        {u"YQ==YWJj", nullptr}, {u"Y\u0157Jj", nullptr}};
  for (const Case& row : cases) {
    SCOPED_TRACE(&row - cases);
    const auto reader = reader_of(row.text);
    CString fromReader;
    CString fromText;
    EXPECT_EQ(decode_base64(reader.get(), fromReader), row.bytes != nullptr);
    EXPECT_EQ(decode_base64(row.text, fromText), row.bytes != nullptr);
    if (!row.bytes) continue;
    EXPECT_EQ(fromReader, row.bytes);
    EXPECT_EQ(fromText, row.bytes);
    // The reader is left at the first unit not used, so a caller can go on from there.
    EXPECT_EQ(reader->peek(), row.unread);
  }
}

TEST(Base64, ALongTextEndsAtEveryUnitThatIsNoDigit) {
  const std::string bytes = test::random_bytes(36);
  for (const bool url : {false, true}) {
    const std::u16string_view lastDigits = url ? u"-_" : u"+/";
    // Going past 0xFF brings in units such as 0x141, whose low byte is the letter A.
    for (char16_t unit = 0; unit < 0x200; ++unit) {
      if (unit == u'\r' || unit == u'\n') continue;
      const bool isDigit = (unit < 0x80 && std::isalnum(unit)) || lastDigits.find(unit) != lastDigits.npos;
      // 36 bytes make 12 groups, and the unit replaces the first digit of one of the first eight.
      // For an exclamation mark, 33, that is group 1, so just the 4 digits before it are decoded.
      const size_t group = unit % 8;
      WString text = encode_base64(bytes, 0, url);
      text[4 * group] = unit;
      CString decoded;
      ASSERT_TRUE(decode_base64(text, decoded, url));
      ASSERT_EQ(encode_base64(decoded, 0, url), isDigit ? text : text.substr(0, 4 * group)) << int{unit};
    }
  }
}

TEST(Base64, StoresNothingPastTheCapacity) {
  char area[] = "......";
  size_t size = 4;
  const auto reader = reader_of(u"YWJjZGVmZ2hp");
  // size is the capacity going in and the number of bytes stored coming out. The text holds 9
  // bytes; the 4 that fit are stored and the two dots after them stay.
  EXPECT_TRUE(decode_base64(reader.get(), area, size));
  EXPECT_EQ(size, 4u);
  EXPECT_STREQ(area, "abcd..");
  // A negative capacity stores nothing and is no error.
  EXPECT_EQ(base64_decode_block(reader.get(), area, -1, false, false), 0);
  EXPECT_EQ(reader->peek(), u'Z');
  EXPECT_FALSE(decode_base64(reader_of(u"YWJjZ").get(), area, size));
  EXPECT_EQ(size, 4u);
}

TEST(Base64, TheUrlFormWantsAnExactSizeButNoPadding) {
  const std::tuple<const char16_t*, size_t, const char*> cases[] = {
      {u"YWJj", 3, "abc"},   {u"YQ", 1, "a"},       {u"YQ=", 1, "a"},   {u"-_8", 2, "\xFB\xFF"}, {u"YWJj", 2, nullptr},
      {u"YWJj", 4, nullptr}, {u"YWJj", 0, nullptr}, {u"Y", 1, nullptr}, {u"+/8", 2, nullptr},    {u"YQ ", 1, nullptr}};
  for (const auto& [text, size, bytes] : cases) {
    CString out;
    EXPECT_EQ(decode_base64url(text, size, out), bytes != nullptr) << tsu::to_utf8(text).c_str();
    // The output has the requested size even after a failure, so its length does not tell whether
    // the call worked.
    EXPECT_EQ(out.length(), size);
    EXPECT_TRUE(!bytes || out == bytes);
  }
}

TEST(Hex, AppendsUpperCaseDigits) {
  WString wide = u">";
  bin_hex(171, wide);
  bin_hex("\x00\xF1", 2, wide);
  EXPECT_EQ(wide, u">AB00F1");

  CString narrow = "long enough to outgrow";
  // Source and target are one string. Its 22 characters grow by 44 digits, and if that moves the
  // text, the source must still be read correctly.
  bin_hex(narrow, narrow);
  EXPECT_EQ(narrow, "long enough to outgrow6C6F6E6720656E6F75676820746F206F757467726F77");
}

TEST(Hex, DecodesAllOrNothing) {
  CString out = ">";
  EXPECT_TRUE(hex_bin(u"4aF0", 4, out));
  EXPECT_TRUE(hex_bin("", 0, out));
  // An odd number of digits fails, and the valid pair 0A before the end is not kept either. The
  // low byte of U+0131 and the low 7 bits of 0xB1 are both the digit 1, so neither may be cut
  // down.
  EXPECT_FALSE(hex_bin(u"0A1", 3, out));
  EXPECT_FALSE(hex_bin(u"0Ag0", 4, out));
  EXPECT_FALSE(hex_bin(u"0A0\u0131", 4, out));
  EXPECT_FALSE(hex_bin("0A0\xB1", 4, out));
  EXPECT_EQ(out, ">J\xF0");
}

TEST(Hex, StreamsSkipWhatIsNoDigit) {
  const auto file = make<ModelFile>();
  EXPECT_TRUE(decode_hex(reader_of(u"0a:1\uFFFFB ff").get(), file.get()));
  // Unlike hex_bin, the stream form has already written AB when it finds the digit without a
  // partner, and the file keeps it.
  EXPECT_FALSE(decode_hex(reader_of(u"ABC").get(), file.get()));
  file->position = 0;
  EXPECT_EQ(written_by([&](IWriter* out) { encode_hex(file.get(), out); }), u"0A1BFFAB");

  const std::string bytes = random_bytes(9000);
  const auto copy = make<ModelFile>();
  const WString text = written_by([&](IWriter* out) { encode_hex(make<ModelFile>(bytes).get(), out); });
  // The leading space shifts the digits by one, so pairs fall across the bounds of blocks of even
  // size.
  EXPECT_TRUE(decode_hex(reader_of(u' ' + text).get(), copy.get()));
  EXPECT_TRUE(copy->bytes == bytes);
}

}  // namespace
}  // namespace vorn
