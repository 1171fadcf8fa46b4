#pragma once

#include <string>

namespace vorn::platform {

/// The folder for temporary files as the environment names it, with or without a final separator.
std::string temp_folder();

}  // namespace vorn::platform
