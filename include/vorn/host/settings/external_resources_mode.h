#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/strings.h>

// The process-wide external-resources mode, "A" or "D": fixed by "ExternalResourcesMode" of "conf.cfg", else set by
// a caller, else derived from the locale that the platform runs in.

namespace vorn {

class OxLocaleInfo;

/// The mode of a text: its first character, 'A' or 'D' in that letter case; anything else is none.
enum class ExternalResourcesMode : uint32_t { None = 0, D = 1, A = 2 };

/// A service of the process; any thread may call it.
struct VORN_API IExternalResourcesMode : IUnknown {
  static constexpr GUID kIid = "b60e3ebf-b6d5-4f3a-bad7-71ccb7c6def3"_guid;

  /// A text that gives no mode clears an earlier one.
  virtual void setMode(const WString& text) = 0;
  /// The configured mode, else the one that was set, else the locale's: A for Ukrainian or Ukraine, else D. The file
  /// and the locale are consulted once for the life of the service.
  virtual ExternalResourcesMode mode() = 0;
  /// "A" or "D".
  virtual WString modeText() = 0;
};

inline constexpr GUID kExternalResourcesModeClsid = "d141bb18-87f6-47c6-add0-4fec8609bb80"_guid;

/// The host's locale settings, which the mode is derived from when the host has them.
struct VORN_API ILocaleSettingsService : IUnknown {
  static constexpr GUID kIid = "c69597b5-8112-4cd4-8505-f6f56a666922"_guid;

  virtual OxLocaleInfo localeInfo() = 0;
  /// A region code of the host's own settings, such as "ua".
  virtual WString regionText() = 0;
};

/// "ExternalResourcesMode" of "conf.cfg" for the current process; empty when it has none.
VORN_API WString get_ext_resource_mode_from_config();

}  // namespace vorn
