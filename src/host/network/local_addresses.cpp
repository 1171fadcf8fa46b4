#include "host/network/local_addresses.h"

#include <cstdio>
#include <memory>

#include <tsu/utf8.h>
#include <vorn/base/sync/lock_guards.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/host/network/network.h>
#include <vorn/logging/logger.h>
#include <vorn/text/number_text.h>

#include "platform/network/interfaces.h"
#include "platform/system_error.h"

namespace vorn {
namespace {

constexpr SCOM_ModuleLogger kLog{"LocalAddressesVornImpl"};

constexpr size_t kMacLength = 6;
constexpr uint32_t kErrorNoAccess = 998;

class LocalAddressesVornImpl {
 public:
  bool filled() const noexcept { return filled_; }

  /// Reads the list. The caller holds the lock exclusively.
  void fill() {
    adapters_.clear();
    std::vector<platform::NetworkInterface> interfaces;
    uint32_t error = 0;
    const bool listed = platform::network_interfaces(interfaces, error);
    if (kLog.isTraceEnabled()) {
      // The system lists the interfaces into no buffer of ours: both sizes are their number.
      kLog.logCall(SCOM_LogLevel::Trace, u"fill",
                   {{u"ret", string_uito(error)},
                    {u"BufferSize", string_ui64to(interfaces.size())},
                    {u"bufferLen", string_ui64to(interfaces.size())},
                    {u"addresses", interfaces.empty() ? u"0" : u"1"}});
    }
    if (!listed) {
      WString description(u"GetAdaptersAddresses() error: ");
      if (error == kErrorNoAccess) {
        description += u"ERROR_NOACCESS";
      } else {
        string_uito(error, description);
      }
      throw NetDataExchangeException(NetDataExchangeException::kAdapterList, std::move(description), false, 0);
    }
    for (const platform::NetworkInterface& interface : interfaces) adapters_.push_back(adapter(interface));
    filled_ = true;
  }

  /// The caller holds the lock shared.
  bool contains(ISockaddr* address) const {
    const CString text = address->toNarrowString();
    const std::string_view view = text.view();
    if (view.starts_with("127.") || view.starts_with("[::1]")) return true;
    for (const Adapter& adapter : adapters_) {
      for (const auto& own : adapter.unicast) {
        if (!own->equalHost(address)) continue;
        if (kLog.isTraceEnabled()) {
          kLog.logCall(SCOM_LogLevel::Trace, u"contains",
                       {{u"addr", address->toString()}, {u"localAddr", own->toString()}});
        }
        return true;
      }
    }
    return false;
  }

  /// The caller holds the lock shared.
  std::vector<AdapterEntry> adapters(const halvo::Vector<InterfacePtr<ISockaddr>>& current) const {
    std::vector<AdapterEntry> entries;
    for (const Adapter& adapter : adapters_) {
      if (adapter.type != platform::kInterfaceEthernet && adapter.type != platform::kInterfaceWireless) continue;
      entries.push_back(entry(adapter, current));
    }
    return entries;
  }

 private:
  struct Adapter {
    WString description;
    uint32_t type = 0;
    std::string physicalAddress;
    std::vector<InterfacePtr<ISockaddr>> unicast;
  };

  static Adapter adapter(const platform::NetworkInterface& interface) {
    Adapter made{tsu::from_utf8(interface.name), interface.type, interface.physicalAddress, {}};
    for (const std::string& bytes : interface.unicastAddresses) {
      made.unicast.push_back(create_sockaddr(bytes.data(), bytes.size()));
    }
    return made;
  }

  static WString ip_text(ISockaddr* address) {
    const auto inet = address->toIPv4();
    return inet ? inet->toString() : address->toString();
  }

  static WString mac_text(const std::string& bytes) {
    if (bytes.size() < kMacLength) return {};
    char text[3 * kMacLength] = {};
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", b[0], b[1], b[2], b[3], b[4], b[5]);
    return tsu::from_utf8(text);
  }

  static AdapterEntry entry(const Adapter& adapter, const halvo::Vector<InterfacePtr<ISockaddr>>& current) {
    AdapterEntry made{
        adapter.description, mac_text(adapter.physicalAddress), {}, AdapterEntry::State::NoCurrentAddresses};
    bool taken = false;
    if (!current.empty()) {
      made.state = AdapterEntry::State::NotCurrent;
      for (const auto& own : adapter.unicast) {
        for (const auto& asked : current) {
          if (!own->equalHost(asked.get())) continue;
          made.state = AdapterEntry::State::Current;
          made.ipAddress = ip_text(own.get());
          taken = true;
          break;
        }
      }
    }
    if (!taken && !adapter.unicast.empty()) {
      made.ipAddress = ip_text(adapter.unicast[adapter.unicast.size() > 1 ? 1 : 0].get());
    }
    return made;
  }

  std::vector<Adapter> adapters_;
  bool filled_ = false;
};

/// The list and its lock, for the module's lifetime.
struct LocalAddresses {
  RWMutex lock;
  std::unique_ptr<LocalAddressesVornImpl> list;
};

LocalAddresses& local_addresses() {
  static LocalAddresses addresses;
  return addresses;
}

void ensure_local_addresses() {
  LocalAddresses& addresses = local_addresses();
  {
    const SharedLock shared(addresses.lock);
    if (addresses.list) return;
  }
  const ExclusiveLock exclusive(addresses.lock);
  if (!addresses.list) addresses.list = std::make_unique<LocalAddressesVornImpl>();
}

void ensure_local_addresses_filled() {
  ensure_local_addresses();
  LocalAddresses& addresses = local_addresses();
  {
    const SharedLock shared(addresses.lock);
    if (addresses.list->filled()) return;
  }
  const ExclusiveLock exclusive(addresses.lock);
  addresses.list->fill();
}

}  // namespace

bool local_addresses_contain(ISockaddr* address) {
  ensure_local_addresses_filled();
  LocalAddresses& addresses = local_addresses();
  const SharedLock shared(addresses.lock);
  return addresses.list->contains(address);
}

std::vector<AdapterEntry> local_adapters(const halvo::Vector<InterfacePtr<ISockaddr>>& current) {
  ensure_local_addresses_filled();
  LocalAddresses& addresses = local_addresses();
  const SharedLock shared(addresses.lock);
  return addresses.list->adapters(current);
}

void reset_local_addresses() {
  LocalAddresses& addresses = local_addresses();
  auto fresh = std::make_unique<LocalAddressesVornImpl>();
  const ExclusiveLock exclusive(addresses.lock);
  addresses.list.swap(fresh);
}

}  // namespace vorn
