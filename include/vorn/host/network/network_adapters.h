#pragma once

#include <halvo/vector.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/host/network/sockaddr.h>
#include <vorn/values/interfaces.h>

namespace vorn {

/// The script type NetworkAdapterInformation: one Ethernet or wireless adapter of this computer, with the read-only
/// properties AdapterName, MACAddress ("00:1a:2b:3c:4d:5e"), IsCurrentAdapter and IPAddress. Its text is the MAC
/// address.
inline constexpr GUID kNetworkAdapterInformationTypeId = "d80208be-c6a4-447a-8bd4-439bf27709c9"_guid;
inline constexpr GUID kNetworkAdapterInformationClsid = "f440d038-f378-4dfe-8d1d-c5b669a83036"_guid;

/// Lists the adapters of this computer. Any thread may use it.
struct INetworkAdapterList : IUnknown {
  static constexpr GUID kIid = "e5719cc3-c882-4045-b3e6-ef853395f35c"_guid;

  /// Appends one NetworkAdapterInformation value for each Ethernet and wireless adapter, in the system's order. An
  /// adapter's IsCurrentAdapter says whether it carries one of the `current` addresses, and is Undefined when there
  /// are none; its IPAddress is that address then, and otherwise its second address (its IPv4 one, after the IPv6
  /// link-local one), else its first, else empty. Throws NetDataExchangeException when the system can't list the
  /// adapters.
  virtual void getAdapters(const halvo::Vector<InterfacePtr<ISockaddr>>& current,
                           halvo::Vector<InterfacePtr<IValue>>& adapters) = 0;
};

inline constexpr GUID kNetworkAdapterListClsid = "208cdc05-ecb5-4f35-8ecd-87810f3ae037"_guid;

}  // namespace vorn
