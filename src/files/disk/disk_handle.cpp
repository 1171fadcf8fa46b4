/*
 * Wraps a platform file so that its error codes become file exceptions that carry the URL. open()
 * translates the mode bits into the platform's options and remembers URL and mode for later
 * messages and access checks. The other operations pass their result through check(), except
 * tryLock() and tryUnlock(), which answer with false where failure is an expected outcome.
 */
#include "files/disk/disk_handle.h"

#include <optional>

#include <vorn/base/io/open_mode.h>
#include <vorn/errors/file_exception.h>
#include <vorn/threads/resource_control.h>

#include "files/disk/local_path.h"
#include "platform/system_error.h"

namespace vorn {
namespace {

using platform::Access;
using platform::Creation;
using platform::SeekFrom;

/// Nothing for a combination of bits that has no meaning.
std::optional<Creation> creation_of(int32_t mode) {
  // Only the bits that decide about creation are compared, so sharing and other flags don't matter
  // here. Writing alone empties an existing file unless kOpenKeep is set, while reading and
  // writing together needs a file that exists. Reading with kOpenKeep matches no case and is
  // refused.
  switch (mode & (kOpenReadWrite | kOpenKeep | kOpenTruncate | kOpenNew)) {
    case kOpenRead:
    case kOpenReadWrite:
    case kOpenReadWrite | kOpenKeep:
      return Creation::OpenExisting;
    case kOpenWrite | kOpenKeep:
      return Creation::OpenOrCreate;
    case kOpenWrite:
    case kOpenWrite | kOpenTruncate:
    case kOpenReadWrite | kOpenTruncate:
      return Creation::EmptyOrCreate;
    case kOpenWrite | kOpenNew:
    case kOpenReadWrite | kOpenNew:
      return Creation::CreateNew;
    default:
      return std::nullopt;
  }
}

// Serves both for what the handle itself may do and for what it lets others do; the caller passes
// the matching pair of bits.
Access access_of(int32_t mode, int32_t readBit, int32_t writeBit) {
  if ((mode & writeBit) != 0) return (mode & readBit) != 0 ? Access::ReadWrite : Access::Write;
  return (mode & readBit) != 0 ? Access::Read : Access::None;
}

SeekFrom seek_from(SeekOrigin origin) {
  if (origin == SeekOrigin::Current) return SeekFrom::Current;
  return origin == SeekOrigin::End ? SeekFrom::End : SeekFrom::Begin;
}

}  // namespace

void DiskHandle::open(const URL& url, int32_t mode, const char16_t* operation) {
  const std::optional<Creation> creation = creation_of(mode);
  if (!creation) throw_wrong_parameter(url, operation, u"mode");
  const bool mapped = (mode & kOpenMapped) != 0;
  const platform::OpenOptions options{.access = access_of(mode, kOpenRead, kOpenWrite),
                                      .sharing = access_of(mode, kShareRead, kShareWrite),
                                      .creation = *creation,
                                      .isPrivate = !mapped && (mode & kOpenTemporary) != 0,
                                      .randomAccess = mapped || (mode & kOpenRandomAccess) != 0,
                                      .regularOnly = (mode & kOpenRegularOnly) != 0};
  // Copied before the file is opened, so that a failure to copy can't leave an open file without
  // its URL. The members change only once the opening has succeeded.
  URL stored = url;
  if (const platform::ErrorCode error = file_.open(native_path_of(url), options)) {
    throw_file_exception(url, static_cast<int32_t>(error));
  }
  url_ = std::move(stored);
  mode_ = mode;
}

// Guards an operation by the mode given at opening, before the system is asked at all.
void DiskHandle::require(int32_t access, const char16_t* operation) const {
  if (!has(access)) throw_unexpected_call(url_, operation);
}

void DiskHandle::check(platform::ErrorCode error, std::source_location place) const {
  if (error != 0) throw_file_exception(url_, static_cast<int32_t>(error), nullptr, place);
}

size_t DiskHandle::read(void* buffer, size_t count) {
  size_t done = 0;
  check(file_.read(buffer, count, done));
  // Reached only after a successful read, and counts the bytes that arrived, which may be fewer
  // than `count`.
  on_read(done);
  return done;
}

void DiskHandle::write(const void* buffer, size_t count) {
  check(file_.write(buffer, count));
  on_write(count);
}

uint64_t DiskHandle::seek(int64_t offset, SeekOrigin origin) {
  uint64_t position = 0;
  check(file_.seek(offset, seek_from(origin), position));
  return position;
}

// Cuts or extends the file at the current position, which is also the new size that it returns. A
// seek by 0 from the current position only asks where that is.
uint64_t DiskHandle::setEOF() {
  const uint64_t position = seek(0, SeekOrigin::Current);
  check(file_.resize(position));
  return position;
}

void DiskHandle::lock(uint64_t offset, uint64_t length) {
  if (length != 0) check(file_.lock(offset, static_cast<uint32_t>(length), platform::LockType::Exclusive));
}

bool DiskHandle::tryLock(uint64_t offset, uint64_t length, platform::LockType type) {
  if (length == 0) return true;
  const platform::ErrorCode error = file_.lock(offset, static_cast<uint32_t>(length), type);
  // These two errors mean that the range is already locked, which is an answer and not a failure.
  // Any other error is thrown.
  if (error == platform::kErrorLockViolation || error == platform::kErrorLockFailed) return false;
  check(error);
  return true;
}

bool DiskHandle::tryUnlock(uint64_t offset, uint64_t length) {
  const auto counted = static_cast<uint32_t>(length);
  // An empty range counts as unlocked, just as tryLock() counts it as locked, so the two stay in
  // balance.
  return counted == 0 || file_.unlock(offset, counted);
}

}  // namespace vorn
