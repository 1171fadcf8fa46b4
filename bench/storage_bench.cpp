#include <array>
#include <cstdio>
#include <memory>

#include <tsu/utf8.h>
#include <vorn/base/file_system.h>
#include <vorn/files/temp_file.h>

#include "comparison.h"
#include "support/storages.h"
#include "support/test_process.h"

// Both sides move the bytes from file to file three times: into the storage, into the reader's temporary file, and out.

namespace vorn::bench {
namespace {

constexpr size_t kPartSize = 256 << 20;
constexpr size_t kPieceSize = 64 << 10;
constexpr size_t kPeerPieceSize = 8192;

/// Files that the process deletes when it ends.
struct Work {
  Work() {
    const auto file = file_system().openURL(source, kOpenWrite);
    const std::string piece = test::random_bytes(kPieceSize);
    for (size_t size = 0; size < kPartSize; size += kPieceSize) test::write_bytes(file.get(), piece);
  }

  test::TestProcess process;
  URL source = create_temp_file_name();
  URL stored = create_temp_file_name();
  URL target = create_temp_file_name();
};

void pump(const InterfacePtr<IFile>& to, const InterfacePtr<IFile>& from) {
  std::array<char, kPieceSize> piece;
  while (const size_t size = from->read(piece.data(), piece.size())) to->write(piece.data(), size);
}

void through_storages(benchmark::State& state) {
  const Work work;
  IFileSystem& files = file_system();
  for (auto _ : state) {
    test::write_storage(test::StorageForm::Binary, files.openURL(work.stored, kOpenWrite).get(),
                        [&](IOutPersistenceStorage& storage) {
                          pump(storage.binaryPartFile(), files.openURL(work.source, kOpenRead));
                        });
    const auto storage = test::open_storage(test::StorageForm::Binary, files.openURL(work.stored, kOpenRead).get());
    pump(files.openURL(work.target, kOpenWrite), storage->binaryPartFile());
  }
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
  const URL temporary = create_temp_file_name();
  for (auto _ : state) {
    copy_plainly(work.stored, work.source);
    copy_plainly(temporary, work.stored);
    copy_plainly(work.target, temporary);
    std::remove(path_of(temporary).c_str());
  }
}

const Comparison kBinaryPart{"storage/binary-part", 1.5, through_storages, plain_copies};

}  // namespace
}  // namespace vorn::bench
