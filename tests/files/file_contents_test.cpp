#include <vorn/base/io/file_system.h>
#include <vorn/errors/file_exception.h>
#include <vorn/files/content_filler.h>
#include <vorn/files/file_contents.h>
#include <vorn/files/global_memory.h>
#include <vorn/files/shared_memory.h>
#include <vorn/files/temp_file.h>
#include <vorn/scom/instances.h>

#include "support/files.h"
#include "support/own_temp_folder.h"
#include "support/raised.h"

namespace vorn::test {
namespace {

using namespace std::string_literals;
using FileContents = TempFolderTest;

InterfacePtr<IFileEx> trickling(std::string_view bytes, size_t maxRead = 7, bool seekable = true) {
  return make<FaultyFile>(make<ModelFile>(bytes), Faults{.maxRead = maxRead, .seekable = seekable});
}

std::string take_bytes(HGLOBAL block) {
  std::string bytes(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
  EXPECT_FALSE(GlobalUnlock(block));
  GlobalFree(block);
  return bytes;
}

TEST_F(FileContents, CopyingStopsAtTheCountOrTheEnd) {
  const std::string bytes = random_bytes(40000);
  for (const uint64_t count : {uint64_t{0}, uint64_t{16385}, uint64_t{50000}, kToEndOfFile}) {
    const auto copy = make<ModelFile>();
    EXPECT_EQ(copy_file(copy.get(), trickling(bytes, 20000).get(), count), std::min<uint64_t>(count, bytes.size()));
    EXPECT_TRUE(copy->bytes == bytes.substr(0, count));
  }
  EXPECT_EQ(copy_file(dev_null().get(), trickling(bytes).get()), bytes.size());
  EXPECT_EQ(read_rest(dev_null().get()), "");
}

TEST_F(FileContents, ComparisonsIgnoreHowTheBytesArrive) {
  const std::string step(16384, 'x');
  const std::tuple<std::string, std::string, int> cases[] = {
      {"", "", 0},     {"abc", "abd", -1},    {"abc", "abcd", -1},          {"\x80", "az", 1},
      {step, step, 0}, {step + "a", step, 1}, {step + "a", step + "b", -1},
  };
  for (const auto& [a, b, order] : cases) {
    EXPECT_EQ(compare_files_ex(trickling(a).get(), trickling(b, 5000).get()), order);
    EXPECT_EQ(compare_files(trickling(a).get(), trickling(b, 5000).get()), order == 0);

    const auto left = trickling(a);
    const auto right = trickling(b, 5000);
    left->seek(1, SeekOrigin::Begin);
    EXPECT_EQ(compare_exfiles(left.get(), right.get()), order == 0);
    EXPECT_EQ(compare_exfiles_ex(left.get(), right.get()), order);
    EXPECT_EQ(left->seek(0, SeekOrigin::Current) + right->seek(0, SeekOrigin::Current), 0);
  }
  EXPECT_TRUE(compare_exfiles(nullptr, nullptr));
  EXPECT_EQ(compare_exfiles_ex(nullptr, trickling("").get()), -1);
  EXPECT_EQ(compare_files_ex(trickling("").get(), nullptr), 1);
}

TEST_F(FileContents, TravelThroughGlobalMemory) {
  const std::string bytes = random_bytes(100000);
  for (const bool seekable : {true, false}) {
    const auto file = trickling(bytes, 999, seekable);
    file->seek(10, SeekOrigin::Begin);
    EXPECT_TRUE(take_bytes(file_to_hglobal(file.get())) == bytes.substr(seekable ? 0 : 10));
  }

  const HGLOBAL block = file_to_hglobal(trickling(bytes, 999).get());
  const auto copy = hglobal_to_file(block);
  GlobalFree(block);
  EXPECT_FALSE(copy->url().empty());
  EXPECT_TRUE(read_rest(copy.get()) == bytes);

  EXPECT_EQ(hglobal_to_file(nullptr), nullptr);
  EXPECT_EQ(take_bytes(string_to_hglobal(u"я")), "\x4F\x04\0\0"s);
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, SIZE_MAX), nullptr);
}

TEST_F(FileContents, FillingKeepsSizeAndPositionAndIsCounted) {
  using Info = FileContentFillerLastOperationInfo;
  const auto filler = create_instance<IFileContentFiller>(kFileContentFillerClsid);
  const std::tuple<int64_t, int64_t, std::string, uint64_t> cases[] = {
      {1, 3, "a\0\0d"s, 2}, {2, 100, "ab\0\0"s, 2}, {1, -1, "a\0\0\0"s, 3}, {3, 2, "abcd", 0},
      {-1, 2, "abcd", 0},   {0, 0, "abcd", 0},      {4, -1, "abcd", 0},
  };
  default_file_content_filler_last_operation_info_reset();
  for (const auto& [from, to, expected, filled] : cases) {
    const auto file = make<ModelFile>("abcd");
    file->position = 2;
    filler->fill(file.get(), from, to);
    EXPECT_EQ(file->bytes, expected);
    EXPECT_EQ(file->position, 2);
    const Info info = default_file_content_filler_last_operation_info();
    EXPECT_EQ(info.stage, filled ? Info::kCompleted : Info::kStarted);
    EXPECT_EQ(info.lastSize, filled);
  }
  EXPECT_EQ(default_file_content_filler_last_operation_info().operations, std::size(cases));
  EXPECT_EQ(default_file_content_filler_last_operation_info().totalSize, 7);

  const auto file = make<ModelFile>(std::string(20000, 'x'));
  EXPECT_THROW(filler->fillAll(make<FaultyFile>(file, Faults{.failAt = 4}).get()), FileException);
  EXPECT_EQ(file->position, 0);
  EXPECT_EQ(default_file_content_filler_last_operation_info().stage, Info::kWriting);
}

TEST_F(FileContents, FillingAURLLeavesAMissingFileMissing) {
  const auto filler = create_instance<IFileContentFiller>(kFileContentFillerClsid);
  const URL url = create_temp_file_name();
  write_bytes(file_system().openURL(url, kOpenWrite).get(), std::string(20000, 'x'));
  filler->fillURL(url);
  EXPECT_TRUE(read_rest(file_system().openURL(url, kOpenRead).get()) == std::string(20000, '\0'));

  file_system().remove(url);
  filler->fillURL(url);
  EXPECT_FALSE(file_system().exists(url));
}

TEST_F(FileContents, SharedMemoryIsReadByIndependentFiles) {
  auto memory = create_instance<ISharedMemory>(kSharedMemoryClsid);
  memory->setDataFromFile(trickling("0123456789", 3).get());
  const auto first = memory->connect(URL(u"file", u"/shown"));
  const auto second = memory->connect({});
  EXPECT_EQ(first->seek(-3, SeekOrigin::End), 7);
  EXPECT_EQ(read_rest(first.get()), "789");

  memory->setData("ab", 2);
  memory.reset();
  EXPECT_EQ(read_rest(first.get()), "");
  EXPECT_EQ(read_rest(second.get()), "ab");
  EXPECT_EQ(first->url().fullPathName(), u"/shown");
  EXPECT_EQ(reason_raised<FileException>([&] { write_bytes(first.get(), "x"); }), FileError::Failure);
}

}  // namespace
}  // namespace vorn::test
