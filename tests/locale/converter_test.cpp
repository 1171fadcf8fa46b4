/*
 * Checks conversion between UTF-16 and byte encodings, whole texts first and then streams cut into
 * pieces, along with encoding names, byte order marks, encoding tests and host names. The stream
 * tests call a converter until it reports that it is done, and end with a null source so that
 * held-back output comes out. Their results are mostly compared with those of the one-call
 * Converter, which thereby serves as the reference.
 */
#include <string>

#include <gtest/gtest.h>

#include <vorn/locale/converter.h>
#include <vorn/locale/converter_exception.h>
#include <vorn/locale/encoding_tester.h>
#include <vorn/locale/idna.h>
#include <vorn/locale/stream_converter.h>

#include "support/default_locale.h"
#include "support/printers.h"
#include "support/raised.h"

namespace vorn {
namespace {

using namespace std::string_view_literals;

/// Feeds `input` to `step` one unit at a time, with room for one unit at a time, and then ends the stream.
template <class To, class From, class Step>
std::basic_string<To> trickle(std::basic_string_view<From> input, Step step) {
  std::basic_string<To> output;
  // The step moves the target pointer past what it wrote, so appending up to it adds one unit or
  // none. The result tells whether the step has finished with its input.
  const auto once = [&](const From** source, size_t length) {
    To unit{};
    To* target = &unit;
    const bool done = step(source, length, &target, 1);
    output.append(&unit, target);
    return done;
  };
  for (const From& unit : input) {
    const From* source = &unit;
    while (!once(&source, static_cast<size_t>(&unit + 1 - source))) continue;
  }
  while (!once(nullptr, 0)) continue;
  return output;
}

TEST(Converter, SubstitutesWhatItCannotConvert) {
  const Converter cyrillic(u"Windows-1251");
  EXPECT_EQ(cyrillic.name(), u"Windows-1251");
  // The Greek alpha has no place in this encoding and becomes a question mark, while its
  // neighbours convert normally.
  EXPECT_EQ(cyrillic.narrow(u"Яαя"), "\xDF?\xFF");
  // The string view literal keeps the zero in the middle, which must be converted like any other
  // character and not end the text.
  EXPECT_EQ(cyrillic.widen("\xDF\0z"sv), u"Я\0z"sv);
  EXPECT_EQ(Converter::ascii().narrow_std(u"é"), "?");
  EXPECT_EQ(Converter::utf8().widen("a\xFF\xD0"), u"a\uFFFD\uFFFD");
  EXPECT_EQ(Converter::system().narrow(u"я"), "я");
  EXPECT_EQ(Converter::utf8().narrow({}), "");
  EXPECT_EQ(Converter::utf8().widen({}), u"");
}

TEST(Converter, ConvertsTextsOfAnyLength) {
  // Lengths just below, at and just above 4096, and one far beyond, so that an error at a buffer
  // boundary would show.
  for (const size_t length : {4095, 4096, 4097, 100000}) {
    const WString text(length, u'я');
    const CString bytes = Converter::utf8().narrow(text);
    EXPECT_EQ(bytes.size(), 2 * length);
    EXPECT_EQ(Converter::utf8().widen(bytes), text);
  }
}

TEST(Converter, RefusesUnknownNames) {
  // Fixes the language, because the message text is compared word for word further down.
  const test::DefaultLocaleOverride english("en_US");
  // Besides unknown names, an empty and a null name must be refused too, and not be taken as a
  // default encoding.
  for (const char16_t* name : {u"no-such", u"utf-8я", u"", static_cast<const char16_t*>(nullptr)}) {
    EXPECT_EQ(test::reason_raised<ConverterException>([&] { Converter{name}; }), ConverterError::BadName);
  }
  EXPECT_EQ(test::reason_raised<ConverterException>([] { StreamConverterToUnicode{u"no-such"}; }),
            ConverterError::BadName);
  EXPECT_EQ(test::reason_raised<ConverterException>([] { EncodingTester{u""}; }), ConverterError::BadName);
  EXPECT_EQ(ConverterException(ConverterError::BadName, u"x").descr(), u"Unknown encoding 'x'");
  EXPECT_EQ(ConverterException(ConverterError::BadData, u"x").descr(),
            ConverterException(ConverterError::BadData).descr());
}

TEST(Converter, RecognisesByteOrderMarks) {
  // The bytes FF FE begin both the UTF-16LE and the UTF-32LE mark. With two zero bytes after them
  // the longer mark has to win.
  const std::tuple<std::string_view, size_t, const char16_t*> kCases[] = {
      {"\xEF\xBB\xBFx", 3, u"UTF-8"},
      {"\xFF\xFE", 2, u"UTF-16LE"},
      {"\xFF\xFE\0\0"sv, 4, u"UTF-32LE"},
      {"plain", 0, u""},
      {{}, 0, u""},
  };
  for (const auto& [bytes, length, expected] : kCases) {
    // Filled beforehand to show that the name is cleared when no mark is found.
    WString encoding = u"stale";
    EXPECT_EQ(Converter::detectUnicodeSignature(bytes, encoding), length);
    EXPECT_EQ(encoding, expected);
  }
}

TEST(Converter, KnowsTheNamesOfEncodings) {
  EXPECT_EQ(Converter::standardName(u"latin1", EncodingStandard::IANA), u"ISO_8859-1:1987");
  EXPECT_EQ(Converter::standardName(u"latin1", EncodingStandard::MIME), u"ISO-8859-1");
  EXPECT_EQ(Converter::standardName(u"latin1", static_cast<EncodingStandard>(9)), u"");
  EXPECT_EQ(Converter::standardName(u"no-such", EncodingStandard::IANA), u"");
  // Case and the hyphen do not count in the comparison, so these two are equal.
  EXPECT_EQ(Converter::compareEncodingNames(u"UTF-8", u"utf8"), 0);
  EXPECT_LT(Converter::compareEncodingNames(u"UTF-16", u"utf8"), 0);
}

TEST(StreamConverter, PiecesMayEndAnywhere) {
  // These characters take one to four bytes in UTF-8, and the emoji is a surrogate pair, which the
  // one-unit feed splits in the middle.
  const std::u16string_view text = u"aя€😀z";
  for (const char16_t* encoding : {u"UTF-8", u"UTF-16BE", u"UTF-32LE", u"GB18030", u"UTF-7"}) {
    StreamConverterFromUnicode encoder(encoding);
    const std::string bytes = trickle<char>(text, [&](auto... arguments) { return encoder.narrow(arguments...); });
    EXPECT_EQ(bytes, Converter(encoding).narrow_std(text));

    StreamConverterToUnicode decoder(encoding);
    EXPECT_EQ(
        trickle<char16_t>(std::string_view(bytes), [&](auto... arguments) { return decoder.widen(arguments...); }),
        text);
  }
}

TEST(StreamConverter, WritesUtf8AlikeInPiecesOfAnySize) {
  // Mixes long ASCII runs with longer characters, so that pieces and room run out both inside a
  // run and inside a character.
  const std::u16string text = u"Plain ASCII text, then Кириллица и ещё, € and 😀 at once; " + std::u16string(40, u'x') +
                              u"ё" + std::u16string(9, u'y') + u"😀";
  const std::string expected = Converter(u"UTF-8").narrow_std(text);
  for (const size_t piece : {1, 8, 13, 1000}) {
    // With room for 1, 2 or 3 bytes the four-byte emoji cannot be written in one step, so the
    // encoder has to hold the rest for the next call.
    for (const size_t room : {1, 2, 3, 8, 9, 4096}) {
      StreamConverterFromUnicode encoder(u"UTF-8");
      std::string bytes;
      std::string target(room, '\0');
      const auto step = [&](const char16_t** source, size_t length) {
        char* end = target.data();
        const bool done = encoder.narrow(source, length, &end, room);
        bytes.append(target.data(), end);
        return done;
      };
      for (size_t at = 0; at < text.size(); at += piece) {
        const char16_t* source = text.data() + at;
        const size_t end = std::min(text.size(), at + piece);
        while (!step(&source, static_cast<size_t>(text.data() + end - source))) continue;
      }
      while (!step(nullptr, 0)) continue;
      EXPECT_EQ(bytes, expected) << piece << ' ' << room;
    }
  }
}

TEST(StreamConverter, GenericUnicodeIsWrittenLittleEndianWithoutAMark) {
  StreamConverterFromUnicode encoder(u"utf16");
  EXPECT_EQ(trickle<char>(u"AB"sv, [&](auto... arguments) { return encoder.narrow(arguments...); }), "A\0B\0"sv);
  EXPECT_EQ(encoder.name(), u"UTF-16");
  // The mark is available on request but is not written into the output by itself.
  EXPECT_EQ(encoder.signature(), u"\uFEFF"sv);
  EXPECT_EQ(StreamConverterToUnicode(u"UTF-16").signature(), nullptr);
  EXPECT_EQ(StreamConverterFromUnicode(u"windows-1252").signature(), nullptr);
  EXPECT_EQ(StreamConverterToUnicode().name(), u"UTF-8");
}

TEST(StreamConverter, ClonesKeepTheQuestionMark) {
  StreamConverterFromUnicode encoder(u"windows-1252");
  EXPECT_EQ(trickle<char>(u"éя"sv, [&](auto... arguments) { return encoder.narrow(arguments...); }), "\xE9?");
}

TEST(StreamConverter, ACutCharacterIsAnErrorUnlessSubstitutionIsAskedFor) {
  StreamConverterToUnicode decoder(u"UTF-8");
  // Copied before anything is fed, yet it reports the pending byte that the original receives
  // later: the copies share one state.
  const StreamConverterToUnicode copy = decoder;
  char16_t buffer[4];
  char16_t* target = buffer;
  const auto feedHalfACharacter = [&] {
    const char* source = "\xD1";
    decoder.widen(&source, 1, &target, 1);
    EXPECT_EQ(copy.pending(), 1u);
  };
  feedHalfACharacter();
  // Ending the stream in the middle of a character raises BadData. The same half can be fed again
  // afterwards with one byte pending, so the error has cleared the old one.
  EXPECT_EQ(test::reason_raised<ConverterException>([&] { decoder.widen(nullptr, 0, &target, 1); }),
            ConverterError::BadData);
  feedHalfACharacter();
  decoder.flushSubstituting(&target, 1);
  EXPECT_EQ(std::u16string_view(buffer, target), u"\uFFFD");
}

TEST(EncodingTester, FindsAMissingCharacterAnywhere) {
  EncodingTester tester(u"windows-1251");
  EXPECT_FALSE(tester.performTest(u"αβγ"));
  EXPECT_TRUE(tester.performTest(u"Привет"));
  EXPECT_TRUE(tester.performTest({}));
  const std::u16string longText(20000, u'я');
  EXPECT_TRUE(tester.performTest(longText));
  // The one character that cannot be converted stands after 20000 good ones, so the test must
  // reach the end of a long text.
  EXPECT_FALSE(tester.performTest(longText + u'α'));
}

TEST(Idna, ConvertsBothWaysOrLeavesTheResultAlone) {
  WString host = u"Пример.рф";
  // Source and result are the same string, so the source must not be overwritten before it has
  // been read.
  ASSERT_TRUE(idna_to_ASCII(host, host));
  EXPECT_EQ(host, u"xn--e1afmkfd.xn--p1ai");
  ASSERT_TRUE(idna_to_Unicode(host, host));
  EXPECT_EQ(host, u"пример.рф");

  // An empty name, an empty label between two dots, and a label of 64 characters, above the limit
  // of 63.
  for (const std::u16string& invalid : {std::u16string(), std::u16string(u"a..b"), std::u16string(64, u'я')}) {
    EXPECT_FALSE(idna_to_ASCII(invalid, host));
    EXPECT_FALSE(idna_to_Unicode(invalid, host));
  }
  // Still the result of the last success, so a failed call does not touch its output.
  EXPECT_EQ(host, u"пример.рф");
}

}  // namespace
}  // namespace vorn
