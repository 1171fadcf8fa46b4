#include <cstdlib>
#include <filesystem>

#include "platform/files/folders.h"

namespace vorn::platform {

std::string temp_folder() {
  for (const char* variable : {"TMPDIR", "TMP", "TEMP"}) {
    const char* folder = std::getenv(variable);
    if (!folder || !*folder) continue;
    std::error_code error;
    const auto path = std::filesystem::absolute(folder, error);
    if (!error) return path.string();
  }
  return "/tmp";
}

}  // namespace vorn::platform
