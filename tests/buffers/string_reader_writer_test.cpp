/*
 * Covers the reader and the writer that work on string buffers, from open() to close(). The reader
 * takes its units from a buffer given to it, while the writer collects text and gives its buffer
 * away on closing. Both raise an IOException when used without a source or target.
 */
#include <vorn/buffers/string_buffers.h>
#include <vorn/buffers/string_reader.h>
#include <vorn/buffers/string_writer.h>
#include <vorn/errors/io_exception.h>

#include "support/process_test.h"
#include "support/raised.h"

namespace vorn {
namespace {

using test::reason_raised;
using StringReaderTest = test::ProcessTest;
using StringWriterTest = test::ProcessTest;

TEST_F(StringReaderTest, ReadsEachBufferFromItsStart) {
  const auto buffer = create_std_string_buffer(u"ab;cd");
  const auto reader = create_string_buffer_reader();
  EXPECT_TRUE(query<IReader>(reader));
  reader->open(buffer.get());
  EXPECT_EQ(reader->buffer(), buffer.get());

  char16_t units[8];
  // The delimiter stays unread, so the next read() returns it. Asking for 8 units yields the 2
  // available.
  EXPECT_EQ(WString(units, reader->read(u';', units, 8)), u"ab");
  EXPECT_EQ(reader->read(), u';');
  EXPECT_EQ(WString(units, reader->read(units, 8)), u"cd");
  EXPECT_EQ(reader->read(), IReader::kEnd);
  // Opening the same buffer again goes back to its start, although the reader had reached the end.
  reader->open(buffer.get());
  EXPECT_EQ(reader->peek(), u'a');
}

TEST_F(StringReaderTest, NeedsASource) {
  const auto reader = create_string_buffer_reader();
  EXPECT_EQ(reason_raised<IOException>([&] { reader->open(nullptr); }), IOError::NoSource);
  // An empty buffer has no first position to open at, so the reason differs from that of a missing
  // buffer.
  EXPECT_EQ(reason_raised<IOException>([&] { reader->open(create_string_buffer().get()); }), IOError::OutOfBounds);
  reader->open(create_std_string_buffer(u"a").get());
  reader->close();
  // After close() eof() still answers, with true, while peek() and buffer() raise.
  EXPECT_TRUE(reader->eof());
  EXPECT_EQ(reason_raised<IOException>([&] { reader->peek(); }), IOError::NoSource);
  EXPECT_EQ(reason_raised<IOException>([&] { reader->buffer(); }), IOError::NoSource);
}

TEST_F(StringWriterTest, HandsItsBufferOverOnce) {
  const auto source = create_std_string_buffer(u"xyz");
  const auto writer = create_string_buffer_writer();
  // Without a given buffer the writer makes its own, which close() returns.
  writer->open(nullptr);
  writer->write(u"abc", 2);
  writer->write(u'-');
  writer->write(source.get(), 1, IWriter::kAll);
  // Position 3 is the length of the source. The failed call adds nothing, as the text below shows.
  EXPECT_EQ(reason_raised<IOException>([&] { writer->write(source.get(), 3, 1); }), IOError::OutOfBounds);

  EXPECT_EQ(writer->close()->str(), u"ab-yz");
  // The buffer has been handed over, so a second close() returns an empty pointer and does not
  // raise.
  EXPECT_FALSE(writer->close());
  EXPECT_EQ(reason_raised<IOException>([&] { writer->write(u'a'); }), IOError::NoTarget);
  EXPECT_EQ(reason_raised<IOException>([&] { writer->flush(); }), IOError::NoTarget);
}

}  // namespace
}  // namespace vorn
