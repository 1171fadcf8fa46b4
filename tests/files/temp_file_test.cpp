/*
 * Checks temporary files that start in memory and move to disk once they outgrow a limit, along
 * with handing them over, taking over existing files and the factories that make them. Most tests
 * write through the file object and then look at its URL, which stays empty as long as the content
 * is in memory. Failures are real ones, provoked by a limit on file sizes or by planted links, and
 * what counts afterwards is that no content or foreign file was harmed.
 */
#include <csignal>
#include <filesystem>

#include <sys/resource.h>

#include <vorn/base/io/file_system.h>
#include <vorn/errors/file_exception.h>
#include <vorn/files/file_factory.h>
#include <vorn/files/temp_file.h>
#include <vorn/files/temp_file_service.h>
#include <vorn/scom/instances.h>

#include "support/files.h"
#include "support/own_temp_folder.h"
#include "support/raised.h"

namespace vorn::test {
namespace {

namespace fs = std::filesystem;

class TempFile : public TempFolderTest {
 protected:
  static fs::path path_of(const URL& url) { return url.fullPathName().view(); }
  static fs::path default_folder() { return current_service<ITempFileService>()->tempFolder(true).view(); }
  static std::string content_of(const URL& url) { return read_rest(file_system().openURL(url, kOpenRead).get()); }
};

/// Makes writes past `size` fail, as on a full disk.
class FileSizeLimit {
 public:
  // Lowers only the soft limit and keeps the hard one, since an unprivileged process could not
  // raise that again. The limit holds for the whole process, so it also affects files other than
  // the one under test.
  explicit FileSizeLimit(rlim_t size) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    const rlimit limit{size, previous_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes first and the handler second, so no write can hit the lowered limit while the
    // signal is deadly again.
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, handler_);
  }

 private:
  rlimit previous_{};
  // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error. As a
  // member initialiser this runs before the constructor's body sets the limit.
  void (*handler_)(int) = std::signal(SIGXFSZ, SIG_IGN);
};

// 100 bytes fill the limit and stay in memory, where there is nothing to map. The 101st moves
// everything to disk, with the position kept and access for the owner alone.
TEST_F(TempFile, GoesToDiskPastItsLimitAndIsDeletedOnRelease) {
  auto file = create_temp_file(100);
  const std::string bytes = random_bytes(101);
  write_bytes(file.get(), bytes.substr(0, 100));
  EXPECT_TRUE(file->url().empty());
  EXPECT_EQ(query<IMappableFile>(file)->createMapping(), nullptr);

  write_bytes(file.get(), bytes.substr(100));
  const fs::path path = path_of(file->url());
  EXPECT_EQ(path.extension(), ".tmp");
  EXPECT_EQ(file->seek(0, SeekOrigin::Current), 101);
  EXPECT_EQ(scratch.read(path.lexically_relative(scratch.path()).string()), bytes);
  EXPECT_EQ(query<IMappableFile>(file)->createMapping()->view().size, 101);
  EXPECT_EQ(fs::status(path).permissions(), fs::perms(0600));
  EXPECT_EQ(fs::status(path.parent_path()).permissions(), fs::perms(0700));

  file.reset();
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(TempFile, WhereAWriteEndsDecidesTheStore) {
  const auto file = create_buffered_temp_file(10, 4);
  EXPECT_EQ(file->setEOF(), 0);
  write_bytes(file.get(), "0123456789");
  // The three bytes end at 5, within the limit of 10, so the content stays in memory although 13
  // bytes have been written in all.
  file->seek(2, SeekOrigin::Begin);
  write_bytes(file.get(), "abc");
  EXPECT_TRUE(file->url().empty());

  // This write ends at 13 and forces the move. Bytes 10 and 11 were never written and read as
  // zeros, which is why the expected string needs an explicit length.
  file->seek(12, SeekOrigin::Begin);
  write_bytes(file.get(), "z");
  EXPECT_FALSE(file->url().empty());
  file->seek(0, SeekOrigin::Begin);
  EXPECT_EQ(read_rest(file.get()), std::string("01abc56789\0\0z", 13));

  const auto withoutMemory = create_temp_file(0);
  // With a limit of 0 a mere seek is enough to create the file.
  withoutMemory->seek(0, SeekOrigin::End);
  EXPECT_FALSE(withoutMemory->url().empty());
}

TEST_F(TempFile, AFailedMoveToDiskChangesNothing) {
  const std::string bytes = random_bytes(5000);
  // Without a buffer the failure shows while the content is written out; with 8192 bytes the 5000
  // fit in the buffer, so it may show only when that is flushed. Either way the memory copy must
  // be kept until the move has succeeded.
  for (const uint64_t buffer : {0, 8192}) {
    const auto file = create_buffered_temp_file(bytes.size(), buffer);
    write_bytes(file.get(), bytes);
    // The next write would end at 9000, past the limit of 5000. After it fails, the position must
    // still be 4000 and the half-made file must be gone.
    file->seek(4000, SeekOrigin::Begin);
    {
      const FileSizeLimit limit(1000);
      EXPECT_THROW(write_bytes(file.get(), bytes), FileException);
      EXPECT_THROW(query<ITempFileControl>(file)->detach(), FileException);
    }
    EXPECT_TRUE(file->url().empty());
    EXPECT_TRUE(read_rest(file.get()) == bytes.substr(4000));
    EXPECT_EQ(std::distance(fs::directory_iterator(default_folder()), {}), 1) << "only the lock file";
  }
}

// Detaching writes content held in memory to a file and leaves the object empty. Releasing the
// object then no longer deletes that file.
TEST_F(TempFile, DetachingHandsOverTheWholeContent) {
  auto file = create_temp_file(100);
  write_bytes(file.get(), "abc");
  const URL url = query<ITempFileControl>(file)->detach();
  EXPECT_TRUE(file->url().empty());
  EXPECT_EQ(read_rest(file.get()), "");
  file.reset();
  EXPECT_EQ(content_of(url), "abc");

  const auto buffered = create_buffered_temp_file(0, 8192);
  // The 2000 bytes may still sit in the buffer. Detaching has to flush them and report the
  // failure, rather than hand over a truncated file.
  write_bytes(buffered.get(), std::string(2000, 'x'));
  const FileSizeLimit limit(1000);
  EXPECT_THROW(query<ITempFileControl>(buffered)->detach(), FileException);
}

TEST_F(TempFile, AttachingTakesOverAnExistingFile) {
  auto file = create_temp_file(0);
  write_bytes(file.get(), "own");
  const fs::path own = path_of(file->url());
  // A failed attach must leave the object's own file alone; only a successful one deletes it.
  EXPECT_EQ(reason_raised<FileException>([&] { query<ITempFileControl>(file)->attach(scratch.url("given")); }),
            FileError::FileNotFound);
  EXPECT_TRUE(fs::exists(own));

  scratch.write("given", "abc");
  // The second link keeps the data reachable after "given" is deleted, and shows that the content
  // is emptied on release, not merely unlinked.
  fs::create_hard_link(scratch.path("given"), scratch.path("witness"));
  query<ITempFileControl>(file)->attach(scratch.url("given"));
  EXPECT_FALSE(fs::exists(own));
  EXPECT_EQ(read_rest(file.get()), "abc");
  file.reset();
  EXPECT_FALSE(scratch.has("given"));
  EXPECT_EQ(scratch.read("witness"), "");
}

TEST_F(TempFile, FollowsNoPlantedLink) {
  const fs::path folder = default_folder().parent_path();
  fs::remove(folder);
  scratch.write("elsewhere/victim", "intact");
  // With a link in place of the default folder, making a name must fail, and the exception names
  // the folder.
  fs::create_directory_symlink(scratch.path("elsewhere"), folder);
  const auto refusal = caught<FileException>([] { create_temp_file_name(); });
  EXPECT_EQ(path_of(refusal.url()), folder);

  fs::remove(folder);
  // Names are numbered in order, so the next one can be predicted from the first and occupied by a
  // link. The call must throw instead of writing through it.
  std::string next = path_of(create_temp_file_name());
  next.replace(next.rfind("_1."), 3, "_2.");
  fs::create_symlink(scratch.path("elsewhere/victim"), next);
  EXPECT_THROW(create_temp_file_name(), FileException);
  EXPECT_EQ(scratch.read("elsewhere/victim"), "intact");
}

TEST_F(TempFile, FactoriesHandOutFilesOfTheirKind) {
  const auto goesToDisk = [](IFileFactory& factory, size_t size) {
    const auto file = factory.createFile();
    write_bytes(file.get(), std::string(size, 'x'));
    return !file->url().empty();
  };
  const auto factory = create_instance<ITempFileFactory>(kTempFileFactoryClsid);
  // The default limit is 65536 bytes: that many stay in memory and one more goes to disk. A new
  // limit applies to files created after it is set.
  EXPECT_FALSE(goesToDisk(*factory, 65536));
  EXPECT_TRUE(goesToDisk(*factory, 65537));
  factory->setMemoryLimit(0);
  EXPECT_TRUE(goesToDisk(*factory, 1));
  EXPECT_FALSE(goesToDisk(*create_instance<IFileFactory>(kMemoryFileFactoryClsid), 65537));
  // An unknown class id gives null instead of an exception.
  EXPECT_EQ(create_file_object(kNullGuid), nullptr);
}

}  // namespace
}  // namespace vorn::test
