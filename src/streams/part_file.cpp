/*
 * Wraps a base file in one of two ways: as a window onto a range of its bytes, or as the same file
 * under a URL of the caller's choice. Both wrappers reach the base through BaseFile, which looks
 * up the optional extensions once, when it is built, and raises FileException when an operation
 * needs a missing one. An init() has to bind a base before the wrappers can read. The windowed
 * wrapper keeps its own position and refuses writing, while the named one hands each operation on
 * and keeps no position.
 */
#include <algorithm>

#include <vorn/base/com/implements.h>
#include <vorn/errors/file_exception.h>
#include <vorn/scom/class_map.h>
#include <vorn/streams/part_file.h>

namespace vorn {
namespace {

/// The file behind a filter, with whichever extensions it has. An operation that needs a missing one raises
/// FileException.
class BaseFile {
 public:
  BaseFile() = default;
  explicit BaseFile(IFile* file)
      : file_(file), seekable_(query<IFileEx>(file)), lockable_(query<ILockableFile>(file)) {}

  bool canSeek() const { return seekable_ != nullptr; }
  bool canLock() const { return lockable_ != nullptr; }

  IFile* file(const char16_t* operation) const { return require(file_, operation); }
  IFileEx* seekable(const char16_t* operation) const { return require(seekable_, operation); }
  ILockableFile* lockable(const char16_t* operation) const { return require(lockable_, operation); }

  [[noreturn]] void refuse(const char16_t* operation) const {
    throw_unexpected_call(file_ ? file_->url() : URL(), operation);
  }

 private:
  template <class File>
  File* require(const InterfacePtr<File>& file, const char16_t* operation) const {
    // A wrapper that was not yet bound fails here too; refuse() then reports an empty URL.
    if (!file) refuse(operation);
    return file.get();
  }

  InterfacePtr<IFile> file_;
  InterfacePtr<IFileEx> seekable_;
  InterfacePtr<ILockableFile> lockable_;
};

class PartFile final : public ImplementsAggregatable<PartFile, ListedAs<IFileEx, IFile>, IPartFile> {
 public:
  void* queryOther(const IID& iid) {
    // Seeking is offered just when the base can do it, so a caller's query tells in advance
    // whether seek() would be refused.
    return iid == IFileEx::kIid && base_.canSeek() ? InterfacePtr<IFileEx>(this).detach() : nullptr;
  }

  void init(IFile* base, uint64_t length) override {
    BaseFile file(base);
    // The window begins where the base stands now. Without seeking that place can't be asked for,
    // so start_ stays 0 and read() takes the bytes as they come. Working on a local BaseFile
    // leaves the earlier binding untouched if this seek throws.
    start_ = file.canSeek() ? file.seekable(u"PartFile::init")->seek(0, SeekOrigin::Current) : 0;
    base_ = std::move(file);
    length_ = length;
    position_ = 0;
  }

  void init(IFileEx* base) override {
    // Rewinding first makes the other init() find start 0, so the window spans the whole file. The
    // last seek leaves the base at its end, which does no harm because read() positions it anew.
    if (base) base->seek(0, SeekOrigin::Begin);
    init(base, 0);
    if (base) length_ = base->seek(0, SeekOrigin::End) - start_;
  }

  URL url() override { return {}; }

  size_t read(void* buffer, size_t count) override {
    constexpr const char16_t* kOperation = u"PartFile::read";
    IFile* const file = base_.file(kOperation);
    // position_ stays at or below length_, so the subtraction can't wrap. With length 10 and
    // position 7, a request for 5 bytes becomes 3.
    count = std::min(count, length_ - position_);
    if (count == 0) return 0;
    // Other users of the base may have moved it since the last read, so its position is set each
    // time.
    if (base_.canSeek()) base_.seekable(kOperation)->seek(static_cast<int64_t>(start_ + position_), SeekOrigin::Begin);
    count = file->read(buffer, count);
    position_ += count;
    return count;
  }

  void write(const void*, size_t) override { base_.refuse(u"PartFile::write"); }
  void flush() override {}

  uint64_t seek(int64_t offset, SeekOrigin origin) override {
    if (!base_.canSeek()) base_.refuse(u"PartFile::seek");
    const uint64_t from = clamped_seek(0, origin, position_, length_);
    const uint64_t target = clamped_seek(offset, origin, position_, length_);
    // An offset of 0 gives the origin itself, and the distance from there shows whether the target
    // was cut off. At position 7, an offset of -9 that is stopped at 0 gives a distance of -7, so
    // the position stays 7. A target past length_ is ignored as well.
    const bool unclamped = target - from == static_cast<uint64_t>(offset);
    if (unclamped && target <= length_) position_ = target;
    return position_;
  }

  uint64_t setEOF() override { base_.refuse(u"PartFile::setEOF"); }

 private:
  BaseFile base_;
  uint64_t start_ = 0;
  uint64_t length_ = 0;
  uint64_t position_ = 0;
};

const ClassEntry<PartFile> kPartFileClass{kPartFileClsid};

class NamedFile final : public ImplementsAggregatable<NamedFile, ListedAs<ILockableFile, IFile>, INamedFile> {
 public:
  void* queryOther(const IID& iid) {
    // One ILockableFile pointer answers both queries, which relies on that interface extending
    // IFileEx. A base that can seek but not lock still gets IFileEx.
    const bool offered = (iid == IFileEx::kIid && base_.canSeek()) || (iid == ILockableFile::kIid && base_.canLock());
    return offered ? InterfacePtr<ILockableFile>(this).detach() : nullptr;
  }

  void init(IFile* base, const URL& url) override {
    url_ = url;
    base_ = BaseFile(base);
  }

  URL url() override { return url_; }
  size_t read(void* buffer, size_t count) override { return base_.file(u"NamedFile::read")->read(buffer, count); }
  void write(const void* buffer, size_t count) override { base_.file(u"NamedFile::write")->write(buffer, count); }
  void flush() override { base_.file(u"NamedFile::flush")->flush(); }

  uint64_t seek(int64_t offset, SeekOrigin origin) override {
    return base_.seekable(u"NamedFile::seek")->seek(offset, origin);
  }
  uint64_t setEOF() override { return base_.seekable(u"NamedFile::setEOF")->setEOF(); }

  void lock(uint64_t offset, uint64_t length) override { base_.lockable(u"NamedFile::lock")->lock(offset, length); }
  void unlock(uint64_t offset, uint64_t length) override {
    base_.lockable(u"NamedFile::unlock")->unlock(offset, length);
  }
  bool tryLock(uint64_t offset, uint64_t length) override {
    return base_.lockable(u"NamedFile::tryLock")->tryLock(offset, length);
  }

 private:
  BaseFile base_;
  URL url_;
};

const ClassEntry<NamedFile> kNamedFileClass{kNamedFileClsid};

}  // namespace
}  // namespace vorn
