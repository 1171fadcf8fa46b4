#include <algorithm>
#include <span>

#include <vorn/base/io/list_stream.h>
#include <vorn/base/io/persistence.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/instances.h>
#include <vorn/script/enumeration_bases.h>

namespace vorn {
namespace {

int32_t number_of(const EnumValValueBase* value) noexcept { return value->item().value(); }

/// Walks the items of the enumeration object, which it keeps.
class ItemEnumerator final : public Implements<ItemEnumerator, IEnumValue> {
 public:
  using Items = std::span<const InterfacePtr<EnumValValueBase>>;

  ItemEnumerator(IUnknown* owner, Items items, size_t position) : owner_(owner), items_(items), position_(position) {}

  bool clone(IEnumValue** out) override {
    *out = make<ItemEnumerator>(owner_.get(), items_, position_).detach();
    return true;
  }

  bool next(GenericValue& out) override {
    if (position_ == items_.size()) return false;
    out.setIValue(items_[position_++].get());
    return true;
  }

  bool reset() override {
    position_ = 0;
    return true;
  }

  bool skip(uint32_t count) override {
    if (count >= items_.size() - position_) return false;
    position_ += count;
    return true;
  }

 private:
  InterfacePtr<IUnknown> owner_;
  Items items_;
  size_t position_;
};

}  // namespace

EnumValItem::EnumValItem(int32_t value, const Term& terms, const Term& presentations, bool deprecated)
    : value_(value),
      names_{terms.english, terms.russian, presentations.english, presentations.russian},
      deprecated_(deprecated) {}

const char16_t* EnumValItem::termString(int32_t alias) const noexcept {
  return alias >= 0 && alias < kAliasCount && !names_[alias].empty() ? names_[alias].c_str() : nullptr;
}

bool EnumValValueBase::getString(WString& out) {
  out = resource_.key ? load_module_wstring(resource_.module, resource_.key, resource_.expand) : WString();
  if (out.empty()) {
    const Term name{item_.termString(kEnglish), item_.termString(kRussian)};
    out = WString::viewOf(term_string(name, current_script_language()));
  }
  return true;
}

bool EnumValValueBase::isEqual(IValue* other) {
  if (other == this) return true;
  IType* type = getIType();
  if (!other || !type || other->getIType() != type) return false;
  return *static_cast<const int32_t*>(other->getDataPtr()) == item_.value();
}

void EnumValValueBase::serialize(IOutPersistenceStorage* storage) { storage->listStream()->put(item_.value()); }

InterfacePtr<IValue> EnumValTypeBase::createIValue() { return valueOf(defaultValue_); }

InterfacePtr<IValue> EnumValTypeBase::deserialize(IInPersistenceStorage* storage) {
  int32_t number = 0;
  storage->listStream()->get(number);
  return valueOf(number);
}

InterfacePtr<IEnumValFactory> EnumValTypeBase::enumValFactory() {
  return create_instance<IEnumValFactory>(factoryClsid_);
}

InterfacePtr<IValue> EnumValTypeBase::valueOf(int32_t number) {
  const InterfacePtr<IEnumValFactory> factory = enumValFactory();
  return factory ? factory->getValue(number).detachIValue() : nullptr;
}

const char16_t* EnumValFactoryTypeBase::getTypeString(int32_t language) {
  return term_string({englishName_.c_str(), russianName_.empty() ? nullptr : russianName_.c_str()}, language);
}

InterfacePtr<IValue> EnumValFactoryTypeBase::createIValue() { return create_value_object(factoryClsid_); }

void EnumValFactoryTypeBase::getPropInfo(int32_t prop, ContextValueInfo& info) {
  if (const auto factory = create_instance<IContextDefExt>(factoryClsid_)) factory->getPropInfo(prop, info);
}

bool EnumValFactoryTypeBase::getPropCatagory(int32_t prop, Category category) {
  const auto factory = create_instance<IContextDefExt>(factoryClsid_);
  return factory && factory->getPropCatagory(prop, category);
}

void EnumValFactoryTypeBase::__initEnumValFactoryType(const char16_t* english, const char16_t* russian,
                                                      const char16_t* english2, const char16_t* russian2) {
  const auto set = [](WString& name, int32_t language, const char16_t* text) {
    if (text && *text) name = WString(term_string(kEnumFactoryTypeTerm, language)) + text;
  };
  set(englishName_, kEnglish, english);
  set(russianName_, kRussian, russian);
  set(secondEnglishName_, kEnglish, english2);
  set(secondRussianName_, kRussian, russian2);
}

IContextDef* EnumValFactoryTypeBase::getExternalContextDef() {
  // The process keeps the object alive.
  return create_instance<IContext_>(factoryClsid_).get();
}

void EnumValFactoryBase::setValues(std::vector<InterfacePtr<EnumValValueBase>> values) {
  values_ = std::move(values);
  valuesByNumber_.reserve(values_.size());
  for (const auto& value : values_) valuesByNumber_.push_back(value.get());
  std::ranges::stable_sort(valuesByNumber_, {}, number_of);

  names_.initPropsCache(this);
  names_.initMethodsCache(this);
}

EnumValValueBase* EnumValFactoryBase::valueAt(int32_t prop) const noexcept {
  return static_cast<size_t>(prop) < values_.size() ? values_[prop].get() : nullptr;
}

EnumValValueBase* EnumValFactoryBase::valueNumbered(int32_t number) const noexcept {
  const auto found = std::ranges::lower_bound(valuesByNumber_, number, {}, number_of);
  return found != valuesByNumber_.end() && number_of(*found) == number ? *found : nullptr;
}

int32_t EnumValFactoryBase::getNProps() { return static_cast<int32_t>(values_.size()); }

const char16_t* EnumValFactoryBase::getPropName(int32_t prop, int32_t alias) {
  const EnumValValueBase* value = valueAt(prop);
  return value ? value->item().termString(alias) : nullptr;
}

int32_t EnumValFactoryBase::findProp(std::u16string_view name) { return names_.findProp(this, name); }

int32_t EnumValFactoryBase::findMethod(std::u16string_view name) { return names_.findMethod(this, name); }

bool EnumValFactoryBase::getPropVal(int32_t prop, GenericValue& out) {
  EnumValValueBase* value = valueAt(prop);
  if (value) out.setIValue(value);
  return value != nullptr;
}

InterfacePtr<IUnknown> EnumValFactoryBase::copy() { return static_cast<IValue*>(this); }

void EnumValFactoryBase::createEnumerator(IEnumValue** out) {
  *out = make<ItemEnumerator>(static_cast<IValue*>(this), values_, 0).detach();
}

Value EnumValFactoryBase::getValue(int32_t number) { return static_cast<IValue*>(valueNumbered(number)); }

Value EnumValFactoryBase::getDefaultValue() {
  IValue* zero = valueNumbered(0);
  return zero ? zero : valueAt(0);
}

void EnumValFactoryBase::getValues(std::vector<Value>& out) {
  out.clear();
  for (const auto& value : values_) out.emplace_back(static_cast<IValue*>(value.get()));
}

bool EnumValFactoryBase::getPropCatagory(int32_t prop, Category category) {
  const EnumValValueBase* value = valueAt(prop);
  return value && value->item().deprecated() && category == Category::Deprecated;
}

}  // namespace vorn
