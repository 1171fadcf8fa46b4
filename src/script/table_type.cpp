#include <algorithm>

#include <vorn/base/scope_exit.h>
#include <vorn/resources/texts.h>
#include <vorn/script/arguments.h>
#include <vorn/script/script_class.h>

#include "script/table_registration.h"

namespace vorn {
namespace {

class PlainType final : public ScriptTypeWith<PlainType> {
 public:
  using ScriptTypeWith::ScriptTypeWith;
};

ArgumentCounts counts_of(const Constructor& row) {
  if (row.counts.least <= row.counts.most) return row.counts;
  size_t least = row.params.size();
  while (least > 0 && row.params.begin()[least - 1].isOptional) --least;
  return {least, row.params.size()};
}

bool takes(const Constructor& row, size_t count) {
  const ArgumentCounts counts = counts_of(row);
  return counts.least <= count && count <= counts.most;
}

bool any_takes(std::initializer_list<Constructor> rows, size_t count) {
  return std::ranges::any_of(rows, [count](const Constructor& row) { return takes(row, count); });
}

const Constructor& choose_constructor(std::initializer_list<Constructor> rows, const Arguments& args) {
  size_t count = args.size();
  while (!any_takes(rows, count)) {
    if (count == 0) ctor_parameter_type_mismatch(args.size());
    --count;
  }
  for (const Constructor& row : rows) {
    if (takes(row, count) && (!row.when || row.when(args))) return row;
  }
  ctor_parameter_type_mismatch(0);
}

ClassTraits traits_of(const TypeTable& table) {
  ClassTraits traits{.categories = table.categories};
  if (table.inTypeCategory) traits.categories.insert(traits.categories.begin(), IType::kIid);
  if (table.registersName && table.name.english) {
    traits.names = {term_string(table.name, kEnglish), term_string(table.name, kRussian)};
    traits.names.insert(traits.names.end(), table.aliases.begin(), table.aliases.end());
  }
  return traits;
}

}  // namespace

void* TableType::queryOther(const IID& iid) {
  return binding_.hasMembers ? detail::find_interface<TableDefinition>(this, iid) : nullptr;
}

const GUID& TableType::getCLSID() { return table().id; }

const char16_t* TableType::getTypeString(int32_t language) { return term_string(table().name, language); }

void TableType::getString(WString& out) { out = load_wstring(binding_.module.resourceBundle(), table().presentation); }

bool TableType::isValueMutable() { return table().isMutable; }

InterfacePtr<IValue> TableType::createIValue() { return binding_.newValue ? binding_.newValue(this, this) : nullptr; }

bool TableType::hasCtor(uint32_t count) { return any_takes(table().constructors, count); }

InterfacePtr<IValue> TableType::ctor(Arguments& args) {
  if (std::empty(table().constructors)) return nullptr;
  const Constructor& row = choose_constructor(table().constructors, args);
  return row.body ? row.body(*this, args) : createIValue();
}

namespace detail {

TypeEntry::TypeEntry(const TypeBinding& binding, NewType newType)
    : ClassMapEntry(binding.module, binding.table.id, ClassKind::PerBundle, traits_of(binding.table)),
      binding_(binding),
      newType_(newType) {
  check_registration(binding.table);
}

HRESULT TypeEntry::createInstance(IUnknown* outer, const GUID& iid, void** out) const {
  if (outer) return CLASS_E_NOAGGREGATION;

  TableType* const object = newType_ ? newType_(binding_) : new PlainType(binding_);
  IType* const type = object;
  const ScopeExit disposeUnlessHandedOut([&] {
    if (!*out) query<IBundleDisposal>(type).detach()->dispose();
  });
  object->rebuildNameCaches();
  return type->QueryInterface(iid, out);
}

}  // namespace detail
}  // namespace vorn
