#include <csignal>
#include <filesystem>
#include <random>

#include <sys/resource.h>

#include <vorn/calendar/date.h>
#include <vorn/errors/exceptions.h>

#include "support/child_process.h"
#include "support/disk_test.h"
#include "support/files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using test::read_rest;
using test::write_bytes;

constexpr int32_t kFresh = kOpenReadWrite | kOpenTruncate;

/// Runs for plain files (0) and for mapped ones.
class AnyDiskFile : public test::DiskTest, public testing::WithParamInterface<int32_t> {};
INSTANTIATE_TEST_SUITE_P(, AnyDiskFile, testing::Values(0, kOpenMapped));

TEST_P(AnyDiskFile, ModeDecidesWhatIsCreatedAndKept) {
  using enum FileError;
  const bool mapped = GetParam() != 0;
  const struct {
    int32_t mode;
    FileError ifMissing;
    const char* left;
  } cases[] = {
      {0x08, FileNotFound, "old"}, {0x10, None, ""},       {0x12, None, ""},
      {0x11, None, "old"},         {0x1A, None, ""},       {0x18, FileNotFound, "old"},
      {0x00, Failure, "old"},      {0x09, Failure, "old"}, {0x0A, Failure, "old"},
      {0x13, Failure, "old"},      {0x1B, Failure, "old"}, {0x19, mapped ? Failure : FileNotFound, "old"},
  };
  for (const auto& [mode, ifMissing, left] : cases) {
    SCOPED_TRACE(mode);
    fs::remove(scratch.path("f"));
    EXPECT_EQ(failureToOpen("f", mode | GetParam()), ifMissing);
    EXPECT_EQ(scratch.has("f"), ifMissing == None);
    scratch.write("f", "old");
    EXPECT_EQ(failureToOpen("f", mode | GetParam()), ifMissing == Failure ? Failure : None);
    EXPECT_EQ(scratch.read("f"), left);
  }
}

TEST_P(AnyDiskFile, ReadsWritesSeeksAndCutsLikeAByteArray) {
  const auto file = open("f", kFresh | GetParam());
  const auto model = make<test::ModelFile>();
  std::minstd_rand random(7);
  for (int step = 0; step < 300; ++step) {
    const auto position = static_cast<int64_t>(random() % (model->bytes.size() + 40'000));
    const std::string bytes = test::random_bytes(1 + random() % 30'000, static_cast<uint32_t>(step));
    for (IFileEx* each : std::initializer_list<IFileEx*>{file.get(), model.get()}) {
      each->seek(position, SeekOrigin::Begin);
      step % 4 == 3 ? static_cast<void>(each->setEOF()) : write_bytes(each, bytes);
    }
    ASSERT_EQ(file->seek(0, SeekOrigin::Current), model->position);
    file->seek(0, SeekOrigin::Begin);
    ASSERT_TRUE(read_rest(file.get(), 65536) == model->bytes) << step;
  }
}

TEST_P(AnyDiskFile, SeeksPastTheEndButNotBeforeTheStart) {
  const auto file = open("f", kFresh | GetParam());
  write_bytes(file.get(), "0123456789");
  EXPECT_EQ(file->seek(5, SeekOrigin::End), 15u);
  EXPECT_EQ(read_rest(file.get()), "");
  EXPECT_EQ(failureOf([&] { file->seek(-16, SeekOrigin::Current); }), FileError::Failure);
  EXPECT_EQ(file->seek(0, SeekOrigin::Current), 15u);
  EXPECT_EQ(file->seek(8, SeekOrigin{99}), 8u);
  EXPECT_EQ(read_rest(file.get()), "89");
}

TEST_P(AnyDiskFile, DoesOnlyWhatItsModeAllows) {
  EXPECT_EQ(failureOf([&] { read_rest(open("f", kOpenWrite | GetParam()).get()); }), FileError::Failure);
  const auto reader = open("f", kOpenRead | GetParam());
  EXPECT_EQ(read_rest(reader.get()), "");
  EXPECT_EQ(failureOf([&] { write_bytes(reader.get(), "x"); }), FileError::Failure);
  EXPECT_EQ(failureOf([&] { reader->setEOF(); }), FileError::Failure);
}

TEST_P(AnyDiskFile, ReportsThatThereIsNoRoom) {
  test::ChildProcess child([&](int64_t) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100'000, 100'000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const auto file = open("f", kFresh | GetParam());
    write_bytes(file.get(), std::string(90'000, 'a'));
    return failureOf([&] { write_bytes(file.get(), std::string(20'000, 'b')); }) != FileError::None;
  });
  EXPECT_EQ(child.ask(), 1);
  EXPECT_TRUE(scratch.read("f").starts_with(std::string(90'000, 'a')));
}

TEST_P(AnyDiskFile, ANewOneIsMadeByTheOpeningOrNotAtAll) {
  for (const int32_t mode : {kOpenWrite | kOpenNew, kOpenReadWrite | kOpenNew}) {
    SCOPED_TRACE(mode);
    write_bytes(open("f", mode | GetParam()).get(), "made");
    EXPECT_EQ(scratch.read("f"), "made");
    EXPECT_EQ(failureToOpen("f", mode | GetParam()), FileError::Access);
    EXPECT_EQ(scratch.read("f"), "made");
    fs::create_symlink("missing", scratch.path("link"));
    EXPECT_EQ(failureToOpen("link", mode | GetParam()), FileError::Access);
    EXPECT_FALSE(fs::exists(scratch.path("missing")));
    fs::remove(scratch.path("f"));
    fs::remove(scratch.path("link"));
  }
}

using DiskFile = test::DiskTest;

TEST_F(DiskFile, TellsWhyItCannotBeOpened) {
  scratch.write("d/a", "kept");
  EXPECT_EQ(failureToOpen("missing/f", kOpenRead), FileError::DirNotFound);
  EXPECT_EQ(failureToOpen("d/a/f", kOpenWrite), FileError::DirNotFound);
  EXPECT_EQ(failureToOpen("d/A", kOpenRead), FileError::FileNotFound);
  EXPECT_EQ(failureToOpen("d", kOpenRead), FileError::Access);
  EXPECT_EQ(failureToOpen("d/a|b", kOpenWrite), FileError::BadPath);
  EXPECT_EQ(failureToOpen({"d/a\0b", 5}, kOpenWrite), FileError::BadPath);
  EXPECT_EQ(failureOf([] { file_system().openURL(URL(u"file", u"C:\\f"), kOpenWrite); }), FileError::DirNotFound);
  EXPECT_EQ(scratch.read("d/a"), "kept");
  EXPECT_EQ(read_rest(open("d\\a", kOpenRead).get()), "kept");
  EXPECT_EQ(failureOf([&] { files.openURL(url(u"d/a\xD800"), kOpenRead); }), FileError::BadPath);
  EXPECT_EQ(failureOf([&] {
              files.openURL(url(u"d/\xDE00"
                                u"a"),
                            kOpenRead);
            }),
            FileError::BadPath);
  scratch.write("d/\xF0\x9F\x98\x80", "pair");
  EXPECT_EQ(read_rest(files.openURL(url(u"d/\U0001F600"), kOpenRead).get()), "pair");
}

TEST_F(DiskFile, TakesLongPaths) {
  const std::string name = std::string(200, 'd') + "/" + std::string(200, 'f');
  scratch.write(name, "far");
  EXPECT_EQ(read_rest(open(name, kOpenRead).get()), "far");
}

TEST_F(DiskFile, ReportsAFullDevice) {
  const auto full = file_system().openURL(URL(u"file", u"/dev/full"), kOpenWrite);
  EXPECT_EQ(failureOf([&] { write_bytes(full.get(), "x"); }), FileError::DeviceFull);
}

TEST_F(DiskFile, TemporaryOneIsPrivateAndNeverMadeThroughALink) {
  open("new", kFresh | kOpenTemporary);
  EXPECT_EQ(fs::status(scratch.path("new")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  scratch.write("victim", "kept");
  fs::create_symlink("victim", scratch.path("planted"));
  EXPECT_NE(failureToOpen("planted", kFresh | kOpenTemporary), FileError::None);
  EXPECT_EQ(scratch.read("victim"), "kept");
}

TEST_F(DiskFile, ClosesEarlyAndReopens) {
  const auto file = open("f", kOpenWrite);
  const auto native = query<INativeFile>(file.get());
  write_bytes(file.get(), "first");
  native->flushFileBuffers();
  EXPECT_TRUE(native->setModificationTime(Date(2001, 2, 3, 4, 5, 6)));
  EXPECT_FALSE(native->setModificationTime(Date(1600, 12, 31)));
  EXPECT_EQ(native->modificationTime(), Date(2001, 2, 3, 4, 5, 6));
  EXPECT_THROW(native->reopen(), IllegalStateException);

  native->close();
  EXPECT_EQ(read_rest(open("f", kOpenRead).get()), "first");
  EXPECT_THROW(write_bytes(file.get(), "x"), FileException);
  EXPECT_THROW(file->tryLock(0, 1), FileException);
  EXPECT_TRUE(native->modificationTime().isEmpty());
  native->flushFileBuffers();

  native->reopen();
  write_bytes(file.get(), "2");
  EXPECT_EQ(scratch.read("f"), "2");
}

TEST_F(DiskFile, MappingKeepsTheFileAndFollowsItOnRequest) {
  auto file = open("f", kFresh);
  const auto mapping = query<IMappableFile>(file.get())->createMapping();
  EXPECT_EQ(mapping->view().address, nullptr);
  write_bytes(file.get(), "abc");
  EXPECT_EQ(mapping->view().size, 3u);
  write_bytes(file.get(), "def");
  file = nullptr;
  EXPECT_EQ(mapping->view().size, 3u);
  const auto* bytes = static_cast<const char*>(mapping->map());
  EXPECT_EQ(std::string_view(bytes, mapping->view().size), "abcdef");
  EXPECT_EQ(failureToOpen("f", kOpenRead), FileError::Sharing);
}

using MappedFile = test::DiskTest;

TEST_F(MappedFile, IsLongerOnDiskUntilItIsClosed) {
  auto file = open("f", kFresh | kOpenMapped);
  write_bytes(file.get(), "0123456789");
  EXPECT_EQ(fs::file_size(scratch.path("f")), 65536u);
  file->seek(1'000'000, SeekOrigin::Begin);
  EXPECT_EQ(file->setEOF(), 1'000'000u);
  EXPECT_EQ(fs::file_size(scratch.path("f")), 17u * 65536);
  file->seek(10, SeekOrigin::Begin);
  file->setEOF();
  file = nullptr;
  EXPECT_EQ(scratch.read("f"), "0123456789");
}

TEST_F(MappedFile, RaisesWhenSomebodyHasCutItShort) {
  scratch.write("f", std::string(100'000, 'x'));
  const auto file = open("f", kOpenReadWrite | kOpenMapped);
  fs::resize_file(scratch.path("f"), 0);
  EXPECT_THROW(read_rest(file.get()), FileException);
  EXPECT_THROW(write_bytes(file.get(), "y"), FileException);
}

}  // namespace
}  // namespace vorn
