/*
 * Converts the platform's UTF-8 paths of its own and temporary folders to WString, the latter
 * ending in '/'.
 */
#include "platform/files/folders.h"

#include <tsu/utf8.h>
#include <vorn/scom/folders.h>

#include "platform/library.h"

namespace vorn {

WString get_bin_dir() { return tsu::from_utf8(platform::own_folder()); }

WString get_temp_dir() {
  std::string folder = platform::temp_folder();
  if (!folder.ends_with('/')) folder += '/';
  return tsu::from_utf8(folder);
}

}  // namespace vorn
