#include <array>
#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>

#include <tsu/immortal.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/host/programs/version.h>
#include <vorn/scom/platform_version.h>
#include <vorn/text/characters.h>
#include <vorn/text/printf.h>
#include <vorn/text/widen.h>

namespace vorn {
namespace {

constexpr size_t kMaxParts = 4;
constexpr size_t kMinParts = 2;

using Parts = std::array<int32_t, kMaxParts>;

/// The parts of a version text, absent ones -1; nothing when the text isn't one.
std::optional<Parts> parse_version(const char16_t* at, const char16_t* end) noexcept {
  if (!at) return std::nullopt;
  while (at != end && is_space(*at)) ++at;
  Parts parts{-1, -1, -1, -1};
  size_t read = 0;
  while (read < kMaxParts) {
    if (read > 0) {
      if (at == end || *at != u'.') {
        if (read < kMinParts) return std::nullopt;
        break;
      }
      if (++at == end) return std::nullopt;
    }
    if (at == end || !is_digit(*at)) return std::nullopt;
    uint64_t value = 0;
    for (; at != end && is_digit(*at); ++at) {
      value = value * 10 + static_cast<uint64_t>(digit(*at));
      // A part that a signed number can't hold would read as absent.
      if (value > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
    }
    parts[read++] = static_cast<int32_t>(value);
  }
  while (at != end && is_space(*at)) ++at;
  if (at != end) return std::nullopt;
  return parts;
}

/// The platform's version text, "1.0.0.0", as numbers.
constexpr Parts own_parts() {
  Parts parts{0, 0, 0, 0};
  size_t index = 0;
  for (const char* at = kPlatformVersion; *at; ++at) {
    if (*at == '.') {
      ++index;
    } else {
      parts[index] = parts[index] * 10 + (*at - '0');
    }
  }
  return parts;
}

constinit IMutexImpl g_exitCodeMutex;
constinit int32_t g_exitCode = 0;

}  // namespace

Version::Version(int32_t major, int32_t minor, int32_t build, int32_t revision) noexcept {
  if (major < 0 || minor < 0) return;
  major_ = major;
  minor_ = minor;
  if (build < 0) return;
  build_ = build;
  if (revision >= 0) revision_ = revision;
}

Version::Version(const WString& text) noexcept {
  if (const std::optional<Parts> parts = parse_version(text.c_str(), text.c_str() + text.length())) {
    *this = Version((*parts)[0], (*parts)[1], (*parts)[2], (*parts)[3]);
  }
}

Version::Version(const char16_t* text) noexcept {
  const char16_t* end = text;
  if (end) {
    while (*end) ++end;
  }
  if (const std::optional<Parts> parts = parse_version(text, end)) {
    *this = Version((*parts)[0], (*parts)[1], (*parts)[2], (*parts)[3]);
  }
}

WString Version::toString() const {
  char16_t buffer[kTextCapacity];
  return WString(toString(buffer));
}

char16_t* Version::toString(char16_t* buffer) const noexcept {
  if (isEmpty()) {
    buffer[0] = 0;
  } else if (build_ < 0) {
    string_printf(buffer, u"%d.%d", major_, minor_);
  } else if (revision_ < 0) {
    string_printf(buffer, u"%d.%d.%d", major_, minor_, build_);
  } else {
    string_printf(buffer, u"%d.%d.%d.%d", major_, minor_, build_, revision_);
  }
  return buffer;
}

Version Version::getCurrentVersion() noexcept {
  constexpr Parts kOwn = own_parts();
  return Version(kOwn[0], kOwn[1], kOwn[2], kOwn[3]);
}

WString get_module_version_string() { return widen(kPlatformVersion); }

const WString& getAppVariant() {
  static const tsu::Immortal<WString> variant;
  return *variant;
}

const WString& getVersionSuffix() {
  static const tsu::Immortal<WString> suffix;
  return *suffix;
}

void set_exit_code(int32_t code) {
  const ExclusiveLock lock(g_exitCodeMutex);
  g_exitCode = code;
}

int32_t get_exit_code() {
  const ExclusiveLock lock(g_exitCodeMutex);
  return g_exitCode;
}

}  // namespace vorn
