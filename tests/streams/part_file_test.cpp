/*
 * Checks two files that wrap a base file: one shows a window of it, the other passes calls on
 * under another URL. Both get their base from init, which may be called again to replace it. What
 * a wrapper answers to a query depends on what its base offers, so the tests swap in bases that
 * can't seek or that can lock.
 */
#include <gmock/gmock.h>

#include <vorn/errors/file_exception.h>
#include <vorn/scom/instances.h>
#include <vorn/streams/part_file.h>

#include "support/files.h"
#include "support/process_test.h"

namespace vorn::test {
namespace {

class PartFile : public ProcessTest {
 protected:
  const InterfacePtr<ModelFile> base_ = make<ModelFile>("..0123456789..");
  const InterfacePtr<IPartFile> part_ = create_instance<IPartFile>(kPartFileClsid);
};

TEST_F(PartFile, ReadsItsWindowWhateverHappensToTheBase) {
  base_->position = 2;
  part_->init(base_.get(), 10);
  // The window starts where the base stood at init, so moving the base afterwards must not shift
  // the reads of 4, 4 and 2 bytes.
  base_->position = 0;
  const auto file = query<IFileEx>(part_);
  EXPECT_EQ(read_rest(file.get(), 4), "0123456789");
  EXPECT_THROW(write_bytes(file.get(), "x"), FileException);
  EXPECT_THROW(file->setEOF(), FileException);

  part_->init(base_.get());
  EXPECT_EQ(read_rest(file.get()), base_->bytes);
}

TEST_F(PartFile, RefusesSeeksThatLeaveTheWindow) {
  using enum SeekOrigin;
  // Each row gives an offset, an origin and the position expected after a seek from 3 in a window
  // of 10: End with -3 gives 7, while 3 + 8 passes the end and leaves 3.
  const std::tuple<int64_t, SeekOrigin, uint64_t> fromThree[] = {
      {10, Begin, 10}, {11, Begin, 3}, {-1, Begin, 3}, {-3, Current, 0},    {-5, Current, 3},     {8, Current, 3},
      {-3, End, 7},    {1, End, 3},    {-11, End, 3},  {INT64_MIN, End, 3}, {5, SeekOrigin{3}, 3}};
  part_->init(base_.get(), 10);
  const auto file = query<IFileEx>(part_);
  for (const auto& [offset, origin, expected] : fromThree) {
    file->seek(3, Begin);
    EXPECT_EQ(file->seek(offset, origin), expected) << offset;
  }
}

TEST_F(PartFile, NeedsABaseAndSeeksOnlyIfThatCan) {
  const auto file = query<IFile>(part_);
  EXPECT_THROW(read_rest(file.get()), FileException);
  base_->position = 2;
  // The base gives at most 2 bytes a read, so these 3 bytes take two reads.
  part_->init(make<FaultyFile>(base_, Faults{.maxRead = 2, .seekable = false}).get(), 3);
  EXPECT_FALSE(query<IFileEx>(part_));
  EXPECT_EQ(read_rest(file.get()), "012");
}

struct MockLockableFile final : ImplementsOwned<MockLockableFile, ILockableFile> {
  MOCK_METHOD(URL, url, (), (override));
  MOCK_METHOD(size_t, read, (void*, size_t), (override));
  MOCK_METHOD(void, write, (const void*, size_t), (override));
  MOCK_METHOD(void, flush, (), (override));
  MOCK_METHOD(uint64_t, seek, (int64_t, SeekOrigin), (override));
  MOCK_METHOD(uint64_t, setEOF, (), (override));
  MOCK_METHOD(void, lock, (uint64_t, uint64_t), (override));
  MOCK_METHOD(void, unlock, (uint64_t, uint64_t), (override));
  MOCK_METHOD(bool, tryLock, (uint64_t, uint64_t), (override));
};

using NamedFile = ProcessTest;

TEST_F(NamedFile, OffersWhatItsBaseOffersUnderAnotherUrl) {
  // Declared before named, so that it is destroyed after the file that calls it.
  MockLockableFile lockable;
  const auto named = create_instance<INamedFile>(kNamedFileClsid);
  named->init(make<ModelFile>().get(), URL::unparsed(u"alias"));
  EXPECT_EQ(query<IFile>(named)->url().content(), u"alias");
  EXPECT_EQ(compare_with_model(query<IFileEx>(named).get(), 1, 100), "");
  EXPECT_FALSE(query<ILockableFile>(named));

  // gmock returns false by default, so true proves that the call reached this expectation.
  EXPECT_CALL(lockable, tryLock(1, 2)).WillOnce(testing::Return(true));
  named->init(&lockable, {});
  EXPECT_TRUE(query<ILockableFile>(named)->tryLock(1, 2));
}

}  // namespace
}  // namespace vorn::test
