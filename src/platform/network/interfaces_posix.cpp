#include <algorithm>
#include <charconv>
#include <memory>

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include "platform/machine/machine.h"
#include "platform/network/interfaces.h"
#include "platform/system_error.h"

namespace vorn::platform {
namespace {

const std::string kSysClassNet = "/sys/class/net/";

bool exists(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0;
}

NetworkInterface& interface_named(std::vector<NetworkInterface>& interfaces, const char* name) {
  const auto found = std::ranges::find(interfaces, std::string_view(name), &NetworkInterface::name);
  if (found != interfaces.end()) return *found;
  NetworkInterface& added = interfaces.emplace_back();
  added.name = name;
  added.type =
      interface_type(read_system_file(kSysClassNet + name + "/type"), exists(kSysClassNet + name + "/wireless"));
  return added;
}

void add_address(NetworkInterface& interface, const sockaddr* address) {
  if (address->sa_family == AF_PACKET) {
    const auto* link = reinterpret_cast<const sockaddr_ll*>(address);
    interface.physicalAddress.assign(reinterpret_cast<const char*>(link->sll_addr), link->sll_halen);
  } else if (address->sa_family == AF_INET6) {
    const std::string bytes(reinterpret_cast<const char*>(address), sizeof(sockaddr_in6));
    // After the IPv6 addresses already listed, before the first IPv4 one.
    const auto firstInet = std::ranges::find_if(interface.unicastAddresses, [](const std::string& listed) {
      return reinterpret_cast<const sockaddr*>(listed.data())->sa_family == AF_INET;
    });
    interface.unicastAddresses.insert(firstInet, bytes);
  } else if (address->sa_family == AF_INET) {
    interface.unicastAddresses.emplace_back(reinterpret_cast<const char*>(address), sizeof(sockaddr_in));
  }
}

}  // namespace

uint32_t interface_type(std::string_view typeText, bool wireless) noexcept {
  while (!typeText.empty() && (typeText.back() == '\n' || typeText.back() == ' ')) typeText.remove_suffix(1);
  uint32_t arp = 0;
  const auto [end, failure] = std::from_chars(typeText.data(), typeText.data() + typeText.size(), arp);
  if (failure != std::errc() || end != typeText.data() + typeText.size()) return kInterfaceOther;
  if (arp == ARPHRD_ETHER) return wireless ? kInterfaceWireless : kInterfaceEthernet;
  if (arp == ARPHRD_LOOPBACK) return kInterfaceLoopback;
  return kInterfaceOther;
}

bool network_interfaces(std::vector<NetworkInterface>& interfaces, uint32_t& error) {
  interfaces.clear();
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) {
    error = last_error();
    return false;
  }
  const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> held(list, freeifaddrs);
  for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
    if (entry->ifa_addr) add_address(interface_named(interfaces, entry->ifa_name), entry->ifa_addr);
  }
  return true;
}

}  // namespace vorn::platform
