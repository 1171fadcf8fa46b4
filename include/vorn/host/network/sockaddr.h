#pragma once

#include <cstddef>
#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>

struct sockaddr;
struct sockaddr_in;

namespace vorn {

/// One IPv4 or IPv6 socket address, kept in the system's own form so that it can go straight to a socket call.
struct ISockaddr : IUnknown {
  static constexpr GUID kIid = "074c08bd-9230-462a-9024-d765719610c3"_guid;

  /// The largest address kept.
  static constexpr size_t kCapacity = 128;

  /// Copies the address. Throws IllegalArgumentException for more than kCapacity bytes.
  virtual void assign(const sockaddr* address, size_t length) = 0;
  /// The system's address family: AF_INET, AF_INET6 (10 here), or 0 for a new object.
  virtual uint16_t family() = 0;
  /// Borrowed, valid while the object lives and isn't assigned again.
  virtual const sockaddr* data() = 0;
  virtual size_t length() = 0;
  /// "10.0.0.5", "10.0.0.5:80", "::1" or "[::1]:80": the port only when it isn't 0, and then an IPv6 address in
  /// brackets. Empty for an address that isn't IPv4 or IPv6.
  virtual WString toString() = 0;
  virtual CString toNarrowString() = 0;
  /// In host order; 0xFFFF for an address that isn't IPv4 or IPv6.
  virtual uint16_t port() = 0;
  /// This object when it is IPv6, else null.
  virtual InterfacePtr<ISockaddr> toIPv6() = 0;
  /// This object when it is IPv4; a new IPv4 address with the same port for an IPv4-mapped IPv6 address
  /// (::ffff:a.b.c.d); else null.
  virtual InterfacePtr<ISockaddr> toIPv4() = 0;
  /// Whether the two name the same host, whatever their ports, IPv6 flows and scopes. An IPv4 address and an IPv6 one
  /// are compared in their IPv4 forms, so ::ffff:10.0.0.5 and 10.0.0.5 are equal hosts.
  virtual bool equalHost(ISockaddr* other) = 0;
};

/// The class of address objects, which the class map makes for a process.
inline constexpr GUID kSockaddrClsid = "6b46d2aa-3f8c-4e38-a2d9-4296c001f4e2"_guid;

/// A new address object holding a copy of `length` bytes at `address`. Throws IllegalArgumentException for more than
/// ISockaddr::kCapacity bytes.
VORN_API InterfacePtr<ISockaddr> create_sockaddr(const void* address, size_t length);
/// The same for an IPv4 address.
VORN_API InterfacePtr<ISockaddr> create_sockaddr(const sockaddr_in& address);

}  // namespace vorn
