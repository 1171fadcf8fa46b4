#include <algorithm>
#include <array>
#include <cstring>

#include <tsu/utf8.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/io/failures.h>
#include <vorn/host/network/sockaddr.h>
#include <vorn/scom/class_map.h>

#include "platform/network/socket_address.h"

namespace vorn {
namespace {

using platform::kFamilyInet;
using platform::kFamilyInet6;

constexpr uint16_t kNoPort = 0xFFFF;
constexpr size_t kPortOffset = 2;
/// The IPv6 prefix of an IPv4-mapped address, ::ffff:0:0/96.
constexpr std::array<uint8_t, 12> kMappedPrefix = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
constexpr size_t kInetHostLength = 4;

class Sockaddr final : public ImplementsAggregatable<Sockaddr, ISockaddr> {
 public:
  void assign(const sockaddr* address, size_t length) override {
    if (length > kCapacity) throw_illegal_argument(u"a socket address of more than 128 bytes");
    bytes_.fill(0);
    if (length != 0) std::memcpy(bytes_.data(), address, length);
    length_ = length;
  }

  uint16_t family() override {
    uint16_t family = 0;
    std::memcpy(&family, bytes_.data(), sizeof family);
    return family;
  }

  const sockaddr* data() override { return reinterpret_cast<const sockaddr*>(bytes_.data()); }
  size_t length() override { return length_; }

  WString toString() override { return tsu::from_utf8(text()); }
  CString toNarrowString() override { return CString(text().c_str()); }

  uint16_t port() override {
    if (!isInet() && !isInet6()) return kNoPort;
    return static_cast<uint16_t>(bytes_[kPortOffset] << 8 | bytes_[kPortOffset + 1]);
  }

  InterfacePtr<ISockaddr> toIPv6() override { return isInet6() ? InterfacePtr<ISockaddr>(this) : nullptr; }

  InterfacePtr<ISockaddr> toIPv4() override {
    if (isInet()) return InterfacePtr<ISockaddr>(this);
    if (!isInet6()) return nullptr;
    const uint8_t* host = bytes_.data() + platform::kInet6HostOffset;
    if (!std::equal(kMappedPrefix.begin(), kMappedPrefix.end(), host)) return nullptr;
    std::array<uint8_t, platform::kInetAddressLength> inet{};
    std::memcpy(inet.data(), bytes_.data(), platform::kInetHostOffset);  // the family and the port
    std::memcpy(&inet[0], &kFamilyInet, sizeof kFamilyInet);
    std::memcpy(&inet[platform::kInetHostOffset], host + kMappedPrefix.size(), kInetHostLength);
    return create_sockaddr(inet.data(), inet.size());
  }

  bool equalHost(ISockaddr* other) override {
    if (!other) return false;
    InterfacePtr<ISockaddr> first(this);
    InterfacePtr<ISockaddr> second(other);
    if ((first->family() == kFamilyInet6) != (second->family() == kFamilyInet6)) {
      first = first->toIPv4();
      second = second->toIPv4();
    }
    if (!first || !second || first->family() != second->family()) return false;
    const auto* a = reinterpret_cast<const uint8_t*>(first->data());
    const auto* b = reinterpret_cast<const uint8_t*>(second->data());
    if (first->family() == kFamilyInet) {
      return std::memcmp(a + platform::kInetHostOffset, b + platform::kInetHostOffset, kInetHostLength) == 0;
    }
    if (first->family() == kFamilyInet6) {
      return std::memcmp(a + platform::kInet6HostOffset, b + platform::kInet6HostOffset, platform::kInet6HostLength) ==
             0;
    }
    return false;
  }

 private:
  bool isInet() { return family() == kFamilyInet; }
  bool isInet6() { return family() == kFamilyInet6; }
  std::string text() { return platform::socket_address_text(bytes_.data(), length_); }

  // Aligned for the system's socket address types, which callers read through data().
  alignas(8) std::array<uint8_t, kCapacity> bytes_{};
  size_t length_ = 0;
};

const ClassEntry<Sockaddr> kSockaddrClass{kSockaddrClsid};

}  // namespace

InterfacePtr<ISockaddr> create_sockaddr(const void* address, size_t length) {
  auto created = make<Sockaddr>();
  created->assign(static_cast<const sockaddr*>(address), length);
  return created;
}

InterfacePtr<ISockaddr> create_sockaddr(const sockaddr_in& address) {
  return create_sockaddr(&address, platform::kInetAddressLength);
}

}  // namespace vorn
