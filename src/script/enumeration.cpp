#include <memory>
#include <utility>
#include <vector>

#include <halvo/memory.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/scom/instances.h>
#include <vorn/script/enumeration.h>
#include <vorn/script/enumeration_bases.h>

#include "script/table_registration.h"

namespace vorn {
namespace {

/// An item counts no references: its memory outlives every process (see ItemSet), so a holder that outlives the
/// process may still release it.
class ItemValue final : public ImplementsOwned<ItemValue, EnumValValueBase, ICopyableValue> {
 public:
  ItemValue(const EnumerationItem& item, const GUID& typeId)
      : ImplementsOwned(EnumValItem(item.number.value, item.name, item.deprecated)), typeId_(typeId) {}

  const GUID& getTypeCLSID() override { return typeId_; }
  InterfacePtr<IUnknown> copy() override { return asUnknown(); }

 private:
  const GUID& typeId_;
};

/// The items of one table, in its order, for one process at a time. A set is never freed: when the process ends the
/// enumeration object, the set waits among the spares for the next process that needs the table's items.
struct ItemSet : halvo::Allocated {
  ItemSet(const EnumerationTable& table, const char* moduleName) : table(&table) {
    items.reserve(table.items.size());
    for (const EnumerationItem& item : table.items) {
      items.emplace_back(item, table.id).setResource({moduleName, item.presentation});
    }
  }

  const EnumerationTable* table;
  std::vector<ItemValue, halvo::Allocator<ItemValue>> items;
  ItemSet* nextSpare = nullptr;
};

constinit IMutexImpl spareSetsLock;
constinit ItemSet* spareSets = nullptr;

/// Puts a set among the spares.
struct GiveBack {
  void operator()(ItemSet* set) const noexcept {
    // The type goes with the process; an item kept beyond it asks the current one.
    for (ItemValue& item : set->items) item.setIType(nullptr);
    const ExclusiveLock lock(spareSetsLock);
    set->nextSpare = std::exchange(spareSets, set);
  }
};

using ItemSetPtr = std::unique_ptr<ItemSet, GiveBack>;

/// A spare set of the table's items, or a new one.
ItemSetPtr take_item_set(const EnumerationTable& table, const char* moduleName) {
  {
    const ExclusiveLock lock(spareSetsLock);
    for (ItemSet** link = &spareSets; *link; link = &(*link)->nextSpare) {
      if ((*link)->table == &table) return ItemSetPtr(std::exchange(*link, (*link)->nextSpare));
    }
  }
  return ItemSetPtr(new ItemSet(table, moduleName));
}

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
  Factory(const EnumerationTable& table, const char* moduleName)
      : table_(table), items_(take_item_set(table, moduleName)) {
    const auto type = create_instance<IType>(table.id);
    std::vector<InterfacePtr<EnumValValueBase>> values;
    values.reserve(items_->items.size());
    for (ItemValue& item : items_->items) {
      item.setIType(type.get());
      values.emplace_back(&item);
    }
    setValues(std::move(values));
  }

  const GUID& getTypeCLSID() override { return table_.factoryTypeId; }

 private:
  const EnumerationTable& table_;
  ItemSetPtr items_;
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
