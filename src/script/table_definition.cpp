#include <span>
#include <utility>
#include <vector>

#include <vorn/scom/compatibility.h>
#include <vorn/script/context_info.h>
#include <vorn/script/script_class.h>

namespace vorn {
namespace {

using detail::row_at;

/// English and Russian come before a row's own aliases.
constexpr int32_t kLanguageCount = 2;

template <class Row>
int32_t count_available(std::initializer_list<Row> rows) {
  size_t count = rows.size();
  while (count > 0 && rows.begin()[count - 1].since != 0 && rows.begin()[count - 1].since > compatibility_version()) {
    --count;
  }
  return static_cast<int32_t>(count);
}

template <class Row>
const char16_t* name_of(const Row* row, int32_t alias) {
  if (!row) return nullptr;
  if (alias < kLanguageCount) return term_string(row->name, alias);
  const auto* other = row_at(row->aliases, alias - kLanguageCount);
  return other ? *other : nullptr;
}

/// Leaves `out` alone and answers false for an empty set.
bool describe_types(const TypeSet& types, TypeDomainPattern& out) {
  const std::span<const GUID> ids = types.ids();
  if (ids.empty()) return false;
  out = ids.size() == 1 ? TypeDomainPattern(ids.front()) : TypeDomainPattern(ids);
  return true;
}

int32_t describe_variant(std::span<const Parameters> variants, int32_t variant, bool strict, ContextVariantInfo* info) {
  if (variants.empty()) return kNoVariant;
  if (!info) return static_cast<int32_t>(variants.size());
  if (variants.size() == 1 && !strict) variant = 0;
  if (static_cast<size_t>(variant) >= variants.size()) return kNoVariant;

  for (const Parameter& param : variants[variant]) {
    ContextParamInfo& described = info->params.emplace_back();
    described.englishName = WString::viewOf(term_string(param.name, kEnglish));
    described.russianName = WString::viewOf(term_string(param.name, kRussian));
    described.required = param.describedAsRequired;
    describe_types(param.types, described.types);
  }
  return variant;
}

std::span<const Parameters> variants_of(const Method& method) {
  if (!std::empty(method.variants)) return method.variants;
  const bool named = !std::empty(method.params) && method.params.begin()->name.english;
  return {&method.params, named ? 1U : 0U};
}

}  // namespace

void TableDefinition::rebuildNameCaches() {
  _ContextDefCached names;
  names.initPropsCache(this);
  names.initMethodsCache(this);
  names_ = std::move(names);
}

int32_t TableDefinition::getNProps() { return count_available(table_.properties); }

const char16_t* TableDefinition::getPropName(int32_t prop, int32_t alias) {
  return name_of(row_at(table_.properties, prop), alias);
}

bool TableDefinition::isPropReadable(int32_t prop) {
  const Property* row = row_at(table_.properties, prop);
  const bool writeOnly = row && row->set && !row->get;
  return !writeOnly;
}

bool TableDefinition::isPropWritable(int32_t prop) {
  const Property* row = row_at(table_.properties, prop);
  return row && row->set;
}

int32_t TableDefinition::findProp(std::u16string_view name) { return names_.findProp(this, name); }

int32_t TableDefinition::getNMethods() { return count_available(table_.methods); }

const char16_t* TableDefinition::getMethodName(int32_t method, int32_t alias) {
  return name_of(row_at(table_.methods, method), alias);
}

int32_t TableDefinition::getNParams(int32_t method) {
  const Method* row = row_at(table_.methods, method);
  return row ? static_cast<int32_t>(row->params.size()) : 0;
}

bool TableDefinition::getParamDefValue(int32_t method, int32_t param, GenericValue* out) {
  const Method* row = row_at(table_.methods, method);
  const Parameter* parameter = row ? row_at(row->params, param) : nullptr;
  if (!parameter || !parameter->isOptional) return false;
  if (out) out->assign(parameter->defaultValue.value());
  return true;
}

bool TableDefinition::hasRetVal(int32_t method) {
  const Method* row = row_at(table_.methods, method);
  return row && row->body.returnsValue;
}

int32_t TableDefinition::findMethod(std::u16string_view name) { return names_.findMethod(this, name); }

bool TableDefinition::isCollection() { return table_.isCollection; }

bool TableDefinition::propIndexAccessDisabled(int32_t prop) {
  const Property* row = row_at(table_.properties, prop);
  return row && row->indexAccessDisabled;
}

int32_t TableDefinition::getCtrParamInfos(int32_t variant, ContextVariantInfo* info) {
  std::vector<Parameters> variants;
  for (const Constructor& row : table_.constructors) {
    if (row.described) variants.push_back(row.params);
  }
  return describe_variant(variants, variant, table_.strictVariants, info);
}

int32_t TableDefinition::getMethodParamInfos(int32_t method, int32_t variant, ContextVariantInfo* info) {
  const Method* row = row_at(table_.methods, method);
  return row ? describe_variant(variants_of(*row), variant, table_.strictVariants, info) : kNoVariant;
}

bool TableDefinition::isPropDefaultTypeProvider(int32_t prop, TypeDomainPattern& types) {
  const Property* row = row_at(table_.properties, prop);
  return row && describe_types(row->defaultTypes, types);
}

bool TableDefinition::getPropCatagory(int32_t prop, Category category) {
  const Property* row = row_at(table_.properties, prop);
  return row && row->deprecated && category == Category::Deprecated;
}

bool TableDefinition::getMethodCatagory(int32_t method, Category category) {
  const Method* row = row_at(table_.methods, method);
  return row && row->deprecated && category == Category::Deprecated;
}

bool TableDefinition::getItemTypes(TypeDomainPattern& types) { return describe_types(table_.itemTypes, types); }

bool TableDefinition::getPropTypes(int32_t prop, TypeDomainPattern& types) {
  const Property* row = row_at(table_.properties, prop);
  return row && describe_types(row->types, types);
}

bool TableDefinition::getMethodReturnTypes(int32_t method, TypeDomainPattern& types) {
  const Method* row = row_at(table_.methods, method);
  return row && describe_types(row->result, types);
}

}  // namespace vorn
