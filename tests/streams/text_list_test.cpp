/*
 * Checks the text form of list streams in both directions. Writing goes through a callback that
 * fills a ListOutStream and yields the text; reading hands a ListInStream to a callback and yields
 * the text left over, which shows exactly how far a call consumed.
 */
#include <gtest/gtest.h>

#include <vorn/errors/exceptions.h>
#include <vorn/text/stream_text.h>

#include "support/list_storage.h"
#include "support/printers.h"

namespace vorn::test {
namespace {

/// Reads as "<" and writes as "<>".
struct Token final : ListStreamObject {
  void writeText(IWriter* out) override { out->write(u"<>"); }
  bool readText(IReader* in) override { return in->read() == u'<'; }
  // The text streams must use the text pair of methods, so a call to the list pair fails the test.
  void writeList(IListOutStream*) override { FAIL(); }
  void readList(IListInStream*) override { FAIL(); }
};

/// Each character of `calls` is a call: a bracket, a digit to put, or 'o' for an object.
WString written(std::string_view calls) {
  return write_text([calls](ListOutStream& out) {
    Token token;
    for (const char call : calls) {
      if (call == '{') out.putBeginOfList();
      if (call == '}') out.putEndOfList();
      if (call == 'o') out.putObject(&token);
      if (call >= '0' && call <= '9') out.put(call - '0');
    }
  });
}

TEST(TextList, BreaksLinesAroundNestedLists) {
  EXPECT_EQ(written("{}"), u"{}");
  EXPECT_EQ(written("{{}}"), u"{\n{}\n}");
  EXPECT_EQ(written("{{}{}}"), u"{\n{},\n{}\n}");
  EXPECT_EQ(written("{12{7{}}3}"), u"{1,2,\n{7,\n{}\n},3}");
  EXPECT_EQ(written("1{}"), u"1,\n{}");
  // Unlike after a number, a list that follows an object stays on the same line.
  EXPECT_EQ(written("o{{}o}"), u"<>,{\n{},<>}");
}

TEST(TextList, WritesBytesAsBase64AndUnitsAsNumbers) {
  const WString text = write_text([](ListOutStream& out) {
    out.put(u'A');
    out.put(CString("\x01\x02\x03"));
    out.put(CString());
    // 51 bytes make 68 characters of Base64: a line of 64, CR LF, then 4. The empty string before
    // it leaves nothing between its commas.
    out.put(CString(51, '\0'));
  });
  EXPECT_EQ(text, u"65,AQID,," + WString(64, u'A') + u"\r\nAAAA");
}

TEST(TextList, OnlyFlushAndCloseFlushTheWriter) {
  TextSink sink;
  // The temporary stream is gone by the next line, so its destructor must not have flushed.
  ListOutStream(&sink).put(1);
  EXPECT_EQ(sink.flushes, 0);
  ListOutStream out(&sink);
  out.flush();
  out.close();
  EXPECT_EQ(sink.flushes, 2);
}

TEST(TextList, AcceptsWhiteSpaceButNoStrayMarks) {
  const auto readPair = [](ListInStream& in) {
    in.getBeginOfList();
    EXPECT_EQ(in.next<int32_t>(), 1);
    EXPECT_EQ(in.next<int32_t>(), 2);
    in.getEndOfList();
  };
  EXPECT_EQ(read_text(u"\r\n{ 1 , 2 } x", readPair), u" x");
  for (const char16_t* text : {u"{1 2}", u"{1,2,}", u"{1,}", u"{,1,2}", u"{1,2", u"1,2}", u"{1,2.0}", u""}) {
    EXPECT_THROW(read_text(text, readPair), ListStreamException);
  }
}

TEST(TextList, GetCommaConsumesIt) {
  EXPECT_EQ(read_text(u",x", [](ListInStream& in) { EXPECT_TRUE(in.getComma()); }), u"x");
  EXPECT_EQ(read_text(u" }", [](ListInStream& in) { EXPECT_FALSE(in.getComma()); }), u"}");
}

TEST(TextList, FailsWithAnObjectOrDamagedBase64) {
  Token token;
  TextSource source(u"<,<,>");
  ListInStream in(&source);
  in.getObject(&token);
  in.getObject(&token);
  // Token reads just one unit, so the stream has to take the commas itself; here the unit is '>',
  // readText returns false and getObject throws.
  EXPECT_THROW(in.getObject(&token), ListStreamException);
  EXPECT_THROW(read_text(u"AQI,", [](ListInStream& list) { list.next<CString>(); }), ListStreamException);
}

TEST(TextList, SkipsAndSavesTheRestOfAList) {
  // Brackets inside quotes close nothing, U+FFFF is ordinary text, and saving isn't an exact copy:
  // { } becomes {} while the blanks around b c stay.
  const struct {
    const char16_t *content, *saved, *rest;
  } cases[] = {
      {u"}", u"", u"}"},
      {u"1,{2,{3}},x}y", u"1,{2,{3}},x", u"}y"},
      {uR"("a,}""b"\007d",,2})", uR"("a,}""b"\007d",,2)", u"}"},
      {u" \"a\" ,\n{\n{ }\n} , b c }", u" \"a\",\n{\n{}}, b c ", u"}"},
      {u"\"\uFFFF}\",\uFFFF}", u"\"\uFFFF}\",\uFFFF", u"}"},
      {u"\"a\"\\0", u"\"a\"\\0", u""},
  };
  for (const auto& [content, expected, rest] : cases) {
    // Starting with a mark shows that the saved text is appended, not assigned.
    WString saved = u">";
    EXPECT_EQ(read_text(content, [&](ListInStream& in) { in.skipAndSaveListContent(saved); }), rest);
    EXPECT_EQ(saved, WString(u">") + expected);
    EXPECT_EQ(read_text(content, [](ListInStream& in) { in.skipListContent(); }), rest);
  }
}

TEST(TextList, DeepNestingNeedsNoStack) {
  const WString opened(1'000'000, u'{');
  const auto skip = [](ListInStream& in) { in.skipListContent(); };
  EXPECT_THROW(read_text(opened, skip), ListStreamException);
  // The one bracket beyond the million closes the surrounding list, so it ends the skip and is
  // left unread.
  EXPECT_EQ(read_text(opened + WString(1'000'001, u'}'), skip), u"}");
}

}  // namespace
}  // namespace vorn::test
