#include <algorithm>
#include <utility>

#include <halvo/vector.h>
#include <vorn/base/io/list_stream.h>
#include <vorn/collections/array.h>
#include <vorn/objects/type_description.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>
#include <vorn/text/split.h>
#include <vorn/values/type_domain.h>
#include <vorn/values/type_exception.h>
#include <vorn/values/typed_value.h>

#include "objects/qualifiers_value.h"
#include "objects/stored_value.h"

namespace vorn {
namespace {

constexpr Term kSourceTerm{u"SourceDescriptionOfTypes", u"ИсходноеОписаниеТипов"};
constexpr Term kAddedTypesTerm{u"AddedTypes", u"ДобавляемыеТипы"};
constexpr Term kRemovedTypesTerm{u"RemovedTypes", u"ВычитаемыеТипы"};
constexpr Term kTypesTerm{u"Types", u"Типы"};
constexpr Term kTypeTerm{u"Type", u"Тип"};
constexpr Term kValueTerm{u"Value", u"Значение"};

constexpr TypeSet kTypeList{kArrayTypeId, kStringTypeId};

/// The type that an element names, if it is a Type value.
const GUID* named_type(const GenericValue& element) {
  const InterfacePtr<ITypeValue> type = query<ITypeValue>(element.getIValue());
  return type ? static_cast<const GUID*>(type->getDataPtr()) : nullptr;
}

/// A Type value, as the type that it names.
struct NamedType {
  GUID id;
};

/// The types that an argument names: the Type values of a collection, or the names in a text, cut at commas.
/// Undefined names none.
struct NamedTypes {
  halvo::Vector<GUID> ids;
};

/// A qualifier of any kind, or none for Undefined.
struct AnyQualifiers {
  InterfacePtr<INumberQualifiersValue> number;
  InterfacePtr<IStringQualifiersValue> string;
  InterfacePtr<IDateQualifiersValue> date;
  InterfacePtr<IBinaryDataQualifiersValue> binary;
};

}  // namespace

template <>
struct ArgumentReader<NamedType> {
  static NamedType read(const Arguments& args, size_t index) {
    const GenericValue& value = *args[index];
    const GUID* type = value.type().getTypeCode() == TypeCode::Type ? named_type(value) : nullptr;
    if (!type) parameter_type_mismatch(index);
    return {*type};
  }
};

template <>
struct ArgumentReader<NamedTypes> {
  static NamedTypes readCtor(const Arguments& args, size_t index) {
    const GenericValue& arg = *args[index];
    NamedTypes types;
    if (const InterfacePtr<IValueCollection> items = query_value_collection(arg.getIValue())) {
      for (uint64_t i = 0, count = items->count(); i < count; ++i) {
        if (const GUID* type = named_type(items->get(i))) types.ids.push_back(*type);
      }
    } else if (arg.type().getTypeCode() == TypeCode::String) {
      WString text;
      arg.getString(text);
      for (const WString& piece : string_tokenize(text.view(), u",")) {
        const std::u16string_view name = trim_view(piece.view());
        if (name.empty()) continue;
        try {
          types.ids.push_back(Type(name).getCLSID());
        } catch (const TypeException&) {
          ctor_parameter_value_mismatch(index, name);
        }
      }
    } else if (!is_undefined_value(arg)) {
      ctor_parameter_type_mismatch(index);
    }
    return types;
  }
};

template <>
struct ArgumentReader<AnyQualifiers> {
  static AnyQualifiers readCtor(const Arguments& args, size_t index) {
    const InterfacePtr<IValue> arg = args[index]->getIValue();
    if (auto number = query<INumberQualifiersValue>(arg)) return {.number = std::move(number)};
    if (auto string = query<IStringQualifiersValue>(arg)) return {.string = std::move(string)};
    if (auto date = query<IDateQualifiersValue>(arg)) return {.date = std::move(date)};
    if (auto binary = query<IBinaryDataQualifiersValue>(arg)) return {.binary = std::move(binary)};
    if (!is_undefined_value(*args[index])) ctor_parameter_type_mismatch(index);
    return {};
  }
};

namespace {

/// Adds the types that the argument names.
void add_types(const Arguments& args, size_t index, TypeDomainPattern& pattern) {
  for (const GUID& type : read_ctor_argument<NamedTypes>(args, index).ids) pattern.addType(type);
}

/// Sets the qualifiers that the arguments from `first` on hold, in any order.
void set_qualifiers(const Arguments& args, size_t first, TypeDomainPattern& pattern) {
  for (size_t index = first; index < args.size(); ++index) {
    const AnyQualifiers qualifiers = read_ctor_argument<AnyQualifiers>(args, index);
    if (qualifiers.number) pattern.setNumericQualifiers(qualifiers.number->get());
    if (qualifiers.string) pattern.setStringQualifiers(qualifiers.string->get());
    if (qualifiers.date) pattern.setDateQualifiers(qualifiers.date->get());
    if (qualifiers.binary) pattern.setBinaryQualifiers(qualifiers.binary->get());
  }
}

/// The description without the types that the argument names, if it named any that the description has.
void remove_types(const Arguments& args, size_t index, TypeDomainPattern& pattern) {
  const TypeDomain domain(pattern);
  halvo::Vector<GUID> kept = domain.types();
  bool removed = false;
  for (const GUID& type : read_ctor_argument<NamedTypes>(args, index).ids) {
    const auto found = std::find(kept.begin(), kept.end(), type);
    if (found == kept.end()) continue;
    kept.erase(found);
    removed = true;
  }
  if (!removed) return;
  TypeDomainPattern rest(kept);
  rest.setNumericQualifiers(domain.getNumericQualifiers());
  rest.setStringQualifiers(domain.getStringQualifiers());
  rest.setDateQualifiers(domain.getDateQualifiers());
  rest.setBinaryQualifiers(domain.getBinaryQualifiers());
  pattern = std::move(rest);
}

class TypeDescriptionValue final
    : public ScriptObject<TypeDescriptionValue, IPersistentObject, ITypeDomainPatternValue, IKeyFields> {
 public:
  static const TypeTable kType;

  TypeDescriptionValue() = default;
  explicit TypeDescriptionValue(TypeDomainPattern pattern) noexcept : pattern_(std::move(pattern)) {}

  const TypeDomainPattern& getPattern() override { return pattern_; }
  InterfacePtr<IValue> numberQualifiers() override { return create_qualifiers_value(domain().getNumericQualifiers()); }
  InterfacePtr<IValue> stringQualifiers() override { return create_qualifiers_value(domain().getStringQualifiers()); }
  InterfacePtr<IValue> dateQualifiers() override { return create_qualifiers_value(domain().getDateQualifiers()); }
  InterfacePtr<IValue> binaryDataQualifiers() override {
    return create_qualifiers_value(domain().getBinaryQualifiers());
  }

  bool getString(WString& out) override {
    halvo::Vector<WString> names;
    domain().forEach([&](const GUID& type) {
      if (!create_instance<IType>(type)) return;
      WString name;
      if (ITypeValue* value = Type(type).getITypeValue()) value->getString(name);
      names.push_back(std::move(name));
    });
    out = string_join(names, u", ");
    return true;
  }

  bool isEqual(IValue* other) override {
    if (other == this) return true;
    const InterfacePtr<ITypeDomainPatternValue> peer = query<ITypeDomainPatternValue>(other);
    if (!peer || !other || other->getIType() != getIType()) return false;
    const TypeDomain mine = domain();
    const TypeDomain theirs(peer->getPattern());
    return mine.getNumericQualifiers() == theirs.getNumericQualifiers() &&
           mine.getStringQualifiers() == theirs.getStringQualifiers() &&
           mine.getDateQualifiers() == theirs.getDateQualifiers() &&
           mine.getBinaryQualifiers() == theirs.getBinaryQualifiers() &&
           std::equal(mine.begin(), mine.end(), theirs.begin(), theirs.end());
  }

  // Over the resolved types, as isEqual() compares them, so that equal descriptions are one key of a map.
  int32_t hashCode() override {
    uint32_t hash = 0;
    domain().forEach([&](const GUID& type) { hash = hash * 5 + type.Data1; });
    return static_cast<int32_t>(hash);
  }

  void addKeyFields(KeyHasher& hash) override {
    const TypeDomain mine = domain();
    add_key_fields(hash, mine.getNumericQualifiers());
    add_key_fields(hash, mine.getStringQualifiers());
    add_key_fields(hash, mine.getDateQualifiers());
    add_key_fields(hash, mine.getBinaryQualifiers());
    hash.addInteger(mine.size());
    for (const GUID& type : mine) hash.addGuid(type);
  }

  const GUID& clsid() override { return kTypeDescriptionValueClsid; }
  void write(IOutPersistenceStorage* storage) override { pattern_.serialize(*storage->listStream()); }
  void read(IInPersistenceStorage* storage) override {
    TypeDomainPattern pattern;
    pattern.deserialize(*storage->listStream());
    pattern_ = std::move(pattern);
  }

 private:
  TypeDomain domain() const { return TypeDomain(pattern_); }

  static InterfacePtr<IValue> build(Arguments& args) {
    TypeDomainPattern pattern;
    size_t qualifiersFrom = 0;
    if (!args.empty()) {
      const InterfacePtr<IValue> first = args[0]->getIValue();
      if (const auto source = query<ITypeDomainPatternValue>(first)) {
        pattern = source->getPattern();
        if (args.size() > 1) add_types(args, 1, pattern);
        if (args.size() > 2) remove_types(args, 2, pattern);
        qualifiersFrom = 3;
      } else if (query_value_collection(first) || args[0]->type().getTypeCode() == TypeCode::String) {
        add_types(args, 0, pattern);
        qualifiersFrom = 1;
      }
    }
    set_qualifiers(args, qualifiersFrom, pattern);
    return make<TypeDescriptionValue>(std::move(pattern));
  }

  Value types() {
    const InterfacePtr<IValueArray> array = create_value_array();
    domain().forEach([&](const GUID& type) {
      ITypeValue* value = Type(type).getITypeValue();
      array->insert(array->count(), value ? Value(value) : Value());
    });
    return array;
  }

  bool containsType(const NamedType& type) { return domain().contains(type.id); }

  Value adjustValue(const GenericValue& value) {
    TypedValue cell(domain());
    cell.assign(value);
    return Value(cell);
  }

  TypeDomainPattern pattern_;
};

constexpr Parameter kQualifierParams[] = {
    optional(kNumericQualifiersTerm, kNumberQualifiersTypeId),
    optional(kStringQualifiersTerm, kStringQualifiersTypeId),
    optional(kDateQualifiersTerm, kDateQualifiersTypeId),
    optional(kBinaryQualifiersTerm, kBinaryDataQualifiersTypeId),
};

constinit const TypeTable TypeDescriptionValue::kType{
    .name = kTypeDescriptionTerm,
    .id = kTypeDescriptionTypeId,
    .instanceId = kTypeDescriptionValueClsid,
    .presentation = "IDS_TYPE_PRESENTATION_TYPEDOMAINPATTERN",
    .isMutable = false,
    .constructors =
        {
            {constructor<&TypeDescriptionValue::build>,
             {optional(kSourceTerm, kTypeDescriptionTypeId), optional(kAddedTypesTerm, kTypeList),
              optional(kRemovedTypesTerm, kTypeList), kQualifierParams[0], kQualifierParams[1], kQualifierParams[2],
              kQualifierParams[3]}},
            {constructor<&TypeDescriptionValue::build>,
             {required(kTypesTerm, kTypeList), kQualifierParams[0], kQualifierParams[1], kQualifierParams[2],
              kQualifierParams[3]}},
        },
    .properties =
        {
            {kTypeDomainPatternNumericQualifiersTerm, kNumberQualifiersTypeId,
             getter<&TypeDescriptionValue::numberQualifiers>},
            {kTypeDomainPatternStringQualifiersTerm, kStringQualifiersTypeId,
             getter<&TypeDescriptionValue::stringQualifiers>},
            {kTypeDomainPatternDateQualifiersTerm, kDateQualifiersTypeId,
             getter<&TypeDescriptionValue::dateQualifiers>},
            {kTypeDomainPatternBinaryQualifiersTerm, kBinaryDataQualifiersTypeId,
             getter<&TypeDescriptionValue::binaryDataQualifiers>},
        },
    .methods =
        {
            {{u"Types", u"Типы"}, function<&TypeDescriptionValue::types>, {}, kArrayTypeId},
            {{u"ContainsType", u"СодержитТип"},
             function<&TypeDescriptionValue::containsType>,
             {required(kTypeTerm, kTypeTypeId)},
             kBooleanTypeId},
            {{u"AdjustValue", u"ПривестиЗначение"},
             function<&TypeDescriptionValue::adjustValue>,
             {optional(kValueTerm)}},
        },
};

const ScriptClass<TypeDescriptionValue> kTypeDescriptionClass;

}  // namespace

InterfacePtr<ITypeDomainPatternValue> create_type_domain_val(const TypeDomainPattern& pattern) {
  return make<TypeDescriptionValue>(pattern);
}

}  // namespace vorn
