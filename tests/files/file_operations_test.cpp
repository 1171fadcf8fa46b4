/*
 * Runs the whole-file helpers (find, size, date, create, read, remove, move, buffer, format) on
 * real files in a scratch folder and compares their answers with what is on disk. Faults come from
 * wrappers around an in-memory file that shorten or fail its reads, and waiting is observed
 * through a clock that records sleeps. One test needs a second thread, which keeps exchanging a
 * folder and a link while the main thread removes by name. Handles that tests keep in locals
 * matter: a file stays in use until its pointer is dropped.
 */
#include <atomic>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <stdio.h>

#include <vorn/base/io/file_system.h>
#include <vorn/calendar/date.h>
#include <vorn/errors/exceptions.h>
#include <vorn/files/file_operations.h>
#include <vorn/files/file_types.h>

#include "support/clocks.h"
#include "support/disk_test.h"
#include "support/files.h"

namespace vorn {
namespace {

using test::Faults;
using test::FaultyFile;
using test::ModelFile;
using FileOperations = test::DiskTest;

TEST_F(FileOperations, AnswerForFilesAndForTheirAbsence) {
  scratch.write("a", "123");
  scratch.write("b", "12345");
  scratch.write("sub/c", "1");
  const URL missing = scratch.url("missing");
  halvo::Vector<URL> urls{missing};
  find_files_by_mask(scratch.url(), u"*", urls);
  find_files_by_mask(missing, u"*", urls);
  // The list is appended to, not replaced: the missing URL put in beforehand stays, and a and b
  // join it. The folder sub is neither listed nor entered. The sizes add up to 0 + 3 + 5 = 8, so a
  // missing file counts as zero.
  EXPECT_EQ(urls.size(), 3u);
  EXPECT_EQ(get_total_files_size(urls), 8u);
  // Only the folder sub fits this mask, so a folder is enough for a yes.
  EXPECT_TRUE(file_exists(scratch.url(), u"s*"));
  EXPECT_FALSE(file_exists(scratch.url(), u"z*"));

  Date date;
  EXPECT_FALSE(get_file_date(missing, date));
  get_file_stat(scratch.url("a"))->setModificationTime(Date(2001, 2, 3));
  EXPECT_TRUE(get_file_date(scratch.url("a"), date));
  EXPECT_EQ(date, Date(2001, 2, 3));

  EXPECT_TRUE(create_file_if_not_exist(scratch.url("a")));
  EXPECT_EQ(scratch.read("a"), "123");
  EXPECT_FALSE(create_file_if_not_exist(scratch.url("missing/f")));
  EXPECT_TRUE(create_file_if_not_exist(missing) && scratch.has("missing"));
}

TEST_F(FileOperations, ReadAWholeFileWithoutDecoding) {
  // Read as little-endian UTF-16, 61 00 is "a" and 16 04 is U+0416, "Ж"; the fifth byte has no
  // partner and is dropped. The length is given because the literal contains a zero byte.
  scratch.write("f", {"a\0\x16\x04!", 5});
  CString bytes;
  WString text;
  Date date;
  EXPECT_TRUE(get_text_from_file(scratch.url("f"), bytes, &date));
  EXPECT_EQ(bytes.view(), scratch.read("f"));
  EXPECT_FALSE(date.isEmpty());
  EXPECT_TRUE(get_text_from_file(scratch.url("f"), text));
  EXPECT_EQ(text, u"aЖ");

  // Opened without any share flag, so the read below is refused. The text left from the earlier
  // call must be cleared, not kept.
  const auto holder = open("f", kOpenRead);
  EXPECT_FALSE(get_text_from_file(scratch.url("f"), text));
  EXPECT_EQ(text, u"");
}

TEST_F(FileOperations, ShortReadsDoNotCutTheText) {
  const auto model = make<ModelFile>(std::string_view("a\0b\0c\0", 6));
  // The read has to start at the beginning wherever the file stands, and put the position back to
  // 1 afterwards.
  model->position = 1;
  WString text;
  EXPECT_TRUE(get_text_from_file(make<FaultyFile>(model, Faults{.maxRead = 1}), text));
  EXPECT_EQ(text, u"abc");
  EXPECT_EQ(model->position, 1u);
  EXPECT_FALSE(get_text_from_file(make<FaultyFile>(model, Faults{.failAt = 3}), text));
  EXPECT_FALSE(get_text_from_file(nullptr, text));
}

TEST_F(FileOperations, WaitForAFileThatIsInUse) {
  auto holder = open("f", kOpenWrite);
  test::SkippedSleeps clock;
  EXPECT_FALSE(remove_file_with_wait(scratch.url("f")));
  EXPECT_EQ(clock.sleeps, std::vector<uint32_t>(10, 100));
  // Dropping the holder inside the first sleep lets the next attempt succeed.
  clock.afterSleep = [&] { holder = nullptr; };
  EXPECT_TRUE(move_file_with_wait(scratch.url("f"), scratch.url("g")));
  EXPECT_TRUE(scratch.has("g"));
}

TEST_F(FileOperations, RemovingAFolderNeverEmptiesWhereALinkPutAtItsNameLeads) {
  namespace fs = std::filesystem;
  std::filesystem::create_directory(scratch.path("victim"));
  scratch.write("victim/file", "kept");
  const fs::path name = scratch.path("x");
  const fs::path other = scratch.path("y");
  fs::create_directory(name);
  fs::create_directory_symlink("victim", other);
  // The folder and the link trade names without cease; whichever is removed is made again.
  std::atomic<bool> done = false;
  std::thread swapper([&] {
    while (!done) {
      std::error_code ignored;
      // The exchange needs both names to exist. A removal can take away only what is at x, so the
      // missing one is the folder if y now holds the link, and the link otherwise.
      if (!fs::exists(fs::symlink_status(name, ignored))) {
        if (fs::is_symlink(fs::symlink_status(other, ignored))) {
          fs::create_directory(name, ignored);
        } else {
          fs::create_directory_symlink("victim", name, ignored);
        }
      }
      ::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
    }
  });
  // Stops as soon as the kept file is lost, since further rounds could not change the verdict.
  for (int removal = 0; removal < 3000 && scratch.has("victim/file"); ++removal) {
    try {
      file_system().remove(scratch.url("x"));
    } catch (const FileException&) {
      // The name changed under the removal, which may say so.
    }
  }
  done = true;
  swapper.join();
  EXPECT_EQ(scratch.read("victim/file"), "kept");
}

TEST_F(FileOperations, BufferOnlyWhenAskedTo) {
  for (const size_t bufferSize : {0, 64}) {
    auto file = create_buffered_file_for_write(scratch.url("f"), bufferSize);
    test::write_bytes(file.get(), "abc");
    // With size 0 the bytes are on disk at once; with 64 the three bytes wait in the buffer until
    // the release below writes them.
    EXPECT_EQ(scratch.read("f"), bufferSize == 0 ? "abc" : "");
    file = nullptr;
    EXPECT_EQ(test::read_rest(create_buffered_file_for_read(scratch.url("f"), bufferSize).get()), "abc");
  }
}

TEST_F(FileOperations, WriteSizesForPeople) {
  // A unit is left only above 1024 of it: 1024 stays in bytes and 1025 becomes 1 KB. 1280 / 1024 =
  // 1.25 is shown as 1.3, and 5 << 40 shows that nothing larger than GB is used.
  const std::pair<uint64_t, const char16_t*> cases[] = {
      {0, u"0 B"},       {1024, u"1,024 B"},   {1025, u"1 KB"},
      {1280, u"1.3 KB"}, {3 << 19, u"1.5 MB"}, {5UL << 40, u"5,120 GB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(file_size_to_str(bytes), text);
  useLocale(u"ru_RU");
  EXPECT_EQ(file_size_to_str(1536), u"1,5 КБ");
}

TEST(FileNames, HaveExtensionsAndLongForms) {
  EXPECT_EQ(file_extension(FileTypes::None), u"");
  EXPECT_EQ(file_extension(FileTypes::type{10}), u"oxc");
  EXPECT_EQ(file_extension(FileTypes::type{18}), u"svg");
  // 18 is the last type with an extension; the next number raises instead of giving an empty text.
  EXPECT_THROW(file_extension(FileTypes::type{19}), IllegalArgumentException);
  EXPECT_EQ(to_long_path(u"//srv/share/a"), uR"(\\?\UNC\srv\share\a)");
  EXPECT_EQ(to_long_path(u"C:/a"), uR"(\\?\C:\a)");
}

}  // namespace
}  // namespace vorn
