/*
 * Checks the adapter list that scripts see against the interfaces that the platform layer reports
 * on the same machine, so the expected values come from the computer and not from constants. The
 * fixture tests ask the list for its values and read them by property name through the script
 * context. Comparing by index relies on both lists keeping the same order. A test that needs an
 * adapter which this machine lacks skips itself.
 */
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <tsu/utf8.h>
#include <vorn/host/network/network_adapters.h>
#include <vorn/scom/compatibility.h>
#include <vorn/scom/instances.h>
#include <vorn/script/context.h>
#include <vorn/values/value.h>

#include "platform/network/interfaces.h"
#include "support/printers.h"
#include "support/test_process.h"

namespace vorn::test {
namespace {

TEST(InterfaceTypeTest, ComesFromTheSysfsTypeAndTheWirelessEntry) {
  // The wireless flag turns type "1" from 6 into 71. Text that isn't wholly a non-negative number,
  // such as "1x" or "-1", gives 1, as do the empty text and the number 65534.
  const struct {
    std::string_view text;
    bool wireless;
    uint32_t type;
  } cases[] = {
      {"1\n", false, 6}, {"1", true, 71},    {"772\n", false, 24}, {"65534\n", false, 1},
      {"", false, 1},    {"1x\n", false, 1}, {"-1\n", false, 1},
  };
  for (const auto& test : cases) EXPECT_EQ(platform::interface_type(test.text, test.wireless), test.type) << test.text;
}

/// The computer's own adapters, as the system lists them.
std::vector<platform::NetworkInterface> listed_adapters() {
  std::vector<platform::NetworkInterface> interfaces;
  uint32_t error = 0;
  EXPECT_TRUE(platform::network_interfaces(interfaces, error));
  // The list under test holds Ethernet and wireless adapters alone, so loopback and other kinds
  // have to go before sizes and indexes can be compared.
  std::erase_if(interfaces, [](const platform::NetworkInterface& interface) {
    return interface.type != platform::kInterfaceEthernet && interface.type != platform::kInterfaceWireless;
  });
  return interfaces;
}

class NetworkAdaptersTest : public testing::Test {
 protected:
  halvo::Vector<InterfacePtr<IValue>> adapters(const halvo::Vector<InterfacePtr<ISockaddr>>& current = {}) {
    halvo::Vector<InterfacePtr<IValue>> values;
    create_instance<INetworkAdapterList>(kNetworkAdapterListClsid)->getAdapters(current, values);
    return values;
  }

  // Goes the way a script does: the name is turned into an index, and the index into a value.
  static Value property(IValue* adapter, std::u16string_view name) {
    const auto context = query<IContext_>(adapter);
    Value value;
    EXPECT_TRUE(context->getPropVal(context->findProp(name), value));
    return value;
  }

  static WString text(IValue* adapter, std::u16string_view name) {
    WString out;
    property(adapter, name).getString(out);
    return out;
  }

  TestProcess process;
};

TEST_F(NetworkAdaptersTest, ListsEthernetAndWirelessAdaptersWithReadOnlyProperties) {
  const auto expected = listed_adapters();
  const auto values = adapters();
  ASSERT_EQ(values.size(), expected.size());
  for (size_t index = 0; index < values.size(); ++index) {
    EXPECT_EQ(text(values[index].get(), u"ИмяАдаптера"), tsu::from_utf8(expected[index].name));
    // No current addresses were passed, so the property is undefined rather than false.
    EXPECT_EQ(property(values[index].get(), u"IsCurrentAdapter").type().getTypeCode(), TypeCode::Undefined);
    const WString mac = text(values[index].get(), u"MACAddress");
    // Six groups of two digits and five separators make 17 characters; an adapter may also have no
    // address to show.
    EXPECT_TRUE(mac.empty() || mac.size() == 17) << utf8(mac);
    const auto context = query<IContext_>(values[index]);
    EXPECT_FALSE(context->isPropWritable(context->findProp(u"IPAddress")));
    EXPECT_FALSE(context->setPropVal(0, Value(u"x")));
  }
}

TEST_F(NetworkAdaptersTest, TheAdapterWithACurrentAddressIsTheCurrentOneAndShowsIt) {
  const auto expected = listed_adapters();
  const auto withInet = std::ranges::find_if(expected, [](const platform::NetworkInterface& interface) {
    return std::ranges::any_of(interface.unicastAddresses, [](const std::string& bytes) {
      return reinterpret_cast<const sockaddr*>(bytes.data())->sa_family == AF_INET;
    });
  });
  if (withInet == expected.end()) GTEST_SKIP() << "no Ethernet adapter with an IPv4 address";
  const auto inet = std::ranges::find_if(withInet->unicastAddresses, [](const std::string& bytes) {
    return reinterpret_cast<const sockaddr*>(bytes.data())->sa_family == AF_INET;
  });
  sockaddr_in address;
  // The address lies in a string's bytes, which needn't be aligned for a sockaddr_in, so it is
  // copied out before its fields are read.
  std::memcpy(&address, inet->data(), sizeof address);
  sockaddr_in6 mapped{};
  mapped.sin6_family = AF_INET6;
  mapped.sin6_addr.s6_addr[10] = mapped.sin6_addr.s6_addr[11] = 0xFF;
  std::memcpy(&mapped.sin6_addr.s6_addr[12], &address.sin_addr, 4);
  char shown[INET_ADDRSTRLEN];
  inet_ntop(AF_INET, &address.sin_addr, shown, sizeof shown);

  const auto values = adapters({create_sockaddr(&mapped, sizeof mapped)});
  const size_t index = static_cast<size_t>(withInet - expected.begin());
  ASSERT_EQ(values.size(), expected.size());
  for (size_t other = 0; other < values.size(); ++other) {
    bool current = false;
    // Given a current address, the other adapters answer false, no longer undefined.
    EXPECT_TRUE(property(values[other].get(), u"IsCurrentAdapter").getBoolean(current));
    EXPECT_EQ(current, other == index);
  }
  EXPECT_EQ(text(values[index].get(), u"IPАдрес"), tsu::from_utf8(shown));
}

TEST_F(NetworkAdaptersTest, AValueShowsItsMACAddressExceptInOldVersions) {
  const auto values = adapters();
  if (values.empty()) GTEST_SKIP() << "no Ethernet adapter";
  WString shown;
  values[0]->getString(shown);
  EXPECT_EQ(shown, text(values[0].get(), u"MACАдрес"));
  // The same value is asked again after the switch, so its text has to follow the version in force
  // at the call, not the one at its creation.
  set_compatibility_version(process.process(), 80316);
  values[0]->getString(shown);
  EXPECT_EQ(shown, u"NetworkAdapterInformation");
}

}  // namespace
}  // namespace vorn::test
