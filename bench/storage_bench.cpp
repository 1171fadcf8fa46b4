#include <array>
#include <cstdio>
#include <memory>

#include <sys/resource.h>

#include <tsu/utf8.h>
#include <vorn/base/io/file_system.h>
#include <vorn/files/temp_file_service.h>
#include <vorn/url/scheme.h>

#include "comparison.h"
#include "support/storages.h"
#include "support/test_process.h"

// Both sides move the bytes from file to file three times: into the storage, into the reader's temporary file, and out.
// Both write new files only, since a file system may send a rewritten file to the device as soon as it is closed.

namespace vorn::bench {
namespace {

constexpr size_t kPartSize = 256 << 20;
constexpr size_t kPieceSize = 64 << 10;
constexpr size_t kPeerPieceSize = 8192;
constexpr size_t kMemoryAllowance = 32 << 20;

URL new_name() { return {kFileScheme, current_service<ITempFileService>()->createTempFileName(true, kNullGuid)}; }

/// Files that the process deletes when it ends.
struct Work {
  Work() {
    const auto file = file_system().openURL(source, kOpenWrite);
    const std::string piece = test::random_bytes(kPieceSize);
    for (size_t size = 0; size < kPartSize; size += kPieceSize) test::write_bytes(file.get(), piece);
  }

  void checkAndClear(benchmark::State& state) const {
    state.PauseTiming();
    if (query<IFileEx>(file_system().openURL(target, kOpenRead))->seek(0, SeekOrigin::End) != kPartSize) {
      state.SkipWithError("the part did not arrive whole");
    }
    file_system().remove(stored);
    file_system().remove(target);
    state.ResumeTiming();
  }

  test::TestProcess process;
  URL source = new_name();
  URL stored = new_name();
  URL target = new_name();
};

size_t peak_memory() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<size_t>(usage.ru_maxrss) << 10;
}

void pump(const InterfacePtr<IFile>& to, const InterfacePtr<IFile>& from) {
  std::array<char, kPieceSize> piece;
  while (const size_t size = from->read(piece.data(), piece.size())) to->write(piece.data(), size);
}

void store_and_restore(const Work& work) {
  IFileSystem& files = file_system();
  test::write_storage(
      test::StorageForm::Binary, files.openURL(work.stored, kOpenWrite).get(),
      [&](IOutPersistenceStorage& storage) { pump(storage.binaryPartFile(), files.openURL(work.source, kOpenRead)); });
  const auto storage = test::open_storage(test::StorageForm::Binary, files.openURL(work.stored, kOpenRead).get());
  pump(files.openURL(work.target, kOpenWrite), storage->binaryPartFile());
}

void through_storages(benchmark::State& state) {
  const Work work;
  const size_t memoryBefore = peak_memory();
  for (auto _ : state) {
    store_and_restore(work);
    work.checkAndClear(state);
  }
  if (peak_memory() - memoryBefore >= kMemoryAllowance) state.SkipWithError("the part took too much memory");
}

std::string path_of(const URL& url) { return std::string(tsu::to_utf8(url.fullPathName())); }

auto open_unbuffered(const URL& url, const char* mode) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path_of(url).c_str(), mode), std::fclose);
  std::setbuf(file.get(), nullptr);
  return file;
}

void copy_plainly(const URL& to, const URL& from) {
  const auto in = open_unbuffered(from, "rb");
  const auto out = open_unbuffered(to, "wb");
  std::array<char, kPeerPieceSize> piece;
  while (const size_t size = std::fread(piece.data(), 1, piece.size(), in.get())) {
    std::fwrite(piece.data(), 1, size, out.get());
  }
}

void plain_copies(benchmark::State& state) {
  const Work work;
  const URL temporary = new_name();
  for (auto _ : state) {
    copy_plainly(work.stored, work.source);
    copy_plainly(temporary, work.stored);
    copy_plainly(work.target, temporary);
    std::remove(path_of(temporary).c_str());
    work.checkAndClear(state);
  }
}

const Comparison kBinaryPart{"storage/binary-part", 1.5, through_storages, plain_copies};

}  // namespace
}  // namespace vorn::bench
