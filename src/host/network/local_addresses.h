#pragma once

#include <cstdint>
#include <vector>

#include <halvo/vector.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/strings.h>
#include <vorn/host/network/sockaddr.h>

// The process-wide list of this computer's adapters and their addresses, read on first use. Any thread may ask.

namespace vorn {

/// One Ethernet or wireless adapter as a listing gives it.
struct AdapterEntry {
  enum class State : uint32_t { NoCurrentAddresses = 0, Current = 1, NotCurrent = 2 };

  WString name;
  WString macAddress;
  WString ipAddress;
  State state = State::NoCurrentAddresses;
};

/// Whether the address is one of this computer's: a loopback address, or one of an adapter's. Reads the list first
/// if it hasn't been read. Throws NetDataExchangeException when the system can't list the adapters.
bool local_addresses_contain(ISockaddr* address);

/// The Ethernet and wireless adapters, each marked by whether it carries one of the `current` addresses (an empty
/// vector marks none). Throws as local_addresses_contain() does.
std::vector<AdapterEntry> local_adapters(const halvo::Vector<InterfacePtr<ISockaddr>>& current);

/// Forgets the list; the next question reads it again.
void reset_local_addresses();

}  // namespace vorn
