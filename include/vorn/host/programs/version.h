#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/strings.h>

// <sys/sysmacros.h> defines these two as macros, which would swallow the members below.
#ifdef major
#undef major
#endif
#ifdef minor
#undef minor
#endif

namespace vorn {

/// A version number of two, three or four parts: major.minor[.build[.revision]]. An absent part is -1, and the parts
/// fill from the left, so a version is empty, has two parts, three or all four.
class VORN_API Version {
 public:
  /// The units that toString(char16_t*) may write, the terminator included.
  static constexpr size_t kTextCapacity = 48;

  constexpr Version() noexcept = default;
  /// Empty when `major` or `minor` is negative; a negative `build` drops the revision too.
  Version(int32_t major, int32_t minor, int32_t build = -1, int32_t revision = -1) noexcept;
  /// Two to four decimal numbers joined by '.', with blanks around them. Any other text, and a part above 2147483647,
  /// gives the empty version.
  explicit Version(const WString& text) noexcept;
  explicit Version(const char16_t* text) noexcept;

  int32_t major() const noexcept { return major_; }
  int32_t minor() const noexcept { return minor_; }
  int32_t build() const noexcept { return build_; }
  int32_t revision() const noexcept { return revision_; }

  bool isEmpty() const noexcept { return major_ < 0; }
  bool isFull() const noexcept { return major_ >= 0 && minor_ >= 0 && build_ >= 0 && revision_ >= 0; }

  /// Part by part, an absent part below every number: 1.2 < 1.2.0 < 1.2.0.0.
  friend constexpr bool operator==(const Version&, const Version&) noexcept = default;
  friend constexpr auto operator<=>(const Version&, const Version&) noexcept = default;

  /// "2.7", "2.7.1" or "2.7.1.3"; empty for the empty version.
  WString toString() const;
  /// The same text, terminated, into `buffer`, which holds kTextCapacity units. Returns `buffer`.
  char16_t* toString(char16_t* buffer) const noexcept;

  /// The version of this module; all four parts are set.
  static Version getCurrentVersion() noexcept;

 private:
  int32_t major_ = -1;
  int32_t minor_ = -1;
  int32_t build_ = -1;
  int32_t revision_ = -1;
};

/// The text of this module's version: "1.0.0.0".
VORN_API WString get_module_version_string();

/// The edition of the running product and a suffix for its version text. Both are empty: nothing sets them.
VORN_API const WString& getAppVariant();
VORN_API const WString& getVersionSuffix();

/// The code that the process is to end with; 0 until set. Any thread may call them.
VORN_API void set_exit_code(int32_t code);
VORN_API int32_t get_exit_code();

}  // namespace vorn
