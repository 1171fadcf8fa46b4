#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/test_seam.h"

// The system's socket addresses, which the module keeps as bytes: the family in the first 16 bits, the port in
// network order at bytes 2-3, the IPv4 address at 4-7 or the IPv6 flow at 4-7, address at 8-23 and scope at 24-27.

namespace vorn::platform {

inline constexpr uint16_t kFamilyInet = 2;
inline constexpr uint16_t kFamilyInet6 = 10;
inline constexpr size_t kInetAddressLength = 16;
inline constexpr size_t kInet6AddressLength = 28;
inline constexpr size_t kInetHostOffset = 4;
inline constexpr size_t kInet6HostOffset = 8;
inline constexpr size_t kInet6HostLength = 16;

/// "10.0.0.5", "10.0.0.5:80", "::1", "fe80::1%2" or "[::1]:80": the port only when it isn't 0, and then an IPv6
/// address in brackets. Empty for a family other than these two, or bytes too short for their family.
VORN_TEST_SEAM std::string socket_address_text(const void* address, size_t length);

}  // namespace vorn::platform
