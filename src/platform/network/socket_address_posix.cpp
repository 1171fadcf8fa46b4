#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>

#include "platform/network/socket_address.h"

namespace vorn::platform {

static_assert(kFamilyInet == AF_INET && kFamilyInet6 == AF_INET6);
static_assert(kInetAddressLength == sizeof(sockaddr_in) && kInet6AddressLength == sizeof(sockaddr_in6));
static_assert(offsetof(sockaddr_in, sin_addr) == kInetHostOffset &&
              offsetof(sockaddr_in6, sin6_addr) == kInet6HostOffset);

std::string socket_address_text(const void* address, size_t length) {
  sa_family_t family = 0;
  if (length < sizeof family) return {};
  std::memcpy(&family, address, sizeof family);
  char host[INET6_ADDRSTRLEN] = {};
  std::string text;
  uint16_t port = 0;
  if (family == AF_INET && length >= sizeof(sockaddr_in)) {
    sockaddr_in inet;
    std::memcpy(&inet, address, sizeof inet);
    if (!inet_ntop(AF_INET, &inet.sin_addr, host, sizeof host)) return {};
    text = host;
    port = ntohs(inet.sin_port);
  } else if (family == AF_INET6 && length >= sizeof(sockaddr_in6)) {
    sockaddr_in6 inet6;
    std::memcpy(&inet6, address, sizeof inet6);
    if (!inet_ntop(AF_INET6, &inet6.sin6_addr, host, sizeof host)) return {};
    text = host;
    if (inet6.sin6_scope_id != 0) text += "%" + std::to_string(inet6.sin6_scope_id);
    port = ntohs(inet6.sin6_port);
    if (port != 0) text = "[" + text + "]";
  } else {
    return {};
  }
  if (port != 0) text += ":" + std::to_string(port);
  return text;
}

}  // namespace vorn::platform
