/*
 * Checks the socket address object: its texts, ports, size limit, conversion between IPv4 and
 * mapped IPv6, and host comparison. The two helpers build native structures from literals and pass
 * them to create_sockaddr(), once by the structure itself and once by pointer and length. The
 * tests then use just the resulting interface.
 */
#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <vorn/errors/exceptions.h>
#include <vorn/host/network/sockaddr.h>

#include "support/printers.h"

namespace vorn::test {
namespace {

InterfacePtr<ISockaddr> inet(const char* host, uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The structure holds the port in network order, while port() is expected to give it back in
  // host order.
  address.sin_port = htons(port);
  // The host must be a numeric literal, since inet_pton looks up no names.
  inet_pton(AF_INET, host, &address.sin_addr);
  return create_sockaddr(address);
}

InterfacePtr<ISockaddr> inet6(const char* host, uint16_t port, uint32_t scope = 0, uint32_t flow = 0) {
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_port = htons(port);
  address.sin6_scope_id = scope;
  address.sin6_flowinfo = flow;
  inet_pton(AF_INET6, host, &address.sin6_addr);
  return create_sockaddr(&address, sizeof address);
}

TEST(SockaddrTest, TextsPortsAndFamilies) {
  struct Text {
    InterfacePtr<ISockaddr> address;
    const char* text;
    uint16_t port;
  };
  // Port 0 means no port and is left out of the text. IPv6 hosts get brackets only when a port
  // follows, so that its colon can't be taken for part of the host. A scope of 2 is shown as %2.
  const Text cases[] = {
      {inet("10.0.0.5", 0), "10.0.0.5", 0},
      {inet("10.0.0.5", 80), "10.0.0.5:80", 80},
      {inet6("::1", 0), "::1", 0},
      {inet6("::1", 8080), "[::1]:8080", 8080},
      {inet6("fe80::1", 0, 2), "fe80::1%2", 0},
      {inet6("::ffff:10.0.0.5", 0), "::ffff:10.0.0.5", 0},
  };
  for (const Text& each : cases) {
    EXPECT_EQ(each.address->toNarrowString(), CString(each.text));
    // Widening char by char is enough here because the expected texts are ASCII.
    EXPECT_EQ(each.address->toString(), WString(std::u16string(each.text, each.text + std::strlen(each.text)).c_str()));
    EXPECT_EQ(each.address->port(), each.port) << each.text;
  }
  EXPECT_EQ(inet6("::1", 0)->family(), AF_INET6);
  EXPECT_EQ(inet("1.2.3.4", 0)->length(), sizeof(sockaddr_in));

  // An address that consists of its family alone is accepted. For a family without ports, port()
  // gives 0xFFFF rather than 0, which would read as an IP address with no port.
  const uint16_t unix = AF_UNIX;
  const auto other = create_sockaddr(&unix, sizeof unix);
  EXPECT_EQ(other->port(), 0xFFFF);
  EXPECT_EQ(other->toString(), u"");
  EXPECT_EQ(create_sockaddr(nullptr, 0)->family(), 0);

  // Bytes too short for their family print as nothing.
  sockaddr_in6 cut{};
  cut.sin6_family = AF_INET6;
  EXPECT_EQ(create_sockaddr(&cut, 20)->toString(), u"");
}

TEST(SockaddrTest, RefusesAddressesPastItsStore) {
  unsigned char bytes[ISockaddr::kCapacity + 1] = {};
  EXPECT_THROW(create_sockaddr(bytes, sizeof bytes), IllegalArgumentException);
  const auto address = inet("10.0.0.5", 80);
  // The size has to be checked before anything is copied, or the refused call would damage the
  // address already held.
  EXPECT_THROW(address->assign(reinterpret_cast<const sockaddr*>(bytes), sizeof bytes), IllegalArgumentException);
  EXPECT_EQ(address->toNarrowString(), CString("10.0.0.5:80"));  // left as it was
  EXPECT_NO_THROW(create_sockaddr(bytes, ISockaddr::kCapacity));
}

TEST(SockaddrTest, ConvertsBetweenIPv4AndMappedIPv6) {
  const auto mapped = inet6("::ffff:10.0.0.5", 443);
  const auto ipv4 = mapped->toIPv4();
  ASSERT_TRUE(ipv4);
  EXPECT_EQ(ipv4->toNarrowString(), CString("10.0.0.5:443"));
  EXPECT_EQ(ipv4->length(), sizeof(sockaddr_in));
  // Comparing pointers shows that an address already in the wanted form returns itself, not a
  // copy.
  EXPECT_EQ(mapped->toIPv6().get(), mapped.get());
  // The conversion goes one way: an IPv4 address gives null here instead of a mapped one.
  EXPECT_FALSE(ipv4->toIPv6());
  EXPECT_EQ(ipv4->toIPv4().get(), ipv4.get());
  EXPECT_FALSE(inet6("::1", 0)->toIPv4());
  // One differing bit in the prefix, fffe for ffff, is enough to make the address not a mapped
  // one.
  EXPECT_FALSE(inet6("::fffe:10.0.0.5", 0)->toIPv4());
}

TEST(SockaddrTest, ComparesHostsOnly) {
  struct Pair {
    InterfacePtr<ISockaddr> a, b;
    bool equal;
  };
  const Pair cases[] = {
      {inet6("::ffff:10.0.0.5", 1), inet("10.0.0.5", 2), true},
      {inet("10.0.0.5", 2), inet6("::ffff:10.0.0.5", 1), true},
      {inet6("::1", 0), inet("127.0.0.1", 0), false},
      {inet6("fe80::1", 80, 2, 7), inet6("fe80::1", 81, 3, 0), true},
      {inet6("fe80::1", 0), inet6("fe80::2", 0), false},
      {inet("10.0.0.5", 0), inet("10.0.0.6", 0), false},
  };
  for (const Pair& pair : cases) {
    EXPECT_EQ(pair.a->equalHost(pair.b.get()), pair.equal)
        << pair.a->toNarrowString().c_str() << " vs " << pair.b->toNarrowString().c_str();
  }
  EXPECT_FALSE(inet("10.0.0.5", 0)->equalHost(nullptr));
}

}  // namespace
}  // namespace vorn::test
