#pragma once

#include <cstdint>
#include <string_view>

#include <tsu/export.h>

namespace vorn {

/// The operating system of a client.
enum class ClientOSInfo : int32_t {
  Unknown = 0,
  Windows = 1,
  Linux = 2,
  MacOS = 3,
  iOS = 4,
  Android = 5,
  WindowsRuntime = 6,
};

/// The system of that exact name, with its case: "Windows", "Linux", "MacOS", "iOS", "Android" or "WindowsRuntime".
/// Unknown for any other text.
VORN_API ClientOSInfo client_os_from_u16string(const std::u16string_view& name) noexcept;

/// Whether the module runs on a 64-bit system: always.
constexpr bool is_64bit_os() noexcept { return true; }

}  // namespace vorn
