#include <vorn/base/io/file_stat.h>
#include <vorn/base/io/file_system.h>
#include <vorn/errors/file_exception.h>
#include <vorn/files/com_file_stream.h>
#include <vorn/scom/instances.h>

#include "support/files.h"
#include "support/own_temp_folder.h"

namespace vorn::test {
namespace {

using ComFileStream = TempFolderTest;

InterfacePtr<IStream> stream_over(const InterfacePtr<IFile>& file) {
  const auto stream = create_instance<IComFileStream>(kComFileStreamClsid);
  stream->setFile(file.get());
  return query<IStream>(stream);
}

/// Raises `error` from everything.
struct BrokenFile final : Implements<BrokenFile, ILockableFile> {
  explicit BrokenFile(FileError raised) : error(raised) {}

  [[noreturn]] void fail() const { throw FileException(error, URL()); }

  URL url() override { return {}; }
  size_t read(void*, size_t) override { fail(); }
  void write(const void*, size_t) override { fail(); }
  void flush() override { fail(); }
  uint64_t seek(int64_t, SeekOrigin) override { fail(); }
  uint64_t setEOF() override { fail(); }
  void lock(uint64_t, uint64_t) override { fail(); }
  void unlock(uint64_t, uint64_t) override { fail(); }
  bool tryLock(uint64_t, uint64_t) override { fail(); }

  FileError error;
};

TEST_F(ComFileStream, FailuresBecomeResults) {
  const struct {
    InterfacePtr<IFile> file;
    HRESULT read, write, seek, lock;
  } cases[] = {
      {nullptr, S_FALSE, STG_E_CANTSAVE, S_FALSE, STG_E_INVALIDFUNCTION},
      {make<BrokenFile>(FileError::Access), STG_E_ACCESSDENIED, STG_E_ACCESSDENIED, STG_E_CANTSAVE, S_FALSE},
      {make<BrokenFile>(FileError::Lock), S_FALSE, STG_E_CANTSAVE, STG_E_CANTSAVE, STG_E_LOCKVIOLATION},
      {make<BrokenFile>(FileError::DeviceFull), S_FALSE, STG_E_CANTSAVE, STG_E_CANTSAVE, S_FALSE},
  };
  for (const auto& expected : cases) {
    const auto stream = stream_over(expected.file);
    char byte = 0;
    STATSTG status{};
    EXPECT_EQ(stream->Read(&byte, 1, nullptr), expected.read);
    EXPECT_EQ(stream->Write(&byte, 1, nullptr), expected.write);
    EXPECT_EQ(stream->Seek(0, STREAM_SEEK_SET, nullptr), expected.seek);
    EXPECT_EQ(stream->LockRegion(0, 1, LOCK_WRITE), expected.lock);
    EXPECT_EQ(stream->UnlockRegion(0, 1, LOCK_WRITE), expected.lock);
    EXPECT_EQ(stream->SetSize(1), S_FALSE);
    EXPECT_EQ(stream->CopyTo(stream.get(), 1, nullptr, nullptr), S_FALSE);
    EXPECT_EQ(stream->Commit(0), S_FALSE);
    EXPECT_EQ(stream->Stat(&status, STATFLAG_DEFAULT), S_FALSE);
  }
}

TEST_F(ComFileStream, ClonesShareTheFileAndItsPosition) {
  const auto file = make<ModelFile>("0123456789");
  const auto stream = stream_over(file);
  InterfacePtr<IStream> clone;
  ASSERT_EQ(stream->Clone(clone.put()), S_OK);

  uint64_t position = 0;
  EXPECT_EQ(stream->Seek(-2, STREAM_SEEK_END, &position), S_OK);
  EXPECT_EQ(position, 8);
  char bytes[5];
  uint32_t count = 0;
  EXPECT_EQ(clone->Read(bytes, sizeof bytes, &count), S_OK);
  EXPECT_EQ(std::string(bytes, count), "89");
  EXPECT_EQ(clone->SetSize(UINT64_MAX), S_FALSE);
  EXPECT_EQ(clone->SetSize(3), S_OK);
  EXPECT_EQ(stream->Write("x", 1, nullptr), S_OK);
  EXPECT_EQ(file->bytes, "012x");
}

TEST_F(ComFileStream, CopyingGoesOnAfterAShortRead) {
  const std::string bytes = random_bytes(2500);
  const auto source = stream_over(make<FaultyFile>(make<ModelFile>(bytes), Faults{.maxRead = 100}));
  const auto copy = make<ModelFile>();
  uint64_t read = 0;
  uint64_t written = 0;
  EXPECT_EQ(source->CopyTo(stream_over(copy).get(), 2000, nullptr, nullptr), S_OK);
  EXPECT_EQ(source->CopyTo(stream_over(copy).get(), UINT64_MAX, &read, &written), S_OK);
  EXPECT_EQ(read, 500);
  EXPECT_EQ(written, 500);
  EXPECT_TRUE(copy->bytes == bytes);

  source->Seek(0, STREAM_SEEK_SET, nullptr);
  EXPECT_EQ(source->CopyTo(stream_over(nullptr).get(), 1, nullptr, nullptr), S_FALSE);
}

TEST_F(ComFileStream, TheStatusIsThatOfAFileThatHasOne) {
  struct DescribedFile final : Implements<DescribedFile, IFile> {
    void* queryOther(const IID& iid) { return iid == IFileStat::kIid ? InterfacePtr(status).detach() : nullptr; }
    URL url() override { return {}; }
    size_t read(void*, size_t) override { return 0; }
    void write(const void*, size_t) override {}
    void flush() override {}

    InterfacePtr<IFileStat> status;
  };
  scratch.write("a.txt", "abc");
  const auto oneSecondIntoTheEpoch = std::chrono::sys_seconds(std::chrono::seconds(1));
  std::filesystem::last_write_time(scratch.path("a.txt"), std::chrono::file_clock::from_sys(oneSecondIntoTheEpoch));
  const auto file = make<DescribedFile>();
  file->status = file_system().findFile(scratch.url("a.txt"));

  STATSTG status{};
  ASSERT_EQ(stream_over(file)->Stat(&status, STATFLAG_DEFAULT), S_OK);
  EXPECT_EQ(std::u16string(status.pwcsName), scratch.path("a.txt").u16string());
  EXPECT_EQ(status.type, STGTY_STREAM);
  EXPECT_EQ(status.cbSize, 3);
  EXPECT_EQ(status.mtime, 116444736010000000);

  char16_t* const name = status.pwcsName;
  EXPECT_EQ(stream_over(file)->Stat(&status, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(status.pwcsName, name);
  CoTaskMemFree(name);
}

}  // namespace
}  // namespace vorn::test
