#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/files/posix_calls.h"

namespace vorn::platform {
namespace {

constexpr int64_t kUnixEpochSeconds = 11'644'473'600;
constexpr uint64_t kUnitsPerSecond = 10'000'000;
constexpr uint32_t kNanosecondsPerUnit = 100;

FileTime to_file_time(const statx_timestamp& time) noexcept {
  if (time.tv_sec < -kUnixEpochSeconds) return 0;
  const uint64_t seconds = static_cast<uint64_t>(time.tv_sec) + kUnixEpochSeconds;
  return seconds * kUnitsPerSecond + time.tv_nsec / kNanosecondsPerUnit;
}

FileKind kind_of(mode_t mode) noexcept {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Folder;
  return S_ISLNK(mode) ? FileKind::Link : FileKind::Other;
}

}  // namespace

ErrorCode path_error(int folder, const std::string& path) {
  if (errno != ENOENT) return last_error();
  const size_t separator = path.rfind('/', path.find_last_not_of('/'));
  if (separator == std::string::npos) return path.empty() ? kErrorPathNotFound : kErrorFileNotFound;
  struct stat parent {};
  return ::fstatat(folder, path.substr(0, separator + 1).c_str(), &parent, 0) == 0 ? kErrorFileNotFound
                                                                                   : kErrorPathNotFound;
}

ErrorCode status_at(int folder, const char* path, int flags, FileStatus& out) noexcept {
  struct statx found {};
  if (::statx(folder, path, flags, STATX_BASIC_STATS | STATX_BTIME, &found) != 0) return last_error();
  out.kind = kind_of(found.stx_mode);
  out.readOnly = (found.stx_mode & S_IWUSR) == 0;
  out.permissions = found.stx_mode & (S_IRWXU | S_IRWXG | S_IRWXO | S_ISUID | S_ISGID | S_ISVTX);
  out.size = out.kind == FileKind::Regular ? found.stx_size : 0;
  out.created = to_file_time((found.stx_mask & STATX_BTIME) != 0 ? found.stx_btime : found.stx_mtime);
  out.accessed = to_file_time(found.stx_atime);
  out.modified = to_file_time(found.stx_mtime);
  out.identity = {makedev(found.stx_dev_major, found.stx_dev_minor), found.stx_ino};
  out.isOwn = found.stx_uid == ::geteuid();
  return 0;
}

timespec to_timespec(std::optional<FileTime> time) noexcept {
  if (!time) return {.tv_sec = 0, .tv_nsec = UTIME_OMIT};
  return {.tv_sec = static_cast<time_t>(*time / kUnitsPerSecond) - kUnixEpochSeconds,
          .tv_nsec = static_cast<int32_t>(*time % kUnitsPerSecond * kNanosecondsPerUnit)};
}

}  // namespace vorn::platform
