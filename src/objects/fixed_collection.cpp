#include <halvo/vector.h>
#include <vorn/collections/enumerators.h>
#include <vorn/collections/value_collection.h>
#include <vorn/objects/fixed_collection.h>
#include <vorn/script/arguments.h>
#include <vorn/script/context_bases.h>
#include <vorn/script/context_info.h>
#include <vorn/script/enumerator.h>
#include <vorn/script/name_lookup.h>
#include <vorn/script/script_class.h>
#include <vorn/script/value_changes.h>

namespace vorn {
namespace {

constexpr Term kValueTerm{u"Value", u"Значение"};
constexpr Term kElementTerm{u"ElementDescription", u"НаименованиеЭлемента"};
constexpr Term kIndexTerm{u"Index", u"Индекс"};

/// Its elements are its properties, read-only, named as they were added.
class FixedCollection final : public ScriptObject<FixedCollection, ContextDefExtBase, IValueCollection,
                                                  IEnumValueSource, IFixedCollectionBuilder, IValueFieldAccess> {
 public:
  static const TypeTable kType;

  void add(const WString& english, const WString& russian, IValue* value, const CompositeID* id) override {
    elements_.push_back({english, russian, InterfacePtr<IValue>(value), id ? *id : kNullCompositeID});
    names_.resetPropsCache();  // So that lookups see the new name.
  }

  uint64_t count() override { return elements_.size(); }
  Value get(uint64_t index) override { return index < elements_.size() ? valueOf(elements_[index]) : Value(); }

  void createEnumerator(IEnumValue** out) override {
    const InterfacePtr<IEnumCollectionInit> enumerator = create_collection_enumerator();
    if (!enumerator) return;
    enumerator->attach(this);
    *out = query<IEnumValue>(enumerator).detach();
  }

  // Slot 4 finds an element by its identifier; the others are as a read-only set of fields expects.
  void setFieldValue(const ValueFieldRecord& /*field*/, const GenericValue& /*value*/) override {}
  void getFieldValue(const ValueFieldRecord& field, GenericValue& out) override {
    for (const Element& element : elements_) {
      const CompositeID& id = element.id;
      if (id.id() == field.id() && id.emptyUUID() == field.emptyUUID() &&
          (id.emptyUUID() || id.uuid() == field.uuid())) {
        out.assign(valueOf(element));
        return;
      }
    }
    out.clear();
  }
  bool hasField(const ValueFieldRecord& /*field*/) override { return true; }
  bool isFieldReadOnly(const ValueFieldRecord& /*field*/) override { return true; }

  IContextDef* getIContextDef() override { return nullptr; }
  int32_t getNProps() override { return static_cast<int32_t>(elements_.size()); }
  const char16_t* getPropName(int32_t prop, int32_t alias) override {
    const Element* element = at(prop);
    if (!element || (alias != kEnglish && alias != kRussian)) return nullptr;
    const WString& name = alias == kEnglish ? element->english : element->russian;
    return name.empty() ? nullptr : name.c_str();
  }
  bool isPropReadable(int32_t prop) override { return at(prop) != nullptr; }
  bool isPropWritable(int32_t /*prop*/) override { return false; }
  int32_t findProp(std::u16string_view name) override { return names_.findProp(this, name); }
  bool getPropVal(int32_t prop, GenericValue& out) override {
    const Element* element = at(prop);
    if (!element) return false;
    out.assign(valueOf(*element));
    return true;
  }
  bool setPropVal(int32_t /*prop*/, const GenericValue& /*value*/) override { return false; }

  // The elements are described by their names alone; the methods as the type describes them.
  void getMethodReturnInfo(int32_t method, ContextValueInfo& info) override {
    typeDescriptions()->getMethodReturnInfo(method, info);
  }
  int32_t getMethodParamInfos(int32_t method, int32_t variant, ContextVariantInfo* info) override {
    return typeDescriptions()->getMethodParamInfos(method, variant, info);
  }

 private:
  struct Element {
    WString english;
    WString russian;
    InterfacePtr<IValue> value;
    CompositeID id;
  };

  static Value valueOf(const Element& element) { return Value(element.value.get()); }

  IContextDefBase& describedDefinition() override { return *this; }
  InterfacePtr<IContextDefExt> typeDescriptions() { return query<IContextDefExt>(getIType()); }

  const Element* at(int32_t prop) const {
    return prop >= 0 && static_cast<size_t>(prop) < elements_.size() ? &elements_[static_cast<size_t>(prop)] : nullptr;
  }

  int32_t countMethod() const { return static_cast<int32_t>(elements_.size()); }

  int32_t indexOf(const GenericValue& sought) {
    const InterfacePtr<IValue> value = sought.getIValue();
    for (size_t i = 0; i < elements_.size(); ++i) {
      // An element without a value stands for Undefined.
      if (value->isEqual(valueOf(elements_[i])._getIValue())) return static_cast<int32_t>(i);
    }
    return -1;
  }

  Value find(const Converted<WString>& given) {
    const WString& name = given;
    const int32_t prop = findProp(name.view());
    return prop >= 0 ? valueOf(elements_[static_cast<size_t>(prop)]) : Value();
  }

  Value getMethod(const Converted<Numeric>& given) {
    const Numeric& number = given;
    if (number.sign() < 0) throw_bad_index();
    const auto index = static_cast<uint64_t>(number);
    if (index >= elements_.size()) throw_bad_index();
    return get(index);
  }

  halvo::Vector<Element> elements_;
  _ContextDefCached names_{ContextDefCachedRules::BuiltOnDemand};
};

constinit const TypeTable FixedCollection::kType{
    .name = {u"FixedCollection", u"ФиксированнаяКоллекция"},
    .id = kFixedCollectionTypeId,
    .instanceId = kFixedCollectionClsid,
    .presentation = "IDS_TYPE_PRESENTATION_VALUESCOLLECTION",
    .inTypeCategory = false,
    .methods =
        {
            {{u"Count", u"Количество"}, function<&FixedCollection::countMethod>, {}, kNumberTypeId},
            {{u"IndexOf", u"Индекс"}, function<&FixedCollection::indexOf>, {required(kValueTerm)}, kNumberTypeId},
            {{u"Find", u"Найти"}, function<&FixedCollection::find>, {required(kElementTerm, kStringTypeId)}},
            {{u"Get", u"Получить"}, function<&FixedCollection::getMethod>, {required(kIndexTerm, kNumberTypeId)}},
        },
};

const ScriptClass<FixedCollection> kFixedCollectionClass;

}  // namespace
}  // namespace vorn
