#include <vorn/scom/instances.h>
#include <vorn/script/enumeration.h>
#include <vorn/script/enumeration_bases.h>

#include "script/table_registration.h"

namespace vorn {
namespace {

class ItemValue final : public Implements<ItemValue, EnumValValueBase, ICopyableValue> {
 public:
  ItemValue(const EnumerationItem& item, const GUID& typeId)
      : Implements(EnumValItem(item.number.value, item.name, item.deprecated)), typeId_(typeId) {}

  const GUID& getTypeCLSID() override { return typeId_; }
  InterfacePtr<IUnknown> copy() override { return asUnknown(); }

 private:
  const GUID& typeId_;
};

class ItemType final : public ImplementsStatic<ItemType, EnumValTypeBase> {
 public:
  explicit ItemType(const EnumerationTable& table) : ImplementsStatic(&table.factoryId, 0), table_(table) {}

  const GUID& getCLSID() override { return table_.id; }
  const char16_t* getTypeString(int32_t language) override { return term_string(table_.name, language); }

 private:
  const EnumerationTable& table_;
};

class FactoryType final : public ImplementsStatic<FactoryType, EnumValFactoryTypeBase> {
 public:
  explicit FactoryType(const EnumerationTable& table) : ImplementsStatic(&table.factoryId), table_(table) {
    __initEnumValFactoryType(term_string(table.name, kEnglish), term_string(table.name, kRussian), nullptr, nullptr);
  }

  const GUID& getCLSID() override { return table_.factoryTypeId; }

 private:
  const EnumerationTable& table_;
};

class Factory final : public ImplementsStatic<Factory, EnumValFactoryBase> {
 public:
  Factory(const EnumerationTable& table, const char* moduleName) : table_(table) {
    const auto type = create_instance<IType>(table.id);
    std::vector<InterfacePtr<EnumValValueBase>> values;
    values.reserve(table.items.size());
    for (const EnumerationItem& item : table.items) {
      const auto& value = values.emplace_back(make<ItemValue>(item, table.id));
      value->setIType(type.get());
      value->setResource({moduleName, item.presentation});
    }
    setValues(std::move(values));
  }

  const GUID& getTypeCLSID() override { return table_.factoryTypeId; }

 private:
  const EnumerationTable& table_;
};

}  // namespace

Value enum_value(const GUID& enumType, EnumNumber number) {
  const auto type = create_instance<IEnumValType>(enumType);
  const auto factory = type ? type->enumValFactory() : nullptr;
  return factory ? factory->getValue(number.value) : Value();
}

EnumerationClass::EnumerationClass(const EnumerationTable& table, SCOM_Module& module)
    : type_(table, module, table.id,
            {.names = {term_string(table.name, kEnglish), term_string(table.name, kRussian)},
             .categories = {IType::kIid, kEnumerationCategory}}),
      factoryType_(table, module, table.factoryTypeId, {.categories = {IType::kIid}}),
      factory_(table, module, table.factoryId, {}) {
  check_registration(table);
}

EnumerationClass::Entry::Entry(const EnumerationTable& table, SCOM_Module& module, const GUID& clsid,
                               ClassTraits traits)
    : ClassMapEntry(module, clsid, ClassKind::PerBundle, std::move(traits)),
      table_(table),
      moduleName_(module.name()) {}

HRESULT EnumerationClass::Entry::createInstance(IUnknown* outer, const GUID& iid, void** out) const {
  if (clsid() == table_.id) return create_class_object<ItemType>(outer, iid, out, table_);
  if (clsid() == table_.factoryTypeId) return create_class_object<FactoryType>(outer, iid, out, table_);
  return create_class_object<Factory>(outer, iid, out, table_, moduleName_);
}

}  // namespace vorn
