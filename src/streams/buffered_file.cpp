/*
 * Puts a buffer between a caller and a file, so that many small reads or writes become few larger
 * ones. BufferedFile uses one FileBuffer for both directions, and writing_ tells which kind of
 * bytes it holds. Each change of direction has to settle the buffer first: waiting bytes go out
 * before a read, and the inner file moves back over unread bytes before a write. The read-only
 * class never changes direction, and so does without these steps.
 */
#include <algorithm>
#include <memory>
#include <source_location>

#include <halvo/buffer_pool.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/io/failures.h>
#include <vorn/errors/file_exception.h>
#include <vorn/scom/class_map.h>
#include <vorn/streams/buffered_file.h>

#include "errors/assert_argument.h"

namespace vorn {
namespace {

// The default argument is evaluated where the function is called, so a failure names the place of
// that call. A capacity of zero has to be refused, because the loop in BufferedFile::write would
// never get on with it.
void check_arguments(IFile* file, size_t capacity, const SourcePlace& place = std::source_location::current()) {
  assert_argument(file != nullptr, u"src != nullptr", place);
  assert_argument(capacity != 0, u"bufferSize != 0", place);
}

/// Holds either bytes that were read ahead or bytes that wait to be written.
class FileBuffer {
 public:
  FileBuffer() = default;

  explicit FileBuffer(size_t capacity) : capacity_(capacity) {
    halvo::BufferPool* const pool = halvo::find_buffer_pool(capacity);
    // The deleter keeps the pool, or null, so that the memory goes back to where it came from.
    bytes_ = {static_cast<char*>(pool ? pool->alloc() : halvo_new(capacity)), {pool}};
  }

  std::string_view content() const { return {bytes_.get(), size_}; }
  /// How much of what was read ahead has not been handed out.
  size_t unread() const { return size_ - position_; }
  void clear() { position_ = size_ = 0; }

  /// Refills from `file` as often as it takes.
  size_t read(IFile* file, void* buffer, size_t count) {
    size_t done = 0;
    // Asks the file for more only once all that was read ahead is used up, and gives up when a
    // refill brings nothing. A result below `count` therefore means that the input has ended.
    while (done < count && (unread() > 0 || refill(file))) {
      const size_t piece = std::min(count - done, unread());
      std::copy_n(bytes_.get() + position_, piece, static_cast<char*>(buffer) + done);
      position_ += piece;
      done += piece;
    }
    return done;
  }

  /// Moves the read position, unless that would leave the content.
  bool tryMove(int64_t distance) {
    // A move to before the start wraps to a huge number and fails the same test: 3 - 5 gives 2^64
    // - 2. A move to just behind the last byte is allowed.
    const uint64_t target = position_ + static_cast<uint64_t>(distance);
    if (target > size_) return false;
    position_ = target;
    return true;
  }

  /// Takes as many of the bytes as fit, and returns their number.
  size_t append(const char* bytes, size_t count) {
    count = std::min(count, capacity_ - size_);
    std::copy_n(bytes, count, bytes_.get() + size_);
    size_ += count;
    return count;
  }

 private:
  struct Deleter {
    halvo::BufferPool* pool;
    void operator()(char* bytes) const noexcept { pool ? pool->free(bytes) : halvo_delete(bytes); }
  };

  bool refill(IFile* file) {
    // Emptied before the read, so that a read that raises leaves no old bytes to hand out.
    clear();
    size_ = file->read(bytes_.get(), capacity_);
    return size_ > 0;
  }

  std::unique_ptr<char, Deleter> bytes_;
  size_t capacity_ = 0;
  size_t size_ = 0;
  size_t position_ = 0;
};

class BufferedFile final : public ImplementsAggregatable<BufferedFile, IFileEx, IBufferedFile> {
 public:
  ~BufferedFile() {
    try {
      if (!writeFailed_) writeOut();
    } catch (...) {
      // Whoever needs to know of a failure flushes first.
    }
  }

  void init(IFile* inner, size_t capacity) override {
    check_arguments(inner, capacity);
    // Bytes for the previous file have to reach it before the buffer is replaced. If that fails,
    // the object stays as it was.
    writeOut();
    buffer_ = FileBuffer(capacity);
    inner_ = inner;
    seekable_ = query<IFileEx>(inner);
    writing_ = false;
  }

  URL url() override { return inner_ ? inner_->url() : URL(); }

  size_t read(void* buffer, size_t count) override {
    writeOut();
    writing_ = false;
    return buffer_.read(require(inner_, u"BufferedFile::read"), buffer, count);
  }

  void write(const void* buffer, size_t count) override {
    if (!writing_) {
      require(inner_, u"BufferedFile::write");
      // The mode changes only after this has worked. If the inner file can't go back, the unread
      // bytes stay and reading can continue.
      dropReadAhead(u"BufferedFile::write");
      writing_ = true;
    }
    const auto* bytes = static_cast<const char*>(buffer);
    // With a capacity of 4096, a write of 10000 bytes sends two full buffers on and keeps 1808
    // bytes. A full buffer is written only when more bytes arrive.
    for (size_t done = buffer_.append(bytes, count); done < count; done += buffer_.append(bytes + done, count - done)) {
      writeOut();
    }
  }

  void flush() override {
    writeOut();
    require(inner_, u"BufferedFile::flush")->flush();
  }

  uint64_t seek(int64_t offset, SeekOrigin origin) override {
    IFileEx* const file = require(seekable_, u"BufferedFile::seek");
    writeOut();
    if (!writing_ && origin != SeekOrigin::End) {
      // The inner file is ahead of the caller by the unread bytes: if it stands at 8192 with 100
      // unread, the caller is at 8092. A target within the buffer then only moves the read
      // position.
      const uint64_t position = file->seek(0, SeekOrigin::Current) - buffer_.unread();
      uint64_t target = origin == SeekOrigin::Current ? position : 0;
      if (origin == SeekOrigin::Begin || origin == SeekOrigin::Current) target += static_cast<uint64_t>(offset);
      if (buffer_.tryMove(static_cast<int64_t>(target - position))) return target;
      offset = static_cast<int64_t>(target);
      // An absolute target is passed on, as an offset from the current position would be counted
      // from where the inner file stands.
      origin = SeekOrigin::Begin;
    }
    const uint64_t reached = file->seek(offset, origin);
    // Cleared only after the seek has worked, so a failed one leaves the buffer matching the inner
    // file.
    buffer_.clear();
    return reached;
  }

  uint64_t setEOF() override {
    IFileEx* const file = require(seekable_, u"BufferedFile::setEOF");
    writeOut();
    dropReadAhead(u"BufferedFile::setEOF");
    return file->setEOF();
  }

 private:
  template <class File>
  File* require(const InterfacePtr<File>& file, const char16_t* operation) {
    if (!file) throw_unexpected_call(url(), operation);
    return file.get();
  }

  /// Bytes that can't be written stay for the next attempt, but the destructor makes none.
  void writeOut() {
    const std::string_view pending = buffer_.content();
    if (!writing_ || pending.empty()) return;
    // Set ahead of the write, so that it stays true if the write raises. The next success resets
    // it.
    writeFailed_ = true;
    inner_->write(pending.data(), pending.size());
    writeFailed_ = false;
    buffer_.clear();
  }

  /// Brings the inner file back to where the caller thinks it is.
  void dropReadAhead(const char16_t* operation) {
    // With nothing unread no seek is needed, so a file that can't seek may still be written to.
    if (const size_t unread = buffer_.unread(); unread > 0) {
      require(seekable_, operation)->seek(-static_cast<int64_t>(unread), SeekOrigin::Current);
    }
    buffer_.clear();
  }

  InterfacePtr<IFile> inner_;
  // The same file as inner_, or null when it has no IFileEx.
  InterfacePtr<IFileEx> seekable_;
  FileBuffer buffer_;
  // Stays true after the buffer has been written out, until the next read or init. While it is
  // true, unread() counts bytes that wait to be written, so writeOut has to come before any use of
  // it.
  bool writing_ = false;
  bool writeFailed_ = false;
};

const ClassEntry<BufferedFile> kBufferedFileClass{kBufferedFileClsid};

class ReadOnlyBufferedFile final : public Implements<ReadOnlyBufferedFile, IFile> {
 public:
  ReadOnlyBufferedFile(IFile* inner, size_t capacity) : inner_(inner), buffer_(capacity) {}

  URL url() override { return inner_->url(); }
  size_t read(void* buffer, size_t count) override { return buffer_.read(inner_.get(), buffer, count); }
  void write(const void*, size_t) override { throw_unsupported_operation(); }
  void flush() override { throw_unsupported_operation(); }

 private:
  InterfacePtr<IFile> inner_;
  FileBuffer buffer_;
};

}  // namespace

InterfacePtr<IFileEx> create_buffered_file(IFile* file, size_t capacity) {
  check_arguments(file, capacity);
  // A file that is already buffered is returned as it is, and `capacity` has no effect on it.
  if (query<IBufferedFile>(file)) return query<IFileEx>(file);
  auto buffered = make<BufferedFile>();
  buffered->init(file, capacity);
  return buffered;
}

InterfacePtr<IFile> create_buffered_file_ro(IFile* file, size_t capacity) {
  // ReadOnlyBufferedFile uses its file without a check of its own, so null has to be refused here.
  check_arguments(file, capacity);
  return make<ReadOnlyBufferedFile>(file, capacity);
}

}  // namespace vorn
