#include "storage/host_files.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include <halvo/buffer_pool.h>
#include <halvo/map.h>
#include <halvo/vector.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/base/io/url.h>
#include <vorn/errors/exception.h>
#include <vorn/errors/tech_log.h>

namespace vorn::storage {
namespace {

/// The wrapped file and what it offers besides IFileEx.
template <class Self>
class Wrapper : public Implements<Self, ListedAs<ILockableFile, IFileEx>, ListedAs<IChangeScope>> {
 public:
  explicit Wrapper(IFileEx* file)
      : file_(file), lockable_(query<ILockableFile>(file)), scope_(query<IChangeScope>(file)) {}

  void* queryOther(const IID& iid) {
    if (iid == IChangeScope::kIid && scope_) return InterfacePtr<IChangeScope>(this).detach();
    return iid == ILockableFile::kIid && lockable_ ? InterfacePtr<ILockableFile>(this).detach() : nullptr;
  }

  URL url() override { return file_->url(); }
  void lock(uint64_t offset, uint64_t length) override { lockable_->lock(offset, length); }
  void unlock(uint64_t offset, uint64_t length) override { lockable_->unlock(offset, length); }
  bool tryLock(uint64_t offset, uint64_t length) override { return lockable_->tryLock(offset, length); }
  void beginChange() override { scope_->beginChange(); }
  void endChange() noexcept override { scope_->endChange(); }
  std::optional<uint64_t> ownWrites() override { return scope_->ownWrites(); }

 protected:
  void place(uint64_t position) { file_->seek(static_cast<int64_t>(position), SeekOrigin::Begin); }

  InterfacePtr<IFileEx> file_;
  InterfacePtr<ILockableFile> lockable_;
  InterfacePtr<IChangeScope> scope_;
};

class CachingFile final : public Wrapper<CachingFile> {
 public:
  static constexpr size_t kDirectRead = 512;

  explicit CachingFile(IFileEx* file) : Wrapper(file) {
    position_ = file->seek(0, SeekOrigin::Current);
    length_ = file->seek(0, SeekOrigin::End);
    place(position_);
  }

  ~CachingFile() {
    try {
      place(position_);
    } catch (const Exception&) {
      // The position matters only to a later user of the wrapped file.
    }
  }

  size_t read(void* buffer, size_t count) override {
    const uint64_t available = position_ < length_ ? std::min<uint64_t>(count, length_ - position_) : 0;
    if (available == 0) return 0;
    if (count > kDirectRead) {
      place(position_);
      const size_t done = file_->read(buffer, count);
      position_ += done;
      return done;
    }
    const auto size = static_cast<size_t>(available);
    Piece& piece = cover(position_, size);
    std::memcpy(buffer, piece.bytes.data() + (position_ - piece.start), size);
    position_ += size;
    return size;
  }

  void write(const void* buffer, size_t count) override {
    place(position_);
    file_->write(buffer, count);
    const auto* bytes = static_cast<const char*>(buffer);
    if (count > kDirectRead) {
      // Pieces that the write covers whole go, so that each piece is passed over once, however many large writes
      // cross its range; the others keep their bytes true.
      const uint64_t end = position_ + count;
      for (auto it = firstEndingAfter(position_); it != pieces_.end() && it->first < end;) {
        if (it->first >= position_ && it->second.end() <= end) {
          it = pieces_.erase(it);
        } else {
          copyInto(it->second, position_, bytes, count);
          ++it;
        }
      }
    } else if (count > 0) {
      copyInto(merge(position_, count, false), position_, bytes, count);
    }
    position_ += count;
    length_ = std::max(length_, position_);
  }

  void flush() override { file_->flush(); }

  uint64_t seek(int64_t offset, SeekOrigin origin) override {
    const uint64_t from = origin == SeekOrigin::Current ? position_ : origin == SeekOrigin::End ? length_ : 0;
    const auto step = static_cast<uint64_t>(offset);
    if (origin != SeekOrigin::Current && origin != SeekOrigin::End) {
      position_ = step;
    } else if (offset < 0 && 0 - step > from) {
      position_ = 0;
    } else {
      position_ = from + step;
    }
    return position_;
  }

  /// The file ends at the position: an element's setEOF() gives 0, not its length.
  uint64_t setEOF() override {
    place(position_);
    file_->setEOF();
    length_ = position_;
    for (auto it = firstEndingAfter(length_); it != pieces_.end();) {
      if (it->first >= length_) {
        it = pieces_.erase(it);
      } else {
        it->second.bytes.resize(static_cast<size_t>(length_ - it->first));
        ++it;
      }
    }
    return length_;
  }

 private:
  struct Piece {
    uint64_t start;
    halvo::Vector<char> bytes;
    uint64_t end() const { return start + bytes.size(); }
  };
  using Pieces = halvo::Map<uint64_t, Piece, std::less<>>;

  /// The first piece that ends after `offset`: pieces don't overlap, so their ends are ordered as their starts.
  Pieces::iterator firstEndingAfter(uint64_t offset) {
    auto it = pieces_.upper_bound(offset);
    if (it != pieces_.begin() && std::prev(it)->second.end() > offset) --it;
    return it;
  }

  static void copyInto(Piece& piece, uint64_t start, const char* bytes, size_t count) {
    const uint64_t from = std::max(start, piece.start);
    const uint64_t to = std::min(start + count, piece.end());
    if (from < to) std::memcpy(piece.bytes.data() + (from - piece.start), bytes + (from - start), to - from);
  }

  /// One piece for [start, start + count) and every piece that overlaps it; the gaps are read from the file when
  /// `fill` is set.
  Piece& merge(uint64_t start, size_t count, bool fill) {
    const uint64_t end = start + count;
    auto first = firstEndingAfter(start);
    auto last = first;
    while (last != pieces_.end() && last->first < end) ++last;
    if (first != last && std::next(first) == last && first->first <= start && first->second.end() >= end) {
      return first->second;
    }
    const uint64_t from = first != last ? std::min(start, first->first) : start;
    const uint64_t to = first != last ? std::max(end, std::prev(last)->second.end()) : end;
    Piece merged{from, halvo::Vector<char>(static_cast<size_t>(to - from))};
    uint64_t covered = from;
    const auto readGap = [&](uint64_t gapEnd) {
      if (fill && covered < gapEnd) {
        place(covered);
        read_fully(file_.get(), merged.bytes.data() + (covered - from), static_cast<size_t>(gapEnd - covered));
      }
    };
    for (auto it = first; it != last; ++it) {
      readGap(it->first);
      std::memcpy(merged.bytes.data() + (it->first - from), it->second.bytes.data(), it->second.bytes.size());
      covered = it->second.end();
    }
    readGap(to);
    pieces_.erase(first, last);
    return pieces_.emplace(from, std::move(merged)).first->second;
  }

  Piece& cover(uint64_t start, size_t count) { return merge(start, count, true); }

  Pieces pieces_;
  uint64_t length_ = 0;
  uint64_t position_ = 0;
};

class BufferedFile final : public Wrapper<BufferedFile> {
 public:
  static constexpr size_t kCapacity = 8192;

  BufferedFile(IFileEx* file, uint32_t mode)
      : Wrapper(file), readable_((mode & kOpenRead) != 0), writable_((mode & kOpenWrite) != 0) {
    position_ = file->seek(0, SeekOrigin::Current);
    length_ = hostLength_ = file->seek(0, SeekOrigin::End);
  }

  ~BufferedFile() {
    if (failed_) return;
    try {
      writeBack();
      applyLength();
      place(position_);
    } catch (const Exception& e) {
      write_exception_to_techlog(e);
    }
  }

  size_t read(void* buffer, size_t count) override {
    if (!readable_) {
      place(position_);
      const size_t done = file_->read(buffer, count);
      position_ += done;
      return done;
    }
    if (position_ >= length_) return 0;
    count = static_cast<size_t>(std::min<uint64_t>(count, length_ - position_));
    auto* bytes = static_cast<char*>(buffer);
    if (count >= kCapacity || direct_ > 0) {
      settle();
      place(position_);
      const size_t done = read_fully(file_.get(), bytes, count);
      position_ += done;
      return done;
    }
    size_t done = 0;
    while (done < count) {
      if (position_ < start_ || position_ >= start_ + fill_) {
        refill(position_);
        if (fill_ == 0) break;
      }
      const size_t piece = std::min<size_t>(count - done, static_cast<size_t>(start_ + fill_ - position_));
      std::memcpy(bytes + done, buffer_.get() + (position_ - start_), piece);
      done += piece;
      position_ += piece;
    }
    return done;
  }

  void write(const void* buffer, size_t count) override {
    if (count == 0) return;
    const Operation operation(*this);
    const auto* bytes = static_cast<const char*>(buffer);
    if (count >= kCapacity || direct_ > 0 || !writable_) {
      settle();
      place(position_);
      try {
        file_->write(bytes, count);
      } catch (...) {
        relearn();
        throw;
      }
      // The buffer keeps what it holds of the range true.
      const uint64_t from = std::max(position_, start_);
      const uint64_t to = std::min(position_ + count, start_ + fill_);
      if (from < to) std::memcpy(buffer_.get() + (from - start_), bytes + (from - position_), to - from);
      position_ += count;
      hostLength_ = std::max(hostLength_, position_);
      length_ = std::max(length_, position_);
      return;
    }
    // The buffer holds one run of bytes from its start, each read from the file or written here: a write that would
    // leave a gap in it starts a new run.
    for (size_t done = 0; done < count;) {
      if (position_ < start_ || position_ > start_ + fill_ || position_ >= start_ + kCapacity) refill(position_);
      const size_t piece = std::min<size_t>(count - done, static_cast<size_t>(start_ + kCapacity - position_));
      std::memcpy(buffer_.get() + (position_ - start_), bytes + done, piece);
      done += piece;
      position_ += piece;
      fill_ = std::max<size_t>(fill_, static_cast<size_t>(position_ - start_));
      dirty_ = true;
      length_ = std::max(length_, position_);
    }
  }

  void flush() override {
    const Operation operation(*this);
    settle();
    file_->flush();
  }

  uint64_t seek(int64_t offset, SeekOrigin origin) override {
    return position_ = wrapping_seek(offset, origin, position_, length_);
  }

  /// A change of a storage on this file reaches anywhere in it, so the buffer is written back and stands aside until
  /// the change ends.
  void beginChange() override {
    scope_->beginChange();
    if (direct_++ > 0) return;
    try {
      const Operation operation(*this);
      settle();
      fill_ = 0;
    } catch (...) {
      --direct_;
      scope_->endChange();
      throw;
    }
  }

  void endChange() noexcept override {
    --direct_;
    scope_->endChange();
  }

  /// Passed on at once: a cut that waited could let the wrapped file keep old bytes where it grows again.
  uint64_t setEOF() override {
    const Operation operation(*this);
    writeBack();
    // The element may refuse the cut; then the buffer stays as it was.
    place(position_);
    file_->setEOF();
    length_ = hostLength_ = position_;
    fill_ = start_ >= length_ ? 0 : std::min<size_t>(fill_, static_cast<size_t>(length_ - start_));
    return position_;
  }

 private:
  /// Marks a change, so that the end doesn't repeat a failed one.
  class Operation {
   public:
    explicit Operation(BufferedFile& file) : file_(file) { file_.failed_ = true; }
    ~Operation() {
      if (std::uncaught_exceptions() == exceptions_) file_.failed_ = false;
    }

   private:
    BufferedFile& file_;
    int exceptions_ = std::uncaught_exceptions();
  };

  void writeBack() {
    if (!dirty_) return;
    place(start_);
    file_->write(buffer_.get(), fill_);
    hostLength_ = std::max<uint64_t>(hostLength_, start_ + fill_);
    dirty_ = false;
  }

  void applyLength() {
    if (length_ == hostLength_) return;
    place(length_);
    file_->setEOF();
    hostLength_ = length_;
  }

  void settle() {
    writeBack();
    applyLength();
  }

  /// After a write that failed halfway the wrapped file may hold a part of it, as a storage keeps what fits before
  /// its file passes its range: the buffer, written back before, gives up the range, and the length is the file's.
  void relearn() noexcept {
    fill_ = 0;
    try {
      length_ = hostLength_ = file_->seek(0, SeekOrigin::End);
    } catch (const Exception&) {
      // The failure of the write says more.
    }
  }

  void refill(uint64_t position) {
    settle();
    start_ = position;
    fill_ = 0;
    if (position < hostLength_) {
      place(position);
      fill_ = read_fully(file_.get(), buffer_.get(), kCapacity);
    }
  }

  halvo::PooledBlock<kCapacity> buffer_;
  /// Without them the element refuses every read or every write, and does so at once.
  const bool readable_;
  const bool writable_;
  /// The changes held through this file, during which reads and writes go straight to the wrapped one.
  uint32_t direct_ = 0;
  uint64_t start_ = 0;
  size_t fill_ = 0;
  bool dirty_ = false;
  bool failed_ = false;
  uint64_t length_ = 0;
  uint64_t hostLength_ = 0;
  uint64_t position_ = 0;
};

class PreallocatingFile final : public Wrapper<PreallocatingFile> {
 public:
  PreallocatingFile(IFileEx* file, uint64_t granularity) : Wrapper(file), granularity_(granularity) {
    length_ = allocated_ = file->seek(0, SeekOrigin::End);
    place(0);
  }

  ~PreallocatingFile() {
    try {
      place(length_);
      file_->setEOF();
      place(position_);
    } catch (const Exception& e) {
      write_exception_to_techlog(e);
    }
  }

  size_t read(void* buffer, size_t count) override {
    if (position_ >= length_) return 0;
    const size_t done = file_->read(buffer, static_cast<size_t>(std::min<uint64_t>(count, length_ - position_)));
    position_ += done;
    return done;
  }

  void write(const void* buffer, size_t count) override {
    file_->write(buffer, count);
    position_ += count;
    length_ = std::max(length_, position_);
    allocated_ = std::max(allocated_, position_);
  }

  void flush() override { file_->flush(); }

  /// Seeks from the end count from the logical length, not from the room allocated.
  uint64_t seek(int64_t offset, SeekOrigin origin) override {
    if (origin == SeekOrigin::End) {
      position_ = file_->seek(static_cast<int64_t>(length_) + offset, SeekOrigin::Begin);
    } else {
      position_ = file_->seek(offset, origin);
    }
    return position_;
  }

  /// A grow that fails leaves the wrapper as it was, so that the next one tries again.
  uint64_t setEOF() override {
    if (position_ > allocated_) {
      const uint64_t allocated = position_ / granularity_ * granularity_ + granularity_;
      place(allocated);
      file_->setEOF();
      allocated_ = allocated;
      place(position_);
    }
    length_ = position_;
    return length_;
  }

 private:
  uint64_t granularity_;
  uint64_t length_ = 0;
  uint64_t allocated_ = 0;
  uint64_t position_ = 0;
};

}  // namespace

InterfacePtr<IFileEx> caching_host_file(IFileEx* file) { return make<CachingFile>(file); }

InterfacePtr<IFileEx> buffered_element_file(IFileEx* file, uint32_t mode) { return make<BufferedFile>(file, mode); }

InterfacePtr<IFileEx> preallocating_host_file(IFileEx* file, uint64_t granularity) {
  return make<PreallocatingFile>(file, granularity);
}

}  // namespace vorn::storage
