#include <vorn/host/network/network_adapters.h>
#include <vorn/scom/compatibility.h>
#include <vorn/scom/instances.h>
#include <vorn/script/script_class.h>
#include <vorn/values/primitives.h>
#include <vorn/values/value.h>

#include "host/network/local_addresses.h"

namespace vorn {
namespace {

/// Before this version a value showed its type's name.
constexpr int32_t kLastVersionShowingTheType = 80316;

/// Fills a new NetworkAdapterInformation value.
struct INetworkAdapterInformationInit : IUnknown {
  static constexpr GUID kIid = "4a917b79-6ed5-496b-8aa6-4f094f27ea15"_guid;

  /// `current` is True, False or Undefined.
  virtual void init(const WString& name, const WString& macAddress, const WString& ipAddress, IValue* current) = 0;
};

class NetworkAdapterInformation final : public ScriptObject<NetworkAdapterInformation, INetworkAdapterInformationInit> {
 public:
  static const TypeTable kType;

  void init(const WString& name, const WString& macAddress, const WString& ipAddress, IValue* current) override {
    name_ = name;
    macAddress_ = macAddress;
    ipAddress_ = ipAddress;
    current_ = Value(current);
  }

  bool getString(WString& out) override {
    if (compatibility_version() <= kLastVersionShowingTheType) return ScriptObject::getString(out);
    out = macAddress_;
    return true;
  }

 private:
  const WString& name() const { return name_; }
  const WString& macAddress() const { return macAddress_; }
  const WString& ipAddress() const { return ipAddress_; }
  const Value& current() const { return current_; }

  WString name_;
  WString macAddress_;
  WString ipAddress_;
  Value current_;
};

constinit const TypeTable NetworkAdapterInformation::kType{
    .name = {u"NetworkAdapterInformation", u"ИнформацияОСетевомАдаптере"},
    .id = kNetworkAdapterInformationTypeId,
    .instanceId = kNetworkAdapterInformationClsid,
    // The key that the platform has always shown for this type.
    .presentation = "IDS_TYPE_PRESENTATION_URLPRESENTATION",
    .properties =
        {
            {{u"AdapterName", u"ИмяАдаптера"}, kStringTypeId, getter<&NetworkAdapterInformation::name>},
            {{u"MACAddress", u"MACАдрес"}, kStringTypeId, getter<&NetworkAdapterInformation::macAddress>},
            {{u"IsCurrentAdapter", u"ЭтоТекущийАдаптер"},
             {kBooleanTypeId, kUndefinedTypeId},
             getter<&NetworkAdapterInformation::current>},
            {{u"IPAddress", u"IPАдрес"}, kStringTypeId, getter<&NetworkAdapterInformation::ipAddress>},
        },
};

const ScriptClass<NetworkAdapterInformation> kNetworkAdapterInformationClass;

Value current_flag(AdapterEntry::State state) {
  switch (state) {
    case AdapterEntry::State::Current:
      return Value(true);
    case AdapterEntry::State::NotCurrent:
      return Value(false);
    case AdapterEntry::State::NoCurrentAddresses:
      break;
  }
  return Value();
}

class NetworkAdapterList final : public ImplementsAggregatable<NetworkAdapterList, INetworkAdapterList> {
 public:
  void getAdapters(const halvo::Vector<InterfacePtr<ISockaddr>>& current,
                   halvo::Vector<InterfacePtr<IValue>>& adapters) override {
    for (const AdapterEntry& entry : local_adapters(current)) {
      const auto value = create_instance<INetworkAdapterInformationInit>(kNetworkAdapterInformationClsid);
      if (!value) continue;
      value->init(entry.name, entry.macAddress, entry.ipAddress, current_flag(entry.state).getIValue().get());
      if (auto made = query<IValue>(value)) adapters.push_back(std::move(made));
    }
  }
};

const ClassEntry<NetworkAdapterList> kNetworkAdapterListClass{kNetworkAdapterListClsid};

}  // namespace
}  // namespace vorn
