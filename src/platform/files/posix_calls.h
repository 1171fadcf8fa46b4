#pragma once

#include <cerrno>
#include <ctime>
#include <optional>
#include <string>

#include "platform/files/file_status.h"
#include "platform/system_error.h"

// What the POSIX forms of files and folders share. `folder` is the descriptor that a relative path starts from.

namespace vorn::platform {

/// Repeats a system call for as long as signals interrupt it.
auto uninterrupted(auto call) noexcept {
  auto result = call();
  while (result == -1 && errno == EINTR) result = call();
  return result;
}

/// The error of a system call that gives -1 on failure.
inline ErrorCode error_of(int64_t result) noexcept { return result == -1 ? last_error() : 0; }

/// The error of the call on `path` that has just failed, telling a missing folder from a missing file.
ErrorCode path_error(int folder, const std::string& path);

/// `flags` are those of `statx`.
ErrorCode status_at(int folder, const char* path, int flags, FileStatus& out) noexcept;

/// No time gives the value that leaves a file's time alone.
timespec to_timespec(std::optional<FileTime> time) noexcept;

}  // namespace vorn::platform
