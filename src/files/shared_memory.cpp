/*
 * Keeps a block of bytes in memory and serves it through read-only files. Each connect() makes a
 * reader with a position of its own, which holds a reference to the memory object and asks it for
 * the bytes anew at every read and seek. Data set later is therefore seen by existing readers, at
 * the position they had.
 */
#include <string_view>

#include <halvo/vector.h>
#include <vorn/errors/file_exception.h>
#include <vorn/files/shared_memory.h>
#include <vorn/scom/class_map.h>

namespace vorn {
namespace {

class SharedMemory final : public ImplementsAggregatable<SharedMemory, ISharedMemory> {
 public:
  std::string_view bytes() const { return {bytes_.data(), bytes_.size()}; }

  void setData(const void* data, size_t size) override {
    const auto* const first = static_cast<const char*>(data);
    bytes_ = halvo::Vector<char>(first, first + size);
  }

  void setDataFromFile(IFileEx* file) override {
    halvo::Vector<char> bytes(file->seek(0, SeekOrigin::End));
    file->seek(0, SeekOrigin::Begin);
    // The size found by seeking is only an upper bound; the block shrinks to what was really read.
    bytes.resize(read_fully(file, bytes.data(), bytes.size()));
    // Assigned last, so an exception while reading leaves the earlier data in place.
    bytes_ = std::move(bytes);
  }

  InterfacePtr<IFileEx> connect(const URL& url) override;

 private:
  halvo::Vector<char> bytes_;
};

const ClassEntry<SharedMemory> kSharedMemoryClass{kSharedMemoryClsid};

class SharedMemoryConnect final : public Implements<SharedMemoryConnect, IFileEx> {
 public:
  SharedMemoryConnect(SharedMemory* memory, URL url) : memory_(memory), url_(std::move(url)) {}

  URL url() override { return url_; }

  size_t read(void* buffer, size_t count) override {
    const std::string_view bytes = memory_->bytes();
    // New data may be shorter than the position, and copy() throws if it starts past the end.
    if (position_ >= bytes.size()) return 0;
    // copy() stops at the end: with 10 bytes, position 8 and a count of 5, it returns 2.
    count = bytes.copy(static_cast<char*>(buffer), count, position_);
    position_ += count;
    return count;
  }

  void write(const void*, size_t) override { throw_unexpected_call(url_, u"SharedMemoryConnect::write"); }
  void flush() override {}

  uint64_t seek(int64_t offset, SeekOrigin origin) override {
    return position_ = clamped_seek(offset, origin, position_, memory_->bytes().size());
  }

  uint64_t setEOF() override { throw_unexpected_call(url_, u"SharedMemoryConnect::setEOF"); }

 private:
  InterfacePtr<SharedMemory> memory_;
  URL url_;
  uint64_t position_ = 0;
};

InterfacePtr<IFileEx> SharedMemory::connect(const URL& url) { return make<SharedMemoryConnect>(this, url); }

}  // namespace
}  // namespace vorn
