/*
 * Wraps an open file so that it reports another URL, while the other operations go to the file
 * itself. The wrapper asks the file once, when it is built, which further interfaces it has, and
 * keeps the answers. A query then offers just those, which keeps the methods behind a missing
 * interface out of a caller's reach.
 */
#include "files/schemes/aliased_file.h"

#include <utility>

#include <vorn/base/com/implements.h>
#include <vorn/calendar/date.h>

namespace vorn {
namespace {

class AliasedFile final : public Implements<AliasedFile, ListedAs<ITimedLockFile, IFile>, ListedAs<INativeFile>> {
 public:
  AliasedFile(InterfacePtr<IFile> file, URL url) : file_(std::move(file)), url_(std::move(url)) {}

  void* queryOther(const IID& iid) {
    // The result is an untyped pointer that carries a reference for the caller. The conversion to
    // the interface has to happen before the type is lost, as INativeFile is a base apart from
    // ITimedLockFile.
    if (iid == INativeFile::kIid && native_) return InterfacePtr<INativeFile>(this).detach();
    const bool offered = (iid == IFileEx::kIid && seekable_) || (iid == ILockableFile::kIid && lockable_) ||
                         (iid == ITimedLockFile::kIid && timed_);
    // One pointer answers for all three ids, which relies on ITimedLockFile extending the other
    // two in a single line.
    return offered ? InterfacePtr<ITimedLockFile>(this).detach() : nullptr;
  }

  URL url() override { return url_; }
  size_t read(void* buffer, size_t count) override { return file_->read(buffer, count); }
  void write(const void* buffer, size_t count) override { file_->write(buffer, count); }
  void flush() override { file_->flush(); }

  // There is no test for null here or in the methods below, because queryOther gives out an
  // interface only if the matching pointer is set.
  uint64_t seek(int64_t offset, SeekOrigin origin) override { return seekable_->seek(offset, origin); }
  uint64_t setEOF() override { return seekable_->setEOF(); }

  void lock(uint64_t offset, uint64_t length) override { lockable_->lock(offset, length); }
  void unlock(uint64_t offset, uint64_t length) override { lockable_->unlock(offset, length); }
  bool tryLock(uint64_t offset, uint64_t length) override { return lockable_->tryLock(offset, length); }

  bool lockWithTimeout(uint64_t offset, uint64_t length, LockKind kind, uint32_t timeoutMs,
                       uint32_t& waitedMs) override {
    return timed_->lockWithTimeout(offset, length, kind, timeoutMs, waitedMs);
  }
  bool tryUnlock(uint64_t offset, uint64_t length) override { return timed_->tryUnlock(offset, length); }

  void reopen() override { native_->reopen(); }
  void close() override { native_->close(); }
  Date modificationTime() override { return native_->modificationTime(); }
  bool setModificationTime(const Date& time) override { return native_->setModificationTime(time); }
  void flushFileBuffers() override { native_->flushFileBuffers(); }

 private:
  const InterfacePtr<IFile> file_;
  // Members are initialised in the order of their declaration, so the file must stay ahead of the
  // queries made on it.
  const InterfacePtr<IFileEx> seekable_ = query<IFileEx>(file_);
  const InterfacePtr<ILockableFile> lockable_ = query<ILockableFile>(file_);
  const InterfacePtr<ITimedLockFile> timed_ = query<ITimedLockFile>(file_);
  const InterfacePtr<INativeFile> native_ = query<INativeFile>(file_);
  const URL url_;
};

}  // namespace

InterfacePtr<IFile> create_aliased_file(InterfacePtr<IFile> file, URL url) {
  return make<AliasedFile>(std::move(file), std::move(url));
}

}  // namespace vorn
