/*
 * Puts source positions into messages and gives exceptions a default text when they have none.
 */
#include <new>

#include <tsu/errors.h>

namespace tsu {

std::string located_message(std::string_view path, std::string_view text, std::source_location where) {
  return std::string("[").append(path).append(":").append(std::to_string(where.line())).append("]: ").append(text);
}

const char* ErrorBase::what() const noexcept {
  // The default text is built on first use and cached, so the returned pointer lasts; if memory
  // runs out, the standard text is returned.
  if (message_.empty()) {
    try {
      message_ = defaultDescription();
    } catch (const std::bad_alloc&) {
      return std::exception::what();
    }
  }
  return message_.c_str();
}

std::string ErrorBase::defaultDescription() const { return "Generic TSU error"; }

std::string IllegalState::defaultDescription() const { return "Illegal state"; }

std::string NotSupported::defaultDescription() const { return "Functionality not supported"; }

}  // namespace tsu
