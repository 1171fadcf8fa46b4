/*
 * Checks the byte buffer and the streams and files laid over it. A buffer has a position, a limit,
 * a capacity and a mark; streams and files work on the buffer's own position, so their calls and
 * direct ones affect each other. Errors are checked by the reason they carry: buffer and stream
 * calls raise buffer errors, while a file's writes turn them into file errors.
 */
#include <functional>

#include <gmock/gmock.h>

#include <vorn/buffers/byte_streams.h>
#include <vorn/errors/buffer_exception.h>
#include <vorn/errors/exceptions.h>
#include <vorn/errors/file_exception.h>

#include "support/process_test.h"
#include "support/raised.h"

namespace vorn {
namespace {

using test::reason_raised;
using testing::ElementsAre;

class ByteBufferTest : public test::ProcessTest {
 protected:
  uint8_t bytes[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  const InterfacePtr<IByteBuffer> buffer = create_byte_buffer(bytes, 8, ByteOrder::BigEndian);
};

TEST_F(ByteBufferTest, StoresValuesInItsByteOrder) {
  // The first four bytes go in high byte first. The order value 7 then acts as little-endian, so
  // -2, or 0xFFFE, is stored as FE FF.
  buffer->putInt(0x01020304)->order(ByteOrder{7});
  buffer->putShort(int16_t{-2})->putShort(6, 0x0A0B);
  EXPECT_THAT(bytes, ElementsAre(1, 2, 3, 4, 0xFE, 0xFF, 0x0B, 0x0A));
  // The short put at index 6 did not move the position, so the limit becomes 6 and the int and the
  // short use up all that remains.
  buffer->flip();
  EXPECT_EQ(buffer->getInt(), 0x04030201);
  EXPECT_EQ(buffer->getShort(), -2);
  EXPECT_FALSE(buffer->hasRemaining());
  buffer->order(ByteOrder::BigEndian);
  // An indexed read of a wider value may pass the limit, here 6, as long as it stays within the
  // capacity of 8.
  EXPECT_EQ(buffer->getLong(0), 0x01020304FEFF0B0A);
}

TEST_F(ByteBufferTest, ChecksEveryAccess) {
  using Buffer = IByteBuffer&;
  using enum BufferError;
  buffer->limit(6);
  buffer->position(3);
  // With position 3 and limit 6, get(2) counts from the position and reads byte 5, so get(3) is
  // already outside. getShort(6) counts from the start and is held against the capacity. Three
  // bytes remain, too few for an int either way. A read-only buffer reports ReadOnly even where
  // the index or length is bad too.
  const std::pair<BufferError, std::function<void(Buffer)>> cases[] = {
      {None, [](Buffer b) { EXPECT_EQ(b.get(2), 5); }},
      {None, [](Buffer b) { EXPECT_EQ(b.getShort(6), 0x0607); }},
      {OutOfBounds, [](Buffer b) { b.get(3); }},
      {OutOfBounds, [](Buffer b) { b.get(-1); }},
      {OutOfBounds, [](Buffer b) { b.put(INT32_MAX, 0); }},
      {OutOfBounds, [](Buffer b) { b.getShort(7); }},
      {OutOfBounds, [](Buffer b) { b.putLong(INT32_MAX, 0); }},
      {OutOfBounds, [](Buffer b) { b.position(7); }},
      {OutOfBounds, [](Buffer b) { b.limit(9); }},
      {OutOfBounds, [&](Buffer b) { b.get(bytes, -1); }},
      {IllegalMark, [](Buffer b) { b.reset(); }},
      {Underflow, [](Buffer b) { b.getInt(); }},
      {Underflow, [&](Buffer b) { b.get(bytes, 4); }},
      {Overflow, [](Buffer b) { b.putInt(0); }},
      {Overflow, [](Buffer b) { b.put(allocate_byte_buffer(4, {}).get()); }},
      {ReadOnly, [](Buffer b) { b.asReadOnlyBuffer()->putLong(0); }},
      {ReadOnly, [](Buffer b) { b.asReadOnlyBuffer()->slice()->put(-1, 0); }},
      {ReadOnly, [&](Buffer) { wrap_byte_buffer(bytes, 8, {})->put(bytes, -1); }},
      {OutOfBounds, [&](Buffer) { wrap_byte_buffer(bytes, UINT32_MAX, {}); }},
  };
  for (const auto& row : cases) {
    EXPECT_EQ(reason_raised<BufferException>([&] { row.second(*buffer); }).value_or(None), row.first) << &row - cases;
    // Neither an indexed access nor a failed one moves the position.
    EXPECT_EQ(buffer->position(), 3);
  }
}

TEST_F(ByteBufferTest, KeepsTheMarkAndPositionBelowTheLimit) {
  buffer->position(3);
  buffer->mark();
  buffer->position(5);
  buffer->reset();
  EXPECT_EQ(buffer->position(), 3);
  // A limit below the position pulls the position down with it, and the mark at 3, now past the
  // limit, is dropped.
  buffer->limit(2);
  EXPECT_EQ(buffer->position(), 2);
  EXPECT_EQ(reason_raised<BufferException>([&] { buffer->reset(); }), BufferError::IllegalMark);
  buffer->clear();
  EXPECT_EQ(buffer->remaining(), 8);
}

TEST_F(ByteBufferTest, ViewsShareTheArrayAndOutliveTheirOrigin) {
  auto origin = allocate_byte_buffer(8, ByteOrder::LittleEndian);
  origin->position(3);
  // The slice covers the 5 bytes from position 3 and shares them, so the 9 written through the
  // duplicate is its first byte.
  const auto slice = origin->slice();
  origin->duplicate()->put(uint8_t{9});
  EXPECT_EQ(origin->position(), 3);
  origin = nullptr;
  EXPECT_EQ(slice->capacity(), 5);
  EXPECT_EQ(slice->arrayOffset(), 3);
  // Read high byte first, the same bytes would give 0x09000000.
  EXPECT_EQ(slice->getInt(0), 9);

  buffer->position(2);
  // Copies the slice's 5 remaining bytes to indexes 2 to 6 and moves both positions.
  buffer->put(slice.get());
  EXPECT_THAT(bytes, ElementsAre(0, 1, 9, 0, 0, 0, 0, 7));
  EXPECT_EQ(buffer->position(), 7);
  EXPECT_FALSE(slice->hasRemaining());

  InterfacePtr<IByteBuffer> alias;
  slice->QueryInterface(IByteBuffer::kAliasIid, alias.putVoid());
  EXPECT_EQ(alias, query<IByteBuffer>(slice));
}

TEST_F(ByteBufferTest, StreamsMoveTheBuffer) {
  uint8_t out[10];
  create_byte_output_stream(buffer.get())->write("ab", 2);
  // The stream may read 4 bytes from position 2, so it ends at 6.
  const auto stream = create_byte_input_stream(buffer.get(), 4);
  EXPECT_EQ(stream->read(), 2);
  // Skipping back may go before the stream's start: from 3 to 1, where the b was written.
  EXPECT_EQ(stream->skip(-2), -2);
  EXPECT_EQ(stream->read(out, 4), 4);
  EXPECT_EQ(out[0], 'b');
  EXPECT_EQ(stream->skip(3), 1);
  // At the end a block read gives -1, but a single read gives 0xFF, which a real byte may be as
  // well.
  EXPECT_EQ(stream->read(out, 10), -1);
  EXPECT_EQ(stream->read(), 0xFF);

  // A length past the limit is not cut when the stream is made; the read fails. Without a length
  // the stream ends at the limit.
  const auto tooLong = create_byte_input_stream(buffer.get(), INT32_MAX);
  EXPECT_EQ(reason_raised<BufferException>([&] { tooLong->read(out, 10); }), BufferError::Underflow);
  EXPECT_EQ(create_byte_input_stream(buffer.get())->read(out, 10), 2);
  // No call here sets a mark, so a stream has done so: making or using one replaces the caller's
  // mark.
  buffer->reset();
  EXPECT_EQ(buffer->position(), 6);
}

TEST_F(ByteBufferTest, AStreamReadsNothingOnceItsBufferIsMovedPastItsEnd) {
  uint8_t out[4];
  const auto stream = create_byte_input_stream(buffer.get(), 2);
  buffer->position(5);
  EXPECT_EQ(stream->read(), 0xFF);
  EXPECT_EQ(reason_raised<BufferException>([&] { stream->read(out, 1); }), BufferError::OutOfBounds);
  // The stream ends at 2 and the buffer stands at 5, so what is left is -3. The skip is cut to
  // that and moves back to the end, after which reads report it normally.
  EXPECT_EQ(stream->skip(1), -3);
  EXPECT_EQ(stream->read(out, 1), -1);
}

TEST_F(ByteBufferTest, AFileSeeksWithinTheLimit) {
  const auto file = create_byte_buffer_file_ex(buffer.get());
  EXPECT_EQ(file->seek(2, SeekOrigin::Begin), 2u);
  EXPECT_EQ(file->seek(-10, SeekOrigin::Current), 0u);
  EXPECT_EQ(file->seek(-3, SeekOrigin::End), 5u);
  // Cut to 32 bits, the second offset would be 0 and pass.
  for (const int64_t offset : {int64_t{9}, int64_t{1} << 32}) {
    EXPECT_EQ(reason_raised<BufferException>([&] { file->seek(offset, SeekOrigin::Begin); }), BufferError::OutOfBounds);
  }
  // The failed seeks left the position at 5, which becomes the limit. Two bytes before it, the
  // read gets bytes 3 and 4 however much it asks for.
  file->setEOF();
  file->seek(-2, SeekOrigin::End);
  uint8_t out[8];
  EXPECT_EQ(file->read(out, SIZE_MAX), 2u);
  EXPECT_EQ(out[1], 4);
  EXPECT_EQ(file->read(out, 1), 0u);
}

TEST_F(ByteBufferTest, AFileRaisesFileErrors) {
  const auto file = create_byte_buffer_file(buffer.get());
  const auto readOnly = create_byte_buffer_file_ex(buffer->asReadOnlyBuffer().get());
  EXPECT_FALSE(query<IFileEx>(file));
  EXPECT_EQ(reason_raised<FileException>([&] { file->write("123456789", 9); }), FileError::DeviceFull);
  EXPECT_EQ(reason_raised<FileException>([&] { readOnly->write("1", 1); }), FileError::Access);
  // Flushing a read-only file fails too, even with nothing written.
  EXPECT_EQ(reason_raised<FileException>([&] { readOnly->flush(); }), FileError::Access);
  EXPECT_EQ(reason_raised<FileException>([&] { readOnly->setEOF(); }), FileError::Access);
  EXPECT_THROW(create_byte_buffer_file(nullptr), IllegalArgumentException);
}

}  // namespace
}  // namespace vorn
