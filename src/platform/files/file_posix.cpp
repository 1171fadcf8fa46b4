#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/file.h"
#include "platform/files/file_marks.h"
#include "platform/files/posix_calls.h"

namespace vorn::platform {
namespace {

constexpr mode_t kOwnerOnly = 0600;
constexpr mode_t kEverybody = 0666;

int creation_flags(const OpenOptions& options) noexcept {
  const int checks = (options.noFollow ? O_NOFOLLOW : 0) | (options.regularOnly ? O_NONBLOCK : 0);
  if (options.creation == Creation::OpenExisting) return checks;
  return checks | O_CREAT | (options.creation == Creation::CreateNew ? O_EXCL : 0) |
         (options.isPrivate ? O_NOFOLLOW : 0);
}

int whence_of(SeekFrom from) noexcept {
  if (from == SeekFrom::Current) return SEEK_CUR;
  return from == SeekFrom::End ? SEEK_END : SEEK_SET;
}

}  // namespace

ErrorCode File::open(const std::string& path, const OpenOptions& options) { return openAt(AT_FDCWD, path, options); }

ErrorCode File::openAt(int folder, const std::string& path, const OpenOptions& options) {
  // A path such as /proc/self/fd/3 leads to a removed file every time, and then that file is what was meant.
  constexpr int kAttempts = 8;
  for (int attempt = 1;; ++attempt) {
    close();
    bool removedMeanwhile = false;
    ErrorCode error = openDescriptor(folder, path, options);
    if (error == 0) error = admit(folder, path, options, removedMeanwhile);
    if (error != 0) close();
    if (error != 0 || !removedMeanwhile || attempt == kAttempts) return error;
  }
}

ErrorCode File::openDescriptor(int folder, const std::string& path, const OpenOptions& options) {
  const int flags = O_CLOEXEC | O_NOCTTY | creation_flags(options);
  const mode_t permissions = options.isPrivate ? kOwnerOnly : kEverybody;
  const auto attempt = [&](int access) {
    descriptor_ = uninterrupted([&] { return ::openat(folder, path.c_str(), flags | access, permissions); });
    return isOpen();
  };
  // Marks are read locks, so a writer asks for reading too.
  if (attempt(includes(options.access, Access::Write) ? O_RDWR : O_RDONLY)) return 0;
  if (errno == EACCES && options.access == Access::Write && attempt(O_WRONLY)) return 0;
  if (errno == ELOOP && (flags & O_NOFOLLOW) != 0) return kErrorStoppedOnLink;
  // A pipe that nobody reads, or a socket.
  if (errno == ENXIO && options.regularOnly) return kErrorNotAFile;
  return path_error(folder, path);
}

ErrorCode File::admit(int folder, const std::string& path, const OpenOptions& options, bool& removedMeanwhile) {
  // Any other failure means that the file system has no locks, which is no reason to refuse its files.
  const bool onlyReads = !includes(options.access, Access::Write) && includes(options.sharing, Access::Read);
  const bool refused = claim_marks(descriptor_, Marks::ofOpening(options.access, options.sharing),
                                   Marks::againstOpening(options.access, options.sharing),
                                   onlyReads ? ForeignLocks::Pass : options.foreignLocks) == kErrorLockViolation;
  struct stat found {};
  if (::fstat(descriptor_, &found) != 0) return last_error();
  if (S_ISDIR(found.st_mode)) return kErrorAccessDenied;
  if (!S_ISREG(found.st_mode)) return options.regularOnly ? kErrorNotAFile : 0;
  if (refused) return kErrorSharingViolation;

  // Another process may have found the file unmarked between the opening and the marks, and moved it: then the marks
  // guard a file that no longer has this name, which must not be emptied. The opening is made again.
  struct stat named {};
  if (::fstatat(folder, path.c_str(), &named, 0) != 0 || named.st_dev != found.st_dev || named.st_ino != found.st_ino) {
    removedMeanwhile = true;
    return 0;
  }

  removedMeanwhile = found.st_nlink == 0;
  if (options.randomAccess) ::posix_fadvise(descriptor_, 0, 0, POSIX_FADV_RANDOM);
  if (options.creation != Creation::EmptyOrCreate) return 0;
  if (found.st_size != 0) return resize(0);
  // Cutting even an empty file makes ext4 take it for a replaced one, and write it out when it is closed.
  ::futimens(descriptor_, nullptr);
  return 0;
}

void File::close() noexcept {
  if (!isOpen()) return;
  // A view, or a child process between fork and exec, would keep the marks alive.
  clear_all_marks(descriptor_);
  ::close(std::exchange(descriptor_, -1));
  locked_.clear();
}

ErrorCode File::read(void* buffer, size_t count, size_t& done) noexcept {
  const ssize_t result = uninterrupted([&] { return ::read(descriptor_, buffer, count); });
  done = static_cast<size_t>(std::max<ssize_t>(result, 0));
  return error_of(result);
}

ErrorCode File::write(const void* buffer, size_t count) noexcept {
  const auto* rest = static_cast<const std::byte*>(buffer);
  do {
    const ssize_t done = uninterrupted([&] { return ::write(descriptor_, rest, count); });
    if (done == -1) return last_error();
    if (done == 0 && count != 0) return kErrorDiskFull;
    rest += done;
    count -= static_cast<size_t>(done);
  } while (count != 0);
  return 0;
}

ErrorCode File::seek(int64_t offset, SeekFrom from, uint64_t& position) noexcept {
  const off_t reached = ::lseek(descriptor_, offset, whence_of(from));
  if (reached == -1) return errno == EINVAL && offset < 0 ? kErrorNegativeSeek : last_error();
  position = static_cast<uint64_t>(reached);
  return 0;
}

ErrorCode File::resize(uint64_t size) noexcept {
  return error_of(uninterrupted([&] { return ::ftruncate(descriptor_, static_cast<off_t>(size)); }));
}

ErrorCode File::sync() noexcept {
  return error_of(uninterrupted([&] { return ::fsync(descriptor_); }));
}

ErrorCode File::status(FileStatus& out) const noexcept { return status_at(descriptor_, "", AT_EMPTY_PATH, out); }

ErrorCode File::setModificationTime(FileTime time) noexcept {
  const timespec times[] = {to_timespec(std::nullopt), to_timespec(time)};
  return error_of(::futimens(descriptor_, times));
}

ErrorCode File::setPermissions(uint32_t permissions) noexcept {
  return error_of(uninterrupted([&] { return ::fchmod(descriptor_, static_cast<mode_t>(permissions)); }));
}

ErrorCode File::lock(uint64_t offset, uint32_t length, LockType type) {
  if (!isOpen()) return kErrorInvalidHandle;
  if (length == 0) return 0;
  const LockedRange range{offset, length, type};
  if (range.last() < offset) return kErrorInvalidParameter;
  const auto conflicts = [&](const LockedRange& own) {
    return own.overlaps(range) && (type == LockType::Exclusive || own.type == LockType::Exclusive);
  };
  if (std::ranges::any_of(locked_, conflicts)) return kErrorLockViolation;

  // Where this handle holds a shared lock already, the marks are set and must survive a refusal.
  const halvo::Vector<LockedRange> pieces = uncovered(range);
  locked_.insert(std::ranges::upper_bound(locked_, offset, {}, &LockedRange::offset), range);
  for (const LockedRange& piece : pieces) {
    if (const ErrorCode error = claim_marks(descriptor_, Marks::ofRange(piece.offset, piece.length, type),
                                            Marks::againstRange(piece.offset, piece.length, type))) {
      unlock(offset, length);
      return error;
    }
  }
  return 0;
}

bool File::unlock(uint64_t offset, uint32_t length) {
  const auto found = std::ranges::find_if(
      locked_, [&](const LockedRange& own) { return own.offset == offset && own.length == length; });
  if (found == locked_.end()) return false;
  const LockedRange range = *found;
  locked_.erase(found);
  for (const LockedRange& piece : uncovered(range)) {
    clear_marks(descriptor_, Marks::ofRange(piece.offset, piece.length, piece.type));
  }
  return true;
}

halvo::Vector<File::LockedRange> File::uncovered(LockedRange range) const {
  halvo::Vector<LockedRange> pieces;
  for (const LockedRange& own : locked_) {
    if (!own.overlaps(range)) continue;
    if (own.offset > range.offset) {
      pieces.push_back({range.offset, static_cast<uint32_t>(own.offset - range.offset), range.type});
    }
    if (own.last() >= range.last()) return pieces;
    range = {own.last() + 1, static_cast<uint32_t>(range.last() - own.last()), range.type};
  }
  pieces.push_back(range);
  return pieces;
}

}  // namespace vorn::platform
