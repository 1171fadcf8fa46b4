#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/test_seam.h"

// The computer's network interfaces and their addresses.

namespace vorn::platform {

/// Interface types, numbered as the platform's adapter lists number them.
inline constexpr uint32_t kInterfaceOther = 1;
inline constexpr uint32_t kInterfaceEthernet = 6;
inline constexpr uint32_t kInterfaceLoopback = 24;
inline constexpr uint32_t kInterfaceWireless = 71;

struct NetworkInterface {
  std::string name;
  uint32_t type = kInterfaceOther;
  /// The hardware address; empty when the interface has none.
  std::string physicalAddress;
  /// Socket addresses (bytes as socket_address.h lays them out): the IPv6 ones first, then the IPv4 ones, each in the
  /// system's order.
  std::vector<std::string> unicastAddresses;
};

/// The type for the text of /sys/class/net/NAME/type (an ARPHRD_ number) and whether the interface is wireless.
VORN_TEST_SEAM uint32_t interface_type(std::string_view typeText, bool wireless) noexcept;

/// The interfaces that have an address or a hardware address, in the system's order. False with the system error in
/// `error` when the system can't list them.
VORN_TEST_SEAM bool network_interfaces(std::vector<NetworkInterface>& interfaces, uint32_t& error);

}  // namespace vorn::platform
