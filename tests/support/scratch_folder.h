#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <vorn/base/io/url.h>

namespace vorn::test {

/// A new, empty folder on disk that goes, with all that is in it, at the end of the scope. Names are raw bytes and may
/// have several segments; the empty name is the folder itself.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::filesystem::path& parent = std::filesystem::temp_directory_path());
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  std::filesystem::path path(std::string_view name = {}) const { return name.empty() ? root_ : root_ / name; }
  /// A "file" URL, so a process must be current.
  URL url(std::string_view name = {}) const;

  /// These go round the library. write() creates missing folders; has() doesn't follow a link.
  void write(std::string_view name, std::string_view bytes) const;
  std::string read(std::string_view name) const;
  bool has(std::string_view name) const;

 private:
  std::filesystem::path root_;
};

}  // namespace vorn::test
