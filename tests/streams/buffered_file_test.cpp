/*
 * Checks a buffering layer placed over an in-memory ModelFile that starts as ten digits. A
 * FaultyFile between them counts calls and can shorten reads, raise at a chosen call or refuse to
 * seek. The tests thus see both what the caller gets and when the inner file is really touched.
 */
#include <gtest/gtest.h>

#include <vorn/errors/exceptions.h>
#include <vorn/errors/file_exception.h>
#include <vorn/scom/instances.h>
#include <vorn/streams/buffered_file.h>

#include "support/files.h"
#include "support/process_test.h"

namespace vorn::test {
namespace {

class BufferedFile : public ProcessTest {
 protected:
  InterfacePtr<IFileEx> open(Faults faults = {}, size_t capacity = 8192) {
    inner_ = make<FaultyFile>(model_, faults);
    return create_buffered_file(inner_.get(), capacity);
  }

  static std::string read(IFile* file, size_t count) {
    std::string bytes(count, '\0');
    bytes.resize(file->read(bytes.data(), count));
    return bytes;
  }

  const InterfacePtr<ModelFile> model_ = make<ModelFile>("0123456789");
  InterfacePtr<FaultyFile> inner_;
};

TEST_F(BufferedFile, BehavesAsTheModel) {
  for (const uint32_t capacity : {7, 1000, 8192}) {
    // The three passes share one model, so each empties it first. At 8192 a refill can come back
    // short, since one inner read gives at most 3000 bytes.
    model_->bytes.clear();
    model_->position = 0;
    EXPECT_EQ(compare_with_model(open({.maxRead = 3000}, capacity).get(), capacity), "");
  }
}

TEST_F(BufferedFile, SeeksWithinWhatItHasRead) {
  const auto file = open();
  read(file.get(), 5);
  EXPECT_EQ(file->seek(-2, SeekOrigin::Current), 3U);
  EXPECT_EQ(file->seek(5, SeekOrigin{3}), 0U);
  // Reading 5 bytes made the buffer take all 10, and neither seek has moved the inner file since.
  EXPECT_EQ(model_->position, 10U);
  EXPECT_EQ(file->seek(-5, SeekOrigin::Current), 0U);
  EXPECT_EQ(read(file.get(), 2), "01");
}

TEST_F(BufferedFile, WritesAtTheLastReleaseWithoutFlushing) {
  auto file = open();
  write_bytes(file.get(), "ab");
  EXPECT_EQ(inner_->calls(), 0U);
  file.reset();
  EXPECT_EQ(model_->bytes, "ab23456789");
  EXPECT_EQ(model_->flushes, 0);
}

TEST_F(BufferedFile, OnlyTheCallerRetriesAFailedWrite) {
  for (const bool retry : {false, true}) {
    auto file = open({.failAt = 0});
    write_bytes(file.get(), "ab");
    EXPECT_THROW(file->flush(), FileException);
    // Only call 0 fails, so a second flush() writes the bytes that were kept. Without it the
    // release drops them and does not try again.
    if (retry) file->flush();
    file.reset();
    EXPECT_EQ(model_->bytes, retry ? "ab23456789" : "0123456789");
  }
}

TEST_F(BufferedFile, FailedRefillDoesNotRepeatOldBytes) {
  const auto file = open({.failAt = 1}, 4);
  EXPECT_EQ(read(file.get(), 4), "0123");
  EXPECT_THROW(read(file.get(), 1), FileException);
  EXPECT_EQ(read(file.get(), 9), "456789");
}

TEST_F(BufferedFile, RefusesToSeekAPlainFile) {
  const auto file = open({.seekable = false});
  // The buffer took all 10 bytes, so the inner file stands at 10 and the caller at 3. Writing now
  // would need a seek back. Once the other 7 are read both positions agree, and the write can
  // append.
  read(file.get(), 3);
  EXPECT_THROW(file->seek(0, SeekOrigin::Begin), FileException);
  EXPECT_THROW(file->setEOF(), FileException);
  EXPECT_THROW(write_bytes(file.get(), "x"), FileException);
  EXPECT_EQ(read_rest(file.get()), "3456789");
  write_bytes(file.get(), "x");
  file->flush();
  EXPECT_EQ(model_->bytes, "0123456789x");
}

TEST_F(BufferedFile, IsNeverStackedAndChecksItsArguments) {
  const auto file = create_instance<IFileEx>(kBufferedFileClsid);
  EXPECT_THROW(write_bytes(file.get(), "x"), FileException);
  query<IBufferedFile>(file)->init(model_.get(), 4);
  EXPECT_EQ(create_buffered_file(file.get(), 100), file);
  EXPECT_THROW(create_buffered_file(file.get(), 0), IllegalArgumentException);
  EXPECT_THROW(create_buffered_file_ro(nullptr, 1), IllegalArgumentException);
}

TEST_F(BufferedFile, ReadOnlyFormOnlyReads) {
  const auto file = create_buffered_file_ro(model_.get(), 4);
  EXPECT_EQ(read_rest(file.get(), 3), "0123456789");
  EXPECT_THROW(write_bytes(file.get(), "x"), UnsupportedOperationException);
  EXPECT_THROW(file->flush(), UnsupportedOperationException);
  EXPECT_FALSE(query<IFileEx>(file));
}

}  // namespace
}  // namespace vorn::test
