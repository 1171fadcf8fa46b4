/*
 * Shows the part of a host file that follows a prefix as a file of its own, whose position 0 is
 * the first byte after the prefix. A view has to be attached before use: attaching writes the
 * prefix into an empty host or compares the one already there, and leaves the host at the start of
 * the view. From then on absolute positions and lock ranges are shifted by the prefix length,
 * while reads and writes run at the host's own position, so moving the host directly moves the
 * view too.
 */
#include <optional>
#include <vector>

#include <vorn/base/com/implements.h>
#include <vorn/base/io/failures.h>
#include <vorn/base/io/url.h>
#include <vorn/errors/file_exception.h>
#include <vorn/files/file_contents.h>
#include <vorn/scom/class_map.h>
#include <vorn/storage/offset_sub_stream.h>
#include <vorn/storage/storage_exception.h>

#include "storage/host_files.h"

namespace vorn {
namespace {

/// A storage in an element holds the element's changes through the view as through the element itself.
class OffsetSubStream final
    : public ImplementsAggregatable<OffsetSubStream, IOffsetSubStream, ListedAs<storage::IChangeScope>> {
 public:
  // Answers for the change scope only when attach found one on the host, so a caller that gets the
  // interface here finds scope_ set. The detached pointer hands its reference to the caller.
  void* queryOther(const IID& iid) {
    if (iid != storage::IChangeScope::kIid || !scope_) return nullptr;
    return InterfacePtr<storage::IChangeScope>(this).detach();
  }

  void beginChange() override { scope_->beginChange(); }
  void endChange() noexcept override { scope_->endChange(); }
  std::optional<uint64_t> ownWrites() override { return scope_->ownWrites(); }

  void attach(IFileEx* host, IFileEx* prefix, uint64_t prefixLength) override {
    if (!host || !prefix) throw_illegal_state(u"OffsetSubStream::attach");
    host_ = host;
    scope_ = query<storage::IChangeScope>(host);
    offset_ = prefixLength;
    const uint64_t length = host->seek(0, SeekOrigin::End);
    host->seek(0, SeekOrigin::Begin);
    prefix->seek(0, SeekOrigin::Begin);
    if (length == 0) {
      try {
        // A file error while the prefix is copied reaches the caller as BadFormat with the host's
        // URL.
        copy_file(host, prefix, prefixLength);
      } catch (const FileException&) {
        throw StorageException(StorageError::BadFormat, host->url());
      }
    } else if (length < prefixLength || !samePrefix(host, prefix)) {
      throw StorageException(StorageError::BadFormat, host->url());
    }
    prefix->seek(0, SeekOrigin::Begin);
    if (host->seek(static_cast<int64_t>(offset_), SeekOrigin::Begin) != offset_) {
      throw_illegal_state(u"OffsetSubStream::attach");
    }
  }

  IFileEx* host() override { return host_.get(); }
  bool hasPrefix() override { return offset_ != 0; }

  URL url() override { return host_->url(); }
  size_t read(void* buffer, size_t count) override { return count == 0 ? 0 : host_->read(buffer, count); }
  void write(const void* buffer, size_t count) override { host_->write(buffer, count); }
  void flush() override { host_->flush(); }

  uint64_t seek(int64_t offset, SeekOrigin origin) override {
    uint64_t position = 0;
    switch (origin) {
      case SeekOrigin::Begin:
        // With a prefix of 100 bytes, seek(20, Begin) moves the host to 120 and returns 20. The
        // sum is unsigned, so it wraps instead of overflowing a signed type.
        position = host_->seek(static_cast<int64_t>(static_cast<uint64_t>(offset) + offset_), SeekOrigin::Begin);
        break;
      case SeekOrigin::Current:
        position = host_->seek(offset, SeekOrigin::Current);
        break;
      case SeekOrigin::End:
        position = host_->seek(0, SeekOrigin::End);
        break;
      default:
        return 0;
    }
    return position < offset_ ? 0 : position - offset_;
  }

  uint64_t setEOF() override { return host_->setEOF(); }

  void lock(uint64_t offset, uint64_t length) override { lockable()->lock(offset + offset_, length); }
  void unlock(uint64_t offset, uint64_t length) override { lockable()->unlock(offset + offset_, length); }
  bool tryLock(uint64_t offset, uint64_t length) override { return lockable()->tryLock(offset + offset_, length); }

 private:
  static constexpr size_t kComparePiece = 16384;

  // Needs both files at their start, where attach has put them. A prefix of 20000 bytes is
  // compared as 16384 and then 3616; a short read from either file counts as a difference.
  bool samePrefix(IFileEx* host, IFileEx* prefix) const {
    std::vector<char> ours(kComparePiece);
    std::vector<char> theirs(kComparePiece);
    for (uint64_t done = 0; done < offset_;) {
      const auto piece = static_cast<size_t>(std::min<uint64_t>(kComparePiece, offset_ - done));
      const size_t read = read_fully(host, ours.data(), piece);
      if (read_fully(prefix, theirs.data(), piece) != read || read != piece) return false;
      if (!std::equal(ours.begin(), ours.begin() + static_cast<ptrdiff_t>(piece), theirs.begin())) return false;
      done += piece;
    }
    return true;
  }

  ILockableFile* lockable() {
    // The member keeps the reference, so the raw pointer returned stays valid after this call.
    lockable_ = query<ILockableFile>(host_);
    if (!lockable_) throw_unexpected_call(host_->url(), u"OffsetSubStream::lock");
    return lockable_.get();
  }

  InterfacePtr<IFileEx> host_;
  InterfacePtr<storage::IChangeScope> scope_;
  InterfacePtr<ILockableFile> lockable_;
  uint64_t offset_ = 0;
};

const ClassEntry<OffsetSubStream> kOffsetSubStreamClass{kOffsetSubStreamClsid};

}  // namespace
}  // namespace vorn
