#include <algorithm>
#include <cstring>
#include <new>

#include <halvo/buffer_pool.h>
#include <halvo/vector.h>
#include <vorn/base/implements.h>
#include <vorn/base/url.h>
#include <vorn/scom/class_map.h>
#include <vorn/streams/memory_file.h>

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
    const uint64_t start = std::exchange(position_, position_ + count);
    forEachPiece(start, count, [out = static_cast<char*>(buffer)](const char* piece, size_t size) mutable {
      out = std::copy_n(piece, size, out);
    });
    return count;
  }

  void write(const void* buffer, size_t count) override {
    if (count > UINT64_MAX - position_) throw std::bad_alloc();
    const uint64_t end = position_ + count;
    if (end > size_) extendTo(end);
    const uint64_t start = std::exchange(position_, end);
    forEachPiece(start, count, [in = static_cast<const char*>(buffer)](char* piece, size_t size) mutable {
      std::memcpy(piece, std::exchange(in, in + size), size);
    });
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

  /// Sets the size, for a caller that fills everything from the position on. What lies between the old size and the
  /// position is cleared, because pooled blocks hold other files' data.
  void extendTo(uint64_t size) {
    reserve(size);
    if (position_ > size_) {
      forEachPiece(size_, position_ - size_, [](char* piece, size_t count) { std::memset(piece, 0, count); });
    }
    size_ = size;
  }

  [[gnu::noinline]] void addBlocks(size_t needed) {
    // Growing the list first makes an absurd size fail at once, and keeps push_back from losing a block.
    if (needed > blocks_.capacity()) blocks_.reserve(std::max(needed, blocks_.capacity() * 3 / 2));
    while (blocks_.size() < needed) blocks_.push_back(static_cast<char*>(pool_.alloc()));
  }

  void forEachPiece(uint64_t offset, uint64_t count, auto handle) {
    while (count > 0) {
      const size_t inBlock = offset % kBlockSize;
      char* const piece = blocks_[offset / kBlockSize] + inBlock;
      if (count <= kBlockSize - inBlock) return handle(piece, count);
      const size_t size = kBlockSize - inBlock;
      handle(piece, size);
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

const ClassEntry<MemoryFile> kMemoryFileClass{kMemoryFileClassId};

}  // namespace

InterfacePtr<IFileEx> create_memory_file(size_t reserve) {
  auto file = make<MemoryFile>();
  if (reserve != 0) file->reserve(reserve);
  return file;
}

}  // namespace vorn
