#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <vorn/base/com/implements.h>
#include <vorn/base/io/file.h>
#include <vorn/base/io/url.h>

namespace vorn::test {

/// The plainest IFileEx, for other files to be compared with or built upon. Gaps are zeros, and seeks stop at 0.
class ModelFile final : public Implements<ModelFile, IFileEx> {
 public:
  explicit ModelFile(std::string_view content = {}) : bytes(content) {}

  URL url() override { return name; }
  size_t read(void* buffer, size_t count) override;
  void write(const void* buffer, size_t count) override;
  void flush() override { ++flushes; }
  uint64_t seek(int64_t offset, SeekOrigin origin) override;
  uint64_t setEOF() override;

  std::string bytes;
  uint64_t position = 0;
  int flushes = 0;
  URL name;
};

struct Faults {
  size_t maxRead = SIZE_MAX;
  /// The zero-based number of the call that raises FileException (DeviceFull) and does nothing. url() doesn't count.
  uint64_t failAt = UINT64_MAX;
  /// Every call from failAt on fails, as those of a writer killed there would.
  bool dies = false;
  bool seekable = true;
};

/// Passes calls on to another file, but can shorten its reads, fail one call, or hide that it can seek.
///
///     for (uint64_t call = 0;; ++call) {
///       const auto file = make<FaultyFile>(make<ModelFile>(), Faults{.failAt = call});
///       ...
///       if (!file->hasFailed()) break;
///     }
class FaultyFile final : public Implements<FaultyFile, ListedAs<IFileEx, IFile>> {
 public:
  explicit FaultyFile(InterfacePtr<IFileEx> inner, Faults faults = {}) : inner_(std::move(inner)), faults_(faults) {}

  uint64_t calls() const { return calls_; }
  bool hasFailed() const { return calls_ > faults_.failAt; }
  /// For finding leaks.
  using Implements::refcount;

  void* queryOther(const IID& iid);
  URL url() override { return inner_->url(); }
  size_t read(void* buffer, size_t count) override;
  void write(const void* buffer, size_t count) override { call()->write(buffer, count); }
  void flush() override { call()->flush(); }
  uint64_t seek(int64_t offset, SeekOrigin origin) override { return call()->seek(offset, origin); }
  uint64_t setEOF() override { return call()->setEOF(); }

 private:
  IFileEx* call();

  InterfacePtr<IFileEx> inner_;
  Faults faults_;
  uint64_t calls_ = 0;
};

/// The bytes from the file's position to its end, asked for `pieceSize` at a time.
std::string read_rest(IFile* file, size_t pieceSize = 4096);

inline void write_bytes(IFile* file, std::string_view bytes) { file->write(bytes.data(), bytes.size()); }

/// Bytes that don't repeat or compress; the same for the same seed.
std::string random_bytes(size_t count, uint32_t seed = 1);

/// Puts an empty file and a ModelFile through the same random reads, writes, seeks and cuts. Returns the first
/// difference in words, or nothing.
std::string compare_with_model(IFileEx* file, uint32_t seed, int steps = 2000);

}  // namespace vorn::test
