/*
 * Checks buffered reading and writing of UTF-16 text, and the stream classes over string buffers,
 * against in-memory sources and sinks. The reader tests go through helpers that reopen one shared
 * reader on a new text and drain it by line or by unit until eof(). The writer tests look at the
 * sink before and after close() to see when text is passed on.
 */
#include <optional>
#include <vector>

#include <gmock/gmock.h>

#include <vorn/buffers/string_buffers.h>
#include <vorn/errors/io_exception.h>
#include <vorn/streams/buffered_reader.h>
#include <vorn/streams/buffered_writer.h>
#include <vorn/streams/input_stream.h>
#include <vorn/streams/output_stream.h>

#include "support/process_test.h"
#include "support/raised.h"
#include "support/text_streams.h"

namespace vorn::test {
namespace {

using testing::ElementsAre;

class BufferedReader : public ProcessTest {
 protected:
  IBufferedReader* open(std::u16string_view text, const char16_t* delimiter = nullptr) {
    // Closing comes first because emplace() destroys the source that the reader was last given.
    reader_->close();
    reader_->init(&source_.emplace(text), delimiter);
    return reader_.get();
  }

  std::vector<WString> lines(std::u16string_view text, const char16_t* delimiter = nullptr) {
    std::vector<WString> result;
    for (open(text, delimiter); !reader_->eof();) result.push_back(reader_->readLine());
    return result;
  }

  WString units(std::u16string_view text, const char16_t* delimiter = nullptr) {
    WString result;
    for (open(text, delimiter); !reader_->eof();) result += reader_->read();
    return result;
  }

  std::optional<TextSource> source_;
  const InterfacePtr<IBufferedReader> reader_ = create_buffered_reader();
};

TEST_F(BufferedReader, KnowsTheStandardLineEndsAndKeepsThem) {
  // A \r\n counts as one line end, but the \r\r\n after c is two: \r, then \r\n.
  constexpr const char16_t* kText = u"a\r\nb\n\nc\r\r\nd";
  EXPECT_THAT(lines(kText), ElementsAre(u"a", u"b", u"", u"c", u"", u"d"));
  EXPECT_EQ(units(kText, u""), kText);

  // The skip stops between \r and \n, so the \n left over ends a line of its own.
  EXPECT_EQ(open(u"a\r\nb")->skip(2), 2U);
  EXPECT_EQ(reader_->readLine(), u"");
  const auto line = create_std_string_buffer(u">");
  // The line is appended to what the buffer holds, and the result counts only the added unit.
  EXPECT_EQ(reader_->readLine(line.get()), 1U);
  EXPECT_EQ(line->str(), u">b");
}

TEST_F(BufferedReader, TurnsItsDelimiterIntoLineFeeds) {
  EXPECT_EQ(units(u"a||b|c|", u"||"), u"a\nb|c|");
  EXPECT_THAT(lines(u"a||b\nc|", u"||"), ElementsAre(u"a", u"b\nc"));
  EXPECT_THAT(lines(u"a;;b", u";"), ElementsAre(u"a", u"", u"b"));
  // Both results fit a search that resumes at the unit that broke a match. In aaab the try from
  // index 0 breaks at index 2, past the aab that starts at index 1. In aab the try for ab breaks
  // at index 1, just where the real match starts.
  EXPECT_EQ(units(u"aaab", u"aab"), u"aaab");
  EXPECT_EQ(units(u"aab", u"ab"), u"a\n");
}

TEST_F(BufferedReader, DecidesLineEndsAcrossBlocks) {
  for (const size_t boundary : {8192, 16384}) {
    for (size_t length = boundary - 4; length <= boundary; ++length) {
      const WString head = u"\r" + WString(length - 1, u'x');
      // At length 8191 the \r is the last unit of the first block and the \n the first of the
      // second. Taking them for two line ends would give 4 lines. The leading \r of head accounts
      // for the first of the 3.
      EXPECT_EQ(lines(head + u"\r\ny").size(), 3U);
      EXPECT_TRUE(units(head + u"\r") == head + u"\r");
      EXPECT_TRUE(units(head + u"abc", u"abc") == head + u"\n");
      EXPECT_TRUE(units(head + u"abx", u"abc") == head + u"abx");
      // The text ends inside a possible delimiter, and the units held back for it must still be
      // delivered.
      EXPECT_TRUE(units(head + u"ab", u"abc") == head + u"ab");
    }
  }
}

TEST_F(BufferedReader, IsNotAtItsEndWhileItHoldsUnitsBack) {
  // The first delimiter shortens the first block, so the second is read with it and its last unit is held back.
  const WString text = u"||" + WString(2 * 8192 - 3, u'x') + u"|";
  // If eof() ignored the held unit, the loop in units() would stop one short and the last unit
  // would be x.
  EXPECT_EQ(units(text, u"||").back(), u'|');
}

TEST_F(BufferedReader, StopsBeforeTheStopUnitWhateverTheCount) {
  const auto out = create_string_buffer();
  open(WString(20000, u'x') + u";yz;");
  EXPECT_EQ(reader_->read(u';', out.get(), IReader::kAll), 20000U);
  // The stop unit is not consumed, so the same call again yields 0 until read() takes it.
  EXPECT_EQ(reader_->read(u';', out.get(), IReader::kAll), 0U);
  EXPECT_EQ(reader_->read(), u';');
  char16_t buffer[100];
  EXPECT_EQ(reader_->read(u';', buffer, std::size(buffer)), 2U);
  EXPECT_EQ(reader_->read(out.get(), IReader::kAll), 1U);
  EXPECT_EQ(reader_->peek(), IReader::kEnd);
  EXPECT_THROW(reader_->init(nullptr, nullptr), IOException);
}

class BufferedWriter : public ProcessTest {
 protected:
  // Declared before the writer and so destroyed after it, since the writer is given a pointer to
  // it.
  TextSink sink_;
  InterfacePtr<IBufferedWriter> writer_ = create_buffered_writer();
};

TEST_F(BufferedWriter, ReplacesLineFeedsInEveryForm) {
  for (const auto& [lineEnd, expected] : {std::pair(u"\r\n", u"a\r\n\r\nb\r\nc\r\n\r\n"), {u"", u"a\n\nb\nc\n"}}) {
    sink_.text.clear();
    writer_->init(&sink_, lineEnd);
    writer_->write(u"a\n\nb", IWriter::kAll);
    writer_->write(u'\n');
    // Offset 1 and count 2 pick c and the line feed out of the four units.
    writer_->write(create_std_string_buffer(u"-c\n-").get(), 1, 2);
    writer_->writeLineEnd();
    EXPECT_EQ(sink_.text, u"");
    writer_->close();
    EXPECT_EQ(sink_.text, expected);
  }
  EXPECT_EQ(sink_.flushes, 0);
}

TEST_F(BufferedWriter, PassesOnOnlyFullBuffers) {
  writer_->init(&sink_, nullptr);
  for (int i = 0; i < 65536; ++i) writer_->write(u'x');
  EXPECT_EQ(sink_.text.size(), 0U);
  // The buffer holds 65536 units and is passed on only when one more needs room. Releasing the
  // writer without close() drops the y.
  writer_->write(u'y');
  writer_.reset();
  EXPECT_EQ(sink_.text.size(), 65536U);
}

TEST_F(BufferedWriter, NeedsATargetAndASource) {
  writer_->flush();
  EXPECT_EQ(reason_raised<IOException>([&] { writer_->write(u'x'); }), IOError::NoTarget);
  writer_->init(&sink_, nullptr);
  EXPECT_EQ(reason_raised<IOException>([&] { writer_->write(static_cast<const char16_t*>(nullptr), 0); }),
            IOError::NoSource);
}

using StringStreams = ProcessTest;

TEST_F(StringStreams, OutputAppendsTextsBare) {
  StringOutputStream out;
  EXPECT_EQ(out.buffer(), nullptr);
  out.open(u"ab");
  const auto bar = [](BaseOutputStream& stream) -> BaseOutputStream& { return stream << u'|'; };
  // The numbers come out as 1, -5 and 5e-1 with nothing between them, hence d1-55e-1 in the
  // result. The int8_t is written as a number, not as a character.
  out << u"c\"" << WString(u"d") << true << int8_t{-5} << 0.5F << bar << create_std_string_buffer(u"e").get();

  StringOutputStream moved = std::move(out);
  EXPECT_EQ(moved.close()->str(), u"abc\"d1-55e-1|e");
  EXPECT_EQ(moved.writer(), nullptr);
  EXPECT_EQ(moved.close(), nullptr);
}

TEST_F(StringStreams, InputCopiesShareTheirPosition) {
  StringInputStream in;
  EXPECT_THROW(in.open(static_cast<IStringBuffer*>(nullptr)), IOException);
  in.open(u"");
  EXPECT_TRUE(in.eof());
  in.open(u"ab");
  // The temporary copy takes the a, and the original goes on at b.
  EXPECT_EQ(StringInputStream(in).read(), u'a');
  EXPECT_EQ(in.read(), u'b');
  in.close();
  EXPECT_EQ(in.buffer(), nullptr);
}

TEST(FormattedOutputStream, PrintsAndFlushesAtItsEnd) {
  TextSink sink;
  // The temporary stream is destroyed at the end of this statement, so its flush has been counted
  // when the sink is checked.
  EXPECT_EQ(FormattedOutputStream(&sink).printf(u"%s=%03d", u"n", 7), 5);
  EXPECT_EQ(sink.text, u"n=007");
  EXPECT_EQ(sink.flushes, 1);
}

}  // namespace
}  // namespace vorn::test
