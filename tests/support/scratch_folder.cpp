/*
 * Makes a uniquely named directory with mkdtemp and deletes its whole tree in the destructor. The
 * other members resolve a name through path() and work on the disk with the standard library.
 */
#include "support/scratch_folder.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include <tsu/utf8.h>

namespace vorn::test {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder(const fs::path& parent) {
  std::string pattern = parent / "vorn-test-XXXXXX";
  // mkdtemp replaces the six X's in place, so pattern is the folder's real path only once the call
  // has succeeded.
  if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), pattern);
  root_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code overload reports a failure instead of throwing, which a destructor must not do.
  fs::remove_all(root_, ignored);
}

URL ScratchFolder::url(std::string_view name) const { return URL(u"file", tsu::from_utf8(path(name).native())); }

void ScratchFolder::write(std::string_view name, std::string_view bytes) const {
  fs::create_directories(path(name).parent_path());
  std::ofstream(path(name), std::ios::binary) << bytes;
}

// A file that can't be opened gives an empty string, just as an empty file does; has() tells them
// apart.
std::string ScratchFolder::read(std::string_view name) const {
  std::ostringstream bytes;
  bytes << std::ifstream(path(name), std::ios::binary).rdbuf();
  return bytes.str();
}

bool ScratchFolder::has(std::string_view name) const { return fs::exists(fs::symlink_status(path(name))); }

}  // namespace vorn::test
