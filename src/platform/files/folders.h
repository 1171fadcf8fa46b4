#pragma once

#include <string>

namespace vorn::platform {

/// The folder for temporary files as the environment names it, with or without a final separator.
std::string temp_folder();

/// The user's home: $HOME, else the password database's; empty when neither names one.
std::string home_folder();

/// The user's folders under the XDG rules, without a final separator.
enum class UserFolder {
  Config,        ///< $XDG_CONFIG_HOME, else ~/.config
  Data,          ///< $XDG_DATA_HOME, else ~/.local/share
  CommonConfig,  ///< the first of $XDG_CONFIG_DIRS, else /etc/xdg
  Documents,     ///< XDG_DOCUMENTS_DIR of user-dirs.dirs, else ~/Documents when it exists, else the home
};

std::string user_folder(UserFolder kind);

}  // namespace vorn::platform
