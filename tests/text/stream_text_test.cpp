#include <optional>

#include <gtest/gtest.h>

#include <vorn/text/stream_text.h>

#include "support/printers.h"
#include "support/text_streams.h"

namespace vorn::test {
namespace {

WString written(const auto&... value) {
  TextSink sink;
  to_stream(&sink, value...);
  return sink.text;
}

template <class T>
struct Reading {
  std::u16string_view text;
  std::optional<T> value;
  std::u16string_view rest;
};

template <class T>
void expect_readings(std::initializer_list<Reading<T>> readings) {
  for (const auto& [text, expected, rest] : readings) {
    SCOPED_TRACE(tsu::to_utf8(text).view());
    TextSource source(text);
    T value{};
    EXPECT_EQ(from_stream(&source, value) ? std::optional(value) : std::nullopt, expected);
    EXPECT_EQ(source.rest(), WString(rest));
  }
}

TEST(StreamText, WritesNumbers) {
  EXPECT_EQ(written(true), u"1");
  EXPECT_EQ(written(0), u"0");
  EXPECT_EQ(written(int8_t{-1}), u"-1");
  EXPECT_EQ(written(INT32_MIN), u"-2147483648");
  EXPECT_EQ(written(INT64_MIN), u"-9223372036854775808");
  EXPECT_EQ(written(UINT64_MAX), u"18446744073709551615");
  EXPECT_EQ(written(100.0), u"1e2");
  EXPECT_EQ(written(-0.0025), u"-2.5e-3");
  EXPECT_EQ(written(0.1F), u"1.000000014901161e-1");
}

TEST(StreamText, QuotesStrings) {
  EXPECT_EQ(written(u""), u"\"\"");
  EXPECT_EQ(written(u"a\"b"), uR"("a""b")");
  EXPECT_EQ(written(u"a\U0001F600b"), uR"("a"\d83d"\de00b")");
  EXPECT_EQ(written(u"ab\0c", size_t{4}), u"\"ab\"");
  EXPECT_EQ(written(WString(u"ab\0c", 4)), WString(u"\"ab\0c\"", 6));
}

TEST(StreamText, StringsSurviveWhereverThePiecesEnd) {
  for (size_t length = 0; length < 520; ++length) {
    const WString text = WString(length, u'x') + u"\"\"\U0001F600\\\uFFFF\"";
    TextSource source(written(text) + u",");
    WString read;
    ASSERT_TRUE(from_stream(&source, read));
    ASSERT_EQ(read, text);
    ASSERT_EQ(source.rest(), u",");
  }
}

TEST(StreamText, ReadsIntegers) {
  expect_readings<int32_t>({{u"  -12x", -12, u"x"},
                            {u"\u2003+\u0664\uFF12 ", 42, u" "},
                            {u"4294967297", 1, u""},
                            {u"+ab", {}, u"b"},
                            {u"- 1", {}, u"1"},
                            {u"", {}, u""}});
  expect_readings<uint8_t>({{u"300", 44, u""}, {u"-1", 255, u""}});
  expect_readings<int64_t>({{u"-9223372036854775808", INT64_MIN, u""}});
  expect_readings<bool>({{u" 10", true, u"0"}, {u"0", false, u""}, {u"2", {}, u""}});
}

TEST(StreamText, ReadsDoubles) {
  const WString longest(30, u'0');
  const WString tooLong = longest + u"00";
  expect_readings<double>({{u"1.5e-3,", 0.0015, u","},
                           {u" \t\r\n2.5", 2.5, u""},
                           {u"-.5E1e", -5, u"e"},
                           {u"7..", 7, u"."},
                           {u"1-2", 1, u"-2"},
                           {u"-.", 0, u""},
                           {longest, 0, u""},
                           {tooLong, {}, u"0"},
                           {u"1e+5", {}, u"+5"},
                           {u"1e-", {}, u""},
                           {u"+1", {}, u"+1"},
                           {u"\u20031", {}, u"\u20031"}});
}

TEST(StreamText, ReadsStrings) {
  expect_readings<WString>({{uR"( "ab""c"x)", u"ab\"c", u"x"},
                            {uR"("a"\004Fb")", u"aOb", u""},
                            {uR"("a"\00g1")", {}, u"1\""},
                            {u"\"abc", {}, u""},
                            {u"abc", {}, u"bc"}});

  TextSource unclosed(u"\"abc");
  WString text = u"old";
  EXPECT_FALSE(from_stream(&unclosed, text));
  EXPECT_EQ(text, u"");
}

TEST(StreamText, BufferNeedsRoomForTheTerminator) {
  for (const std::u16string_view text : {uR"("abc")", uR"("ab""")", uR"("ab"\0041")"}) {
    for (size_t size = 1; size <= 4; ++size) {
      TextSource source(text);
      std::u16string buffer(size + 1, u'#');
      EXPECT_EQ(from_stream(&source, buffer.data(), size), size == 4);
      EXPECT_EQ(buffer.find(u'\0'), size == 4 ? 3U : 0U);
      EXPECT_EQ(buffer.back(), u'#');
    }
  }
}

TEST(StreamText, GuidsAreBare) {
  constexpr GUID kGuid = "0ff0ac06-3ccb-4d9b-8a8b-6d1564e7b446"_guid;
  EXPECT_EQ(written(kGuid), u"0ff0ac06-3ccb-4d9b-8a8b-6d1564e7b446");
  expect_readings<GUID>({{u" 0ff0ac06-3ccb-4d9b-8a8b-6d1564e7b446}", kGuid, u"}"},
                         {u"0ff0ac06-3ccb-4d9b-8a8b-6d1564e7b44", {}, u""},
                         {u"zff0ac06-3ccb-4d9b-8a8b-6d1564e7b446", {}, u""}});
}

TEST(StreamText, MarkTestsPeekAndMarkReadersConsume) {
  TextSource source(u"  , ;x");
  EXPECT_TRUE(is_comma(&source));
  EXPECT_EQ(source.rest(), u", ;x");
  EXPECT_TRUE(get_comma(&source));
  EXPECT_FALSE(get_comma(&source));
  EXPECT_EQ(source.rest(), u"x");
}

}  // namespace
}  // namespace vorn::test
