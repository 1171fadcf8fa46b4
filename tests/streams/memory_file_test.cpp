/*
 * Checks the in-memory file against a plain model, by the memory it reports, and after refused
 * allocations.
 */
#include <gtest/gtest.h>

#include <vorn/scom/instances.h>
#include <vorn/streams/memory_file.h>

#include "support/allocation_watch.h"
#include "support/files.h"
#include "support/process_test.h"

namespace vorn::test {
namespace {

using MemoryFile = ProcessTest;

// The division drops what memorySize() counts beyond whole blocks, such as the 136 bytes of a
// fresh instance.
uint64_t block_count(const InterfacePtr<IFileEx>& file) { return query<IMemoryFile>(file)->memorySize() / 8192; }

// The later rounds get blocks that the earlier ones have dirtied.
TEST_F(MemoryFile, BehavesAsTheModel) {
  for (uint32_t seed = 1; seed <= 3; ++seed) EXPECT_EQ(compare_with_model(create_memory_file().get(), seed), "");
}

TEST_F(MemoryFile, KeepsOneBlockInHandAndNeverGivesOneBack) {
  EXPECT_EQ(create_instance<IMemoryFile>(kMemoryFileClsid)->memorySize(), 136U);
  EXPECT_EQ(block_count(create_memory_file(8192)), 2U);

  const auto file = create_memory_file(20000);
  // The size given at creation only reserves room: 20000 / 8192 + 1 makes 3 blocks, yet the end is
  // at 0, and cutting there must keep all three.
  EXPECT_EQ(file->seek(0, SeekOrigin::End), 0U);
  EXPECT_EQ(file->setEOF(), 0U);
  EXPECT_EQ(block_count(file), 3U);
}

TEST_F(MemoryFile, IgnoresAnUnknownOriginAndKeepsItsUrl) {
  const auto file = query<IMemoryFile>(create_memory_file());
  file->seek(2, SeekOrigin::Begin);
  EXPECT_EQ(file->seek(7, SeekOrigin{3}), 2U);
  file->setURL(URL::unparsed(u"name"));
  EXPECT_EQ(file->url().content(), u"name");
}

TEST_F(MemoryFile, FailsAsOutOfMemoryAndStaysAsItWas) {
  const auto file = create_memory_file();
  write_bytes(file.get(), "abc");
  const std::string bytes = random_bytes(30000);
  {
    // Counted from zero, 2 refuses the third allocation, so the write fails partway and position 3
    // must survive.
    const AllocationWatch watch(2);
    EXPECT_THROW(write_bytes(file.get(), bytes), std::bad_alloc);
  }
  EXPECT_EQ(file->seek(0, SeekOrigin::Current), 3U);

  // Two offsets of INT64_MAX add up to 2^64 - 2, from where five bytes would wrap to 3.
  file->seek(INT64_MAX, SeekOrigin::Begin);
  file->seek(INT64_MAX, SeekOrigin::Current);
  EXPECT_THROW(write_bytes(file.get(), "wraps"), std::bad_alloc);
  file->seek(0, SeekOrigin::Begin);
  EXPECT_EQ(read_rest(file.get()), "abc");
}

}  // namespace
}  // namespace vorn::test
