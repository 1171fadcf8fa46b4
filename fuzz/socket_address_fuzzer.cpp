#include <vorn/errors/exceptions.h>
#include <vorn/host/network/sockaddr.h>

#include "fuzzer.h"
#include "platform/network/socket_address.h"

/// Any bytes make an address object, or are refused when they are too many; what it prints, its port and its forms
/// agree with its family and length.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  InterfacePtr<ISockaddr> address;
  try {
    address = create_sockaddr(data, size);
  } catch (const IllegalArgumentException&) {
    fuzz::require(size > ISockaddr::kCapacity);
    return 0;
  }
  fuzz::require(size <= ISockaddr::kCapacity && address->length() == size);
  const uint16_t family = address->family();
  const bool inet = family == platform::kFamilyInet && size >= platform::kInetAddressLength;
  const bool inet6 = family == platform::kFamilyInet6 && size >= platform::kInet6AddressLength;
  const CString text = address->toNarrowString();
  fuzz::require(text.empty() != (inet || inet6));
  fuzz::require(address->toString().size() == text.size());
  const bool known = family == platform::kFamilyInet || family == platform::kFamilyInet6;
  fuzz::require(known || address->port() == 0xFFFF);
  if (const auto ipv4 = address->toIPv4()) {
    fuzz::require(ipv4->family() == platform::kFamilyInet && ipv4->port() == address->port());
    fuzz::require(!inet6 || ipv4->equalHost(address.get()));
  }
  fuzz::require((address->toIPv6() != nullptr) == (family == platform::kFamilyInet6));
  if (inet || inet6) fuzz::require(address->equalHost(address.get()));
  return 0;
}
