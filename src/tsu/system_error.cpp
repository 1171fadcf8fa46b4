#include "platform/system_error.h"

#include <stdexcept>

#include <tsu/system_error.h>

namespace tsu {

std::string system_error_text(uint32_t code) {
  const std::string message = vorn::platform::system_error_message(code);
  if (message.empty()) throw std::runtime_error("Failed to retrieve error message string");
  return message + " [Error code = " + std::to_string(static_cast<int32_t>(code)) + "]";
}

}  // namespace tsu
