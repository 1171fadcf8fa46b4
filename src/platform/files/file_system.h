#pragma once

#include <optional>
#include <string>

#include "platform/files/file_status.h"

// Files and folders by name. Paths and names are the system's raw bytes, with '/' as the only separator.
//
// A missing name is kErrorFileNotFound, or kErrorPathNotFound if its folder is missing too. Whatever would remove, move
// or replace a file that is open as a File, in any process, fails with kErrorSharingViolation.

namespace vorn::platform {

[[nodiscard]] ErrorCode file_status(const std::string& path, Links links, FileStatus& out);

/// The absolute path that `path` stands for once the system has followed every symbolic link in it and taken away "."
/// and "..", as it would to open it; with `Links::Keep` a link in the last segment stays itself. From the first segment
/// that doesn't exist the rest is taken as written. Nothing if links lead in a circle or one can't be read.
std::optional<std::string> resolve_links(const std::string& path, Links last);

/// Leaves alone the times that are not given.
[[nodiscard]] ErrorCode set_file_times(const std::string& path, std::optional<FileTime> accessed,
                                       std::optional<FileTime> modified);

/// Takes everybody's permission to write away, or gives the owner's back.
[[nodiscard]] ErrorCode set_read_only(const std::string& path, bool readOnly);

/// Makes one level, which only its owner may enter when it `isPrivate`. kErrorAlreadyExists if anything has the name.
[[nodiscard]] ErrorCode create_folder(const std::string& path, bool isPrivate = false);

/// Makes sure of the folder `stem` + the user's number, which nobody else can enter, and gives its path without a final
/// separator. kErrorAccessDenied if that name is anything but a real folder of this user's.
[[nodiscard]] ErrorCode create_user_folder(const std::string& stem, std::string& path);

/// Removes anything but a folder; of a symbolic link, the link.
[[nodiscard]] ErrorCode remove_file(const std::string& path);

/// Removes an empty folder.
[[nodiscard]] ErrorCode remove_folder(const std::string& path);

/// Copies content, permissions and modification time over `to`, which may not be `from` itself. The source may be open
/// elsewhere as long as reading is shared.
[[nodiscard]] ErrorCode copy_file(const std::string& from, const std::string& to);

/// Renames a file or folder, replacing a file `to` in one step, so that a failure loses neither. Between file systems a
/// file is copied and then removed.
[[nodiscard]] ErrorCode move_file(const std::string& from, const std::string& to);

/// An open folder. Its entries are reached through the handle, so nothing that happens to the path meanwhile can
/// redirect an operation.
class Folder {
 public:
  Folder() = default;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder() { close(); }

  [[nodiscard]] ErrorCode open(const std::string& path);
  /// Opens the entry `name` of `parent`. Fails for a symbolic link.
  [[nodiscard]] ErrorCode open(const Folder& parent, const std::string& name);
  void close() noexcept;
  bool isOpen() const noexcept { return stream_ != nullptr; }

  /// The name of the next entry, in the system's order and with "." and ".."; nothing at the end or on failure.
  std::optional<std::string> next();

  [[nodiscard]] ErrorCode status(const std::string& name, Links links, FileStatus& out) const;
  /// As the free functions.
  [[nodiscard]] ErrorCode removeFile(const std::string& name) const;
  [[nodiscard]] ErrorCode removeFolder(const std::string& name) const;

 private:
  ErrorCode adopt(int descriptor);
  int descriptor() const noexcept;

  void* stream_ = nullptr;
};

}  // namespace vorn::platform
