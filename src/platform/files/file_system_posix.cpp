#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/file.h"
#include "platform/files/file_system.h"
#include "platform/files/posix_calls.h"

namespace vorn::platform {
namespace {

constexpr mode_t kPermissionBits = 0777;
constexpr mode_t kModeBits = 07777;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

ErrorCode outcome(int result, int folder, const std::string& path) {
  return result == -1 ? path_error(folder, path) : 0;
}

ErrorCode status_of(int folder, const std::string& path, Links links, FileStatus& out) {
  const ErrorCode error = status_at(folder, path.c_str(), links == Links::Keep ? AT_SYMLINK_NOFOLLOW : 0, out);
  return error == 0 ? 0 : path_error(folder, path);
}

/// Opens a regular file without sharing, so that nobody has it or gets it while its name changes. One that the user
/// can't open stays closed: removing it is a matter of its folder's permissions. A lock that is none of the module's
/// doesn't hold it, as it doesn't hold the system: else anybody who may read a file could keep it from being replaced.
/// What has taken the name since its status was looked at is never followed or waited for, as a pipe would be.
ErrorCode seize(int folder, const std::string& path, const FileStatus& status, File& file) {
  if (status.kind != FileKind::Regular) return 0;
  const ErrorCode error = file.openAt(folder, path,
                                      {.access = Access::Read,
                                       .sharing = Access::None,
                                       .noFollow = true,
                                       .regularOnly = true,
                                       .foreignLocks = ForeignLocks::Pass});
  return error == kErrorSharingViolation ? error : 0;
}

ErrorCode remove_file_at(int folder, const std::string& path) {
  FileStatus status;
  File seized;
  if (const ErrorCode error = status_of(folder, path, Links::Keep, status)) return error;
  if (const ErrorCode error = seize(folder, path, status, seized)) return error;
  return outcome(::unlinkat(folder, path.c_str(), 0), folder, path);
}

ErrorCode remove_folder_at(int folder, const std::string& path) {
  return outcome(::unlinkat(folder, path.c_str(), AT_REMOVEDIR), folder, path);
}

ErrorCode rename_entry(const std::string& from, const std::string& to) {
  return outcome(::rename(from.c_str(), to.c_str()), AT_FDCWD, to);
}

ErrorCode copy_content(File& source, File& target) {
  constexpr size_t kBlockSize = 256 * 1024;
  std::vector<std::byte> block(kBlockSize);
  for (;;) {
    size_t count = 0;
    if (const ErrorCode error = source.read(block.data(), block.size(), count); error != 0 || count == 0) return error;
    if (const ErrorCode error = target.write(block.data(), count)) return error;
  }
}

/// Permissions and time are carried over where the target's file system and owner allow it.
ErrorCode copy_to(File& source, const std::string& to, Creation creation) {
  struct stat original {};
  if (::fstat(source.descriptor(), &original) != 0) return last_error();
  File target;
  FileStatus status;
  if (const ErrorCode error = target.open(to, {.access = Access::Write, .creation = creation})) return error;
  if (const ErrorCode error = target.status(status)) return error;
  if (status.kind != FileKind::Regular) return copy_content(source, target);

  ::fchmod(target.descriptor(), original.st_mode & kPermissionBits);
  if (const ErrorCode error = copy_content(source, target)) return error;
  const timespec times[] = {to_timespec(std::nullopt), original.st_mtim};
  ::futimens(target.descriptor(), times);
  return 0;
}

/// A name in the folder of `path` that is most likely free.
std::string spare_name_beside(const std::string& path) {
  static std::atomic<uint32_t> counter = 0;
  return path.substr(0, path.rfind('/') + 1) + ".moving-" + std::to_string(::getpid()) + '-' +
         std::to_string(::time(nullptr)) + '-' + std::to_string(++counter);
}

ErrorCode move_between_devices(File& source, const std::string& from, const std::string& to) {
  // A symbolic link gives its target's content.
  if (!source.isOpen()) {
    if (const ErrorCode error = source.open(from, {})) return error;
  }
  const std::string spare = spare_name_beside(to);
  ErrorCode error = copy_to(source, spare, Creation::CreateNew);
  if (error == 0) error = rename_entry(spare, to);
  if (error == 0) return error_of(::unlink(from.c_str()));
  if (error != kErrorFileExists) ::unlink(spare.c_str());
  return error;
}

/// The system does nothing when both names lead to one file, even if they are two hard links. Whether they are shows
/// when the first is out of the way.
ErrorCode move_onto_itself(const std::string& from, const std::string& to) {
  const std::string spare = spare_name_beside(from);
  if (const ErrorCode error = rename_entry(from, spare)) return error;
  if (FileStatus other; file_status(to, Links::Keep, other) == 0) return error_of(::unlink(spare.c_str()));
  const ErrorCode error = rename_entry(spare, to);
  if (error != 0) ::rename(spare.c_str(), from.c_str());
  return error;
}

bool leads_to(const std::string& link, const FileStatus& file) {
  FileStatus target;
  return file_status(link, Links::Follow, target) == 0 && target.identity == file.identity;
}

/// Puts the segments of `path` on `pending` so that the first comes off first.
void push_segments(std::string_view path, std::vector<std::string>& pending) {
  for (size_t end = path.size(); end != 0;) {
    const size_t separator = path.rfind('/', end - 1);
    const size_t begin = separator == std::string_view::npos ? 0 : separator + 1;
    if (end > begin) pending.emplace_back(path.substr(begin, end - begin));
    end = begin == 0 ? 0 : begin - 1;
  }
}

std::optional<std::string> link_target(const std::string& path, const struct stat& link) {
  // Some file systems report no size for their links.
  constexpr size_t kLeastRoom = 4096;
  std::string target(std::max(static_cast<size_t>(link.st_size), kLeastRoom) + 1, '\0');
  const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
  // A link that has grown since its status was taken is no longer the one that was looked at.
  if (length < 0 || static_cast<size_t>(length) >= target.size()) return std::nullopt;
  target.resize(static_cast<size_t>(length));
  return target;
}

}  // namespace

std::optional<std::string> resolve_links(const std::string& path, Links last) {
  // The kernel gives up after as many links in one lookup.
  constexpr int kMaxLinks = 40;
  std::string resolved;
  if (!path.starts_with('/')) {
    std::error_code error;
    resolved = std::filesystem::current_path(error).string();
    if (error) return std::nullopt;
    if (resolved == "/") resolved.clear();
  }
  std::vector<std::string> pending;
  push_segments(path, pending);
  bool missing = false;
  for (int links = 0; !pending.empty();) {
    const std::string segment = std::move(pending.back());
    pending.pop_back();
    if (segment == ".") continue;
    if (segment == "..") {
      if (!resolved.empty()) resolved.erase(resolved.rfind('/'));
      continue;
    }
    std::string candidate = resolved;
    candidate += '/';
    candidate += segment;
    struct stat found {};
    if (missing || (last == Links::Keep && pending.empty()) || ::lstat(candidate.c_str(), &found) != 0) {
      missing = true;
      resolved = std::move(candidate);
    } else if (S_ISLNK(found.st_mode)) {
      const std::optional<std::string> target = link_target(candidate, found);
      if (!target || ++links > kMaxLinks) return std::nullopt;
      if (target->starts_with('/')) resolved.clear();
      push_segments(*target, pending);
    } else {
      resolved = std::move(candidate);
    }
  }
  return resolved.empty() ? "/" : resolved;
}

ErrorCode file_status(const std::string& path, Links links, FileStatus& out) {
  return status_of(AT_FDCWD, path, links, out);
}

ErrorCode set_file_times(const std::string& path, std::optional<FileTime> accessed, std::optional<FileTime> modified) {
  const timespec times[] = {to_timespec(accessed), to_timespec(modified)};
  return outcome(::utimensat(AT_FDCWD, path.c_str(), times, 0), AT_FDCWD, path);
}

ErrorCode set_read_only(const std::string& path, bool readOnly) {
  struct stat found {};
  if (::stat(path.c_str(), &found) != 0) return path_error(AT_FDCWD, path);
  const mode_t mode = readOnly ? found.st_mode & ~mode_t{S_IWUSR | S_IWGRP | S_IWOTH} : found.st_mode | S_IWUSR;
  return mode == found.st_mode ? 0 : error_of(::chmod(path.c_str(), mode & kModeBits));
}

ErrorCode create_folder(const std::string& path, bool isPrivate) {
  if (::mkdir(path.c_str(), isPrivate ? S_IRWXU : kPermissionBits) == 0) return 0;
  return errno == EEXIST ? kErrorAlreadyExists : path_error(AT_FDCWD, path);
}

ErrorCode create_user_folder(const std::string& stem, std::string& path) {
  path = stem + std::to_string(::geteuid());
  if (::mkdir(path.c_str(), S_IRWXU) != 0 && errno != EEXIST) return path_error(AT_FDCWD, path);
  struct stat found {};
  if (::lstat(path.c_str(), &found) != 0) return last_error();
  if (!S_ISDIR(found.st_mode) || found.st_uid != ::geteuid()) return kErrorAccessDenied;
  return (found.st_mode & kPermissionBits) == S_IRWXU ? 0 : error_of(::chmod(path.c_str(), S_IRWXU));
}

ErrorCode remove_file(const std::string& path) { return remove_file_at(AT_FDCWD, path); }

ErrorCode remove_folder(const std::string& path) { return remove_folder_at(AT_FDCWD, path); }

ErrorCode copy_file(const std::string& from, const std::string& to) {
  File source;
  if (const ErrorCode error = source.open(from, {.access = Access::Read, .sharing = Access::ReadWrite})) return error;
  FileStatus status;
  if (const ErrorCode error = source.status(status)) return error;
  // Sharing would refuse this too, but not on a file system without locks.
  if (leads_to(to, status)) return kErrorSharingViolation;
  return copy_to(source, to, Creation::EmptyOrCreate);
}

ErrorCode move_file(const std::string& from, const std::string& to) {
  FileStatus sourceStatus;
  File source;
  if (const ErrorCode error = file_status(from, Links::Keep, sourceStatus)) return error;
  if (const ErrorCode error = seize(AT_FDCWD, from, sourceStatus, source)) return error;

  File target;
  if (FileStatus targetStatus; file_status(to, Links::Keep, targetStatus) == 0) {
    if (targetStatus.identity == sourceStatus.identity) return from == to ? 0 : move_onto_itself(from, to);
    // A link that replaced its own target would destroy it.
    if (sourceStatus.kind == FileKind::Link && leads_to(from, targetStatus)) return kErrorAccessDenied;
    if (const ErrorCode error = seize(AT_FDCWD, to, targetStatus, target)) return error;
  }
  const ErrorCode error = rename_entry(from, to);
  if (error != kErrorNotSameDevice || sourceStatus.kind == FileKind::Folder) return error;
  return move_between_devices(source, from, to);
}

ErrorCode Folder::open(const std::string& path) {
  const int opened = uninterrupted([&] { return ::open(path.c_str(), kFolderFlags); });
  return opened == -1 ? path_error(AT_FDCWD, path) : adopt(opened);
}

ErrorCode Folder::open(const Folder& parent, const std::string& name) {
  const int opened =
      uninterrupted([&] { return ::openat(parent.descriptor(), name.c_str(), kFolderFlags | O_NOFOLLOW); });
  return opened == -1 ? last_error() : adopt(opened);
}

ErrorCode Folder::adopt(int descriptor) {
  close();
  stream_ = ::fdopendir(descriptor);
  if (stream_) return 0;
  const ErrorCode error = last_error();
  ::close(descriptor);
  return error;
}

void Folder::close() noexcept {
  if (stream_) ::closedir(static_cast<DIR*>(std::exchange(stream_, nullptr)));
}

int Folder::descriptor() const noexcept { return stream_ ? ::dirfd(static_cast<DIR*>(stream_)) : -1; }

std::optional<std::string> Folder::next() {
  const dirent* entry = stream_ ? ::readdir(static_cast<DIR*>(stream_)) : nullptr;
  if (!entry) return std::nullopt;
  return entry->d_name;
}

ErrorCode Folder::status(const std::string& name, Links links, FileStatus& out) const {
  return status_of(descriptor(), name, links, out);
}

ErrorCode Folder::removeFile(const std::string& name) const { return remove_file_at(descriptor(), name); }

ErrorCode Folder::removeFolder(const std::string& name) const { return remove_folder_at(descriptor(), name); }

}  // namespace vorn::platform
