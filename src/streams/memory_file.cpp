#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include <halvo/buffer_pool.h>
#include <halvo/vector.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/io/url.h>
#include <vorn/scom/class_map.h>
#include <vorn/streams/memory_file.h>

#include "streams/short_copy.h"

namespace vorn {
namespace {

class MemoryFile final : public ImplementsAggregatable<MemoryFile, IMemoryFile> {
 public:
  ~MemoryFile() {
    for (char* block : blocks_) pool_.free(block);
  }

  URL url() override { return url_; }
  void setURL(const URL& url) override { url_ = url; }

  size_t read(void* buffer, size_t count) override {
    if (position_ >= size_) return 0;
    count = std::min(count, size_ - position_);
    if (!isShortStep(count)) return readPieces(static_cast<char*>(buffer), count);
    copy_short(static_cast<char*>(buffer), advance(count), count);
    return count;
  }

  void write(const void* buffer, size_t count) override {
    // The block that holds the end of the file is always there, once the file has any.
    if (position_ > size_ || blocks_.empty() || !isShortStep(count)) {
      return writePieces(static_cast<const char*>(buffer), count);
    }
    size_ = std::max(size_, position_ + count);
    copy_short(advance(count), static_cast<const char*>(buffer), count);
  }

  void flush() override {}

  uint64_t seek(int64_t offset, SeekOrigin origin) override {
    return position_ = clamped_seek(offset, origin, position_, size_);
  }

  uint64_t setEOF() override {
    extendTo(position_);
    return size_;
  }

  uint64_t memorySize() override {
    return blocks_.size() * kBlockSize + blocks_.capacity() * sizeof(char*) + kReportedObjectSize;
  }

  void reserve(uint64_t bytes) {
    if (const uint64_t needed = bytes / kBlockSize + 1; needed > blocks_.size()) addBlocks(needed);
  }

 private:
  static constexpr size_t kBlockSize = 8192;
  static constexpr size_t kReportedObjectSize = 136;

  /// List streams move a few bytes at a time. Those that end before the block does take a path without loops or calls.
  bool isShortStep(size_t count) const { return count <= kShortCopy && position_ % kBlockSize + count < kBlockSize; }

  char* addressOf(uint64_t offset) const { return blocks_[offset / kBlockSize] + offset % kBlockSize; }
  char* advance(size_t count) { return addressOf(std::exchange(position_, position_ + count)); }

  [[gnu::noinline]] size_t readPieces(char* out, size_t count) {
    forEachPiece(position_, count, [&](const char* piece, size_t size) { out = std::copy_n(piece, size, out); });
    position_ += count;
    return count;
  }

  [[gnu::noinline]] void writePieces(const char* in, size_t count) {
    if (count > UINT64_MAX - position_) throw std::bad_alloc();
    if (position_ + count > size_) extendTo(position_ + count);
    forEachPiece(position_, count,
                 [&](char* piece, size_t size) { std::copy_n(std::exchange(in, in + size), size, piece); });
    position_ += count;
  }

  /// Sets the size, for a caller that fills everything from the position on. What lies between the old size and the
  /// position is cleared, because pooled blocks hold other files' data.
  void extendTo(uint64_t size) {
    reserve(size);
    if (position_ > size_) {
      forEachPiece(size_, position_ - size_, [](char* piece, size_t count) { std::memset(piece, 0, count); });
    }
    size_ = size;
  }

  void addBlocks(size_t needed) {
    // Growing the list first makes an absurd size fail at once, and keeps push_back from losing a block.
    if (needed > blocks_.capacity()) blocks_.reserve(std::max(needed, blocks_.capacity() * 3 / 2));
    while (blocks_.size() < needed) blocks_.push_back(static_cast<char*>(pool_.alloc()));
  }

  void forEachPiece(uint64_t offset, uint64_t count, auto handle) {
    while (count > 0) {
      const size_t size = std::min(count, kBlockSize - offset % kBlockSize);
      handle(addressOf(offset), size);
      offset += size;
      count -= size;
    }
  }

  halvo::BufferPool& pool_ = *halvo::find_buffer_pool(kBlockSize);
  halvo::Vector<char*> blocks_;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
  URL url_;
};

const ClassEntry<MemoryFile> kMemoryFileClass{kMemoryFileClsid};

}  // namespace

InterfacePtr<IFileEx> create_memory_file(size_t reserve) {
  auto file = make<MemoryFile>();
  if (reserve != 0) file->reserve(reserve);
  return file;
}

}  // namespace vorn
