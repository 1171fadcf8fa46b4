/*
 * Writes to standard output and error by descriptor, and reads the locale's codeset from the
 * environment.
 */
#include <cstdlib>

#include <unistd.h>

#include "platform/console/standard_streams.h"
#include "platform/files/posix_calls.h"

namespace vorn::platform {
namespace {

int descriptor(StandardStream stream) noexcept {
  return stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO;
}

}  // namespace

bool is_terminal(StandardStream stream) noexcept { return isatty(descriptor(stream)) == 1; }

bool write_standard(StandardStream stream, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = uninterrupted([&] { return write(descriptor(stream), bytes.data(), bytes.size()); });
    // After a short write the loop sends the rest. 0 bytes written counts as a refusal, since the
    // loop would otherwise make no progress.
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

std::string locale_codeset() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    const std::string_view locale(value);
    const size_t dot = locale.find('.');
    // The first variable that is set decides, even when it names no codeset: with LC_ALL=C, LANG
    // isn't looked at.
    if (dot == std::string_view::npos) return {};
    const std::string_view codeset = locale.substr(dot + 1);
    return std::string(codeset.substr(0, codeset.find('@')));
  }
  return {};
}

}  // namespace vorn::platform
