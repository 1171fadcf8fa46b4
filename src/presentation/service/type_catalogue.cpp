#include <algorithm>

#include <halvo/vector.h>
#include <vorn/base/com/implements.h>
#include <vorn/objects/value_field_info.h>
#include <vorn/presentation/type_catalogue.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>

namespace vorn {
namespace {

constexpr uint32_t kWidestField = 50;

// Asks every provider of the process at the time it is made. Lists are joined; for a single type the first that
// answers gives the answer; the width is the largest. Each call holds the provider, which may let go of itself.
class TypeCatalogueMulticaster final
    : public ImplementsAggregatable<TypeCatalogueMulticaster, ITypeCatalogue, ITypeCatalogueSetup> {
 public:
  TypeCatalogueMulticaster() {
    SCOM_Process* process = current_process();
    if (!process) return;
    const halvo::Vector<GUID> classes = process->classesOfCategory(ITypeCatalogue::kIid);
    providers_.reserve(classes.size());
    for (const GUID& clsid : classes) {
      if (auto provider = create_instance<ITypeCatalogue>(process, clsid)) providers_.push_back(std::move(provider));
    }
  }

  void getTypes(const GUID& category, int32_t language, halvo::Vector<TypeCatalogueRecord>& out) override {
    each([&](ITypeCatalogue& provider) { provider.getTypes(category, language, out); });
  }

  bool getTypeInfo(const GUID& type, int32_t language, TypeCatalogueRecord& out) override {
    return any([&](ITypeCatalogue& provider) { return provider.getTypeInfo(type, language, out); });
  }

  bool reservedQuery(const void* first, const void* second) override {
    return any([&](ITypeCatalogue& provider) { return provider.reservedQuery(first, second); });
  }

  uint32_t getDefaultWidth(const TypeDomainPattern& pattern) override {
    uint32_t widest = 0;
    each([&](ITypeCatalogue& provider) { widest = std::max(widest, provider.getDefaultWidth(pattern)); });
    return std::min(widest, kWidestField);
  }

  InterfacePtr<IValueFieldInfo> getValueFieldInfo(const GUID& type, uint8_t flag) override {
    return first([&](ITypeCatalogue& provider) { return provider.getValueFieldInfo(type, flag); });
  }

  InterfacePtr<IUnknown> reservedObject(const void* argument) override {
    return first([&](ITypeCatalogue& provider) { return provider.reservedObject(argument); });
  }

  bool reservedCheck(const void* first, const void* second, const void* third) override {
    return any([&](ITypeCatalogue& provider) { return provider.reservedCheck(first, second, third); });
  }

  bool getTypeMask(const GUID& type, uint32_t& out) override {
    return any([&](ITypeCatalogue& provider) { return provider.getTypeMask(type, out); });
  }

  bool supportsFillCheck(const GUID& type, bool& out) override {
    return any([&](ITypeCatalogue& provider) { return provider.supportsFillCheck(type, out); });
  }

  void setObject(IUnknown* object, const GUID& kind) override {
    each([&](ITypeCatalogue& provider) {
      if (const auto setup = query<ITypeCatalogueSetup>(&provider)) setup->setObject(object, kind);
    });
  }

 private:
  template <class Call>
  void each(Call call) {
    for (const InterfacePtr<ITypeCatalogue>& provider : providers_) {
      const InterfacePtr<ITypeCatalogue> held = provider;
      call(*held);
    }
  }

  // Whether a provider answered true; those after it are not asked.
  template <class Call>
  bool any(Call call) {
    for (const InterfacePtr<ITypeCatalogue>& provider : providers_) {
      const InterfacePtr<ITypeCatalogue> held = provider;
      if (call(*held)) return true;
    }
    return false;
  }

  // The first object that a provider answers; those after it are not asked.
  template <class Call>
  auto first(Call call) -> decltype(call(std::declval<ITypeCatalogue&>())) {
    for (const InterfacePtr<ITypeCatalogue>& provider : providers_) {
      const InterfacePtr<ITypeCatalogue> held = provider;
      if (auto answer = call(*held)) return answer;
    }
    return {};
  }

  halvo::Vector<InterfacePtr<ITypeCatalogue>> providers_;
};

const ClassEntry<TypeCatalogueMulticaster> kTypeCatalogueMulticasterClass{kTypeCatalogueMulticasterClsid};

}  // namespace
}  // namespace vorn
