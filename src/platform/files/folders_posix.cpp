#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "platform/files/folders.h"

namespace vorn::platform {
namespace {

/// The variable's value when it names an absolute path; the XDG rules ignore the others.
std::string absolute_variable(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] == '/' ? std::string(value) : std::string();
}

std::string below_home(std::string_view relative) {
  const std::string home = home_folder();
  return home.empty() ? std::string() : home + "/" + std::string(relative);
}

/// XDG_DOCUMENTS_DIR of the user's user-dirs.dirs: a line `XDG_DOCUMENTS_DIR="$HOME/Documents"`.
std::string documents_from_user_dirs() {
  std::string config = absolute_variable("XDG_CONFIG_HOME");
  if (config.empty()) config = below_home(".config");
  if (config.empty()) return {};
  std::ifstream file(config + "/user-dirs.dirs");
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
  for (std::string line; std::getline(file, line);) {
    if (!line.starts_with(kKey)) continue;
    std::string_view value = std::string_view(line).substr(kKey.size());
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
    value = value.substr(1, value.size() - 2);
    constexpr std::string_view kHome = "$HOME";
    if (value.starts_with(kHome)) return home_folder() + std::string(value.substr(kHome.size()));
    return value.starts_with('/') ? std::string(value) : std::string();
  }
  return {};
}

}  // namespace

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

std::string home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir) return {};
  return found->pw_dir;
}

std::string user_folder(UserFolder kind) {
  switch (kind) {
    case UserFolder::Config:
      if (std::string folder = absolute_variable("XDG_CONFIG_HOME"); !folder.empty()) return folder;
      return below_home(".config");
    case UserFolder::Data:
      if (std::string folder = absolute_variable("XDG_DATA_HOME"); !folder.empty()) return folder;
      return below_home(".local/share");
    case UserFolder::CommonConfig: {
      const char* dirs = std::getenv("XDG_CONFIG_DIRS");
      const std::string_view list = dirs ? dirs : "";
      const std::string_view first = list.substr(0, list.find(':'));
      return first.starts_with('/') ? std::string(first) : std::string("/etc/xdg");
    }
    case UserFolder::Documents: {
      if (std::string folder = documents_from_user_dirs(); !folder.empty()) return folder;
      std::string documents = below_home("Documents");
      std::error_code error;
      if (!documents.empty() && std::filesystem::is_directory(documents, error)) return documents;
      return home_folder();
    }
  }
  return {};
}

}  // namespace vorn::platform
