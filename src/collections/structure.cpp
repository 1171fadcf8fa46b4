#include <utility>

#include <vorn/collections/structure.h>
#include <vorn/errors/exceptions.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/compatibility.h>
#include <vorn/script/arguments.h>
#include <vorn/script/names.h>
#include <vorn/text/compare.h>

#include "collections/change_subscription.h"
#include "collections/entry_table.h"
#include "collections/enumerators.h"
#include "collections/pair.h"
#include "values/key_hash.h"

namespace vorn {
namespace {

constexpr Term kStructureTerm{u"Structure", u"Структура"};
constexpr Term kFixedStructureTerm{u"FixedStructure", u"ФиксированнаяСтруктура"};
constexpr Term kPropertyTerm{u"Property", u"Свойство"};

constexpr Parameter kKey = required(kKeyTerm, kStringTypeId);
constexpr Parameter kValues = optional({u"Values", u"Значения"});
constexpr Parameter kValueFound = optional({u"ValueFound", u"НайденноеЗначение"});

constexpr ArgumentCounts kOneOrMoreArguments{1, kAnyArgumentCount.most};

constexpr size_t kInlineFields = 4;

/// Up to this version, the properties of a FixedStructure claim to be writable. Assigning to one fails all the same.
constexpr int32_t kLastVersionClaimingWritable = 80214;

/// A key that a method is given: the text of any value, trimmed, which must be a valid name.
struct Key {
  WString text;
};

}  // namespace

template <>
struct ArgumentReader<Key> {
  /// A value without a text has an empty key, which is no name either.
  static Key read(const Arguments& args, size_t index) {
    WString text;
    const std::u16string_view key = args[index]->getString(text) ? trim_view(text) : std::u16string_view();
    if (!is_valid_name(key)) throw ContextException(load_own_wstring("IDS_VS_BADPROPNAME_ERROR"));
    return {key.size() == text.size() ? text : WString(key)};
  }
};

namespace {

const WString& text_of(IValue& string) { return *static_cast<const WString*>(string.getDataPtr()); }

/// Keys that differ only in case share a hash; the table keeps the low half of the keyed one.
uint32_t bucket_hash(std::u16string_view key) { return static_cast<uint32_t>(key_hash_nocase(key)); }

struct Field {
  uint32_t hash;
  Element name;     ///< A String: the key as it was first written.
  StoredPair pair;  ///< Its key is as it was last written.
  ChangeSubscription subscription;
};

/// What Structure and FixedStructure share. The keys are the properties; only the methods come from the type's table.
template <class Derived, class... Entries>
class BasicStructure : public CollectionObject<Derived, Entries..., IEnumValueSource> {
 public:
  uint64_t count() final { return fields_.size(); }

  bool findByNames(const Term& names, GenericValue& out) final {
    const Field* field = fieldOf(WString::viewOf(names.english));
    return give(field ? field : fieldOf(WString::viewOf(names.russian)), out);
  }

  bool find(std::u16string_view key, GenericValue& out) final { return give(fieldOf(key), out); }
  void listPairs(PairList& list) final { list_pairs(fields_, list); }

  bool insert(std::u16string_view key, const GenericValue& value) final {
    return insertPair({create_string_value(WString(key)), value.getIValue()});
  }

  void clear() final {
    fields_.clear();
    notify();
  }

  IContextDef* getIContextDef() final { return nullptr; }
  int32_t getNProps() final { return static_cast<int32_t>(fields_.size()); }

  const char16_t* getPropName(int32_t prop, int32_t alias) final {
    const Field* field = fieldAt(prop);
    return field && alias == kEnglish ? text_of(*field->name).c_str() : nullptr;
  }

  int32_t findProp(std::u16string_view name) final {
    const Field* field = fieldOf(name);
    return field ? static_cast<int32_t>(fields_.positionOf(*field)) : kNoMember;
  }

  bool getPropVal(int32_t prop, GenericValue& out) final {
    const Field* field = fieldAt(prop);
    return field && give(field, out);
  }

  void createEnumerator(IEnumValue** out) final { *out = enumerate(pairs_of(*this)).detach(); }

  void write(IOutPersistenceStorage* storage) final { write_pairs(storage, fields_); }

  void read(IInPersistenceStorage* storage) final {
    clear();
    read_items(storage, [&] {
      Pair pair = Pair::read(storage);
      pair.key = SharedKeys::share(std::move(pair.key));
      insertByText(std::move(pair));
    });
  }

 protected:
  /// How a structure that reports its changes follows a value that it is about to hold, and reports one.
  virtual ChangeSubscription subscribe(IValue& /*value*/) { return {}; }
  virtual void notify() {}

  /// New Structure("a, b", 1, 2)
  void fromKeys(Arguments& args) {
    if (args.empty()) return;
    const WString keys = read_ctor_argument<Converted<WString>>(args, 0);

    size_t next = 1;
    for (const WString& piece : string_split(keys, u",")) {
      const std::u16string_view key = trim_view(piece);
      if (key.empty()) continue;
      const Value value = next < args.size() ? Value(*args[next++]) : Value();
      if (!insert(key, value)) ctor_parameter_value_mismatch(0);
    }
  }

  /// Takes the pairs of a structure of the other kind.
  template <class SourceInterface>
  void from(const Object<SourceInterface>& source) {
    for (const auto& pair : pairs_of(*source)) insertByText({pair->key().detachIValue(), pair->value().detachIValue()});
  }

  bool property(const Key& key, GenericValue& found) { return find(key.text, found); }

  Field* fieldAt(int32_t prop) {
    return prop >= 0 && prop < getNProps() ? &fields_[static_cast<size_t>(prop)] : nullptr;
  }

  Field* fieldOf(std::u16string_view key) { return fieldOf(key, bucket_hash(key)); }

  /// Most structures have a few fields, which then lie in the structure's own block.
  EntryTable<Field, kInlineFields> fields_;

 private:
  static bool give(const Field* field, GenericValue& out) {
    out.setIValue(field ? field->pair.get().value.get() : nullptr);
    return field != nullptr;
  }

  Field* fieldOf(std::u16string_view key, uint32_t hash) {
    return fields_.find(hash, [key](const Field& field) { return equal_nocase(key, text_of(*field.name)); });
  }

  /// The key of `pair` is a String. False if that is no valid name.
  bool insertPair(Pair pair) {
    const WString& key = text_of(*pair.key);
    if (!is_valid_name(key)) return false;

    const uint32_t hash = bucket_hash(key);
    ChangeSubscription subscription = subscribe(*pair.value);
    Field* present = fieldOf(key, hash);
    Field field{hash, present ? present->name : pair.key, StoredPair(std::move(pair)), std::move(subscription)};
    if (present) {
      const Field old = std::exchange(*present, std::move(field));
    } else {
      fields_.append(std::move(field));
    }
    notify();
    return true;
  }

  /// The key may be of any type. The pair is dropped unless the key's text is a valid name.
  void insertByText(Pair pair) {
    if (!payload_of<WString>(*pair.key)) pair.key = create_string_value(to_string(Value(pair.key)));
    insertPair(std::move(pair));
  }
};

class Structure final : public BasicStructure<Structure, IStructureValue, ConnectionPoints<IValueChangeSink>> {
 public:
  static const TypeTable kType;

  /// The values may outlive the structure, and releasing one may change another.
  void finalRelease() {
    for (Field& field : fields_) field.subscription = {};
  }

  void erase(std::u16string_view key) override {
    Field* field = fieldOf(key);
    if (!field) return;
    fields_.takeInOrder(*field);
    notify();
  }

  void enableChangeNotifications() override {
    // Set first, since a structure may hold itself.
    if (std::exchange(notifies_, true)) return;
    for (Field& field : fields_) {
      const Element& value = field.pair.get().value;
      if (const auto nested = query_structure(value)) nested->enableChangeNotifications();
      field.subscription = subscribe(*value);
    }
  }

  bool isPropWritable(int32_t /*prop*/) override { return true; }

  bool setPropVal(int32_t prop, const GenericValue& value) override {
    Field* field = fieldAt(prop);
    if (!field) return false;
    Element assigned = value.getIValue();
    field->subscription = subscribe(*assigned);
    field->pair.setValue(std::move(assigned));
    notify();
    return true;
  }

 private:
  ChangeSubscription subscribe(IValue& value) override {
    return notifies_ ? ChangeSubscription(value, connectionPoint<IValueChangeSink>()) : ChangeSubscription();
  }

  void notify() override {
    if (notifies_) fire_change_notifications(connectionPoint<IValueChangeSink>());
  }

  static bool isFixedStructure(const Arguments& args) {
    return query<IFixedStructureValue>(args[0]->getIValue()) != nullptr;
  }

  void insertKey(const Key& key, const GenericValue& value) { insert(key.text, value); }
  void deleteKey(const Key& key) { erase(key.text); }

  bool notifies_ = false;
};

constinit const TypeTable Structure::kType{
    .name = kStructureTerm,
    .id = kStructureTypeId,
    .instanceId = kStructureClsid,
    .presentation = "IDS_TYPE_PRESENTATION_VALUESTRUCTURE",
    .constructors =
        {
            {.body = constructor<&Structure::from<IFixedStructureValue>>,
             .params = {optional(kFixedStructureTerm, kFixedStructureTypeId)},
             .counts = kOneOrMoreArguments,
             .when = isFixedStructure},
            {constructor<&Structure::fromKeys>, {kKey.shownOptional(), kValues}, kAnyArgumentCount},
        },
    .methods =
        {
            {kCountTerm, function<&Structure::count>, {}, kNumberTypeId},
            {kInsertTerm, procedure<&Structure::insertKey>, {kKey, optional(kValueTerm)}},
            {kDeleteTerm, procedure<&Structure::deleteKey>, {kKey}},
            {kClearTerm, procedure<&Structure::clear>},
            {kPropertyTerm, function<&Structure::property>, {kKey, kValueFound}, kBooleanTypeId},
        },
    .itemTypes = kKeyAndValueTypeId,
    .strictVariants = true,
};

const ScriptClass<Structure> kStructureClass;

class FixedStructure final : public BasicStructure<FixedStructure, IFixedStructureValue> {
 public:
  static const TypeTable kType;

  bool isPropWritable(int32_t /*prop*/) override { return compatibility_version() <= kLastVersionClaimingWritable; }

 private:
  static bool isNoKeyList(const Arguments& args) { return args[0]->type().getTypeCode() != TypeCode::String; }
};

constinit const TypeTable FixedStructure::kType{
    .name = kFixedStructureTerm,
    .id = kFixedStructureTypeId,
    .instanceId = kFixedStructureClsid,
    .presentation = "IDS_TYPE_PRESENTATION_FIXEDVALUESTRUCTURE",
    .constructors =
        {
            {.body = constructor<&FixedStructure::from<IStructureValue>>,
             .params = {required(kStructureTerm, kStructureTypeId)},
             .counts = kOneOrMoreArguments,
             .when = isNoKeyList},
            {constructor<&FixedStructure::fromKeys>, {kKey, kValues}, kOneOrMoreArguments},
            {},
        },
    .methods =
        {
            {kCountTerm, function<&FixedStructure::count>, {}, kNumberTypeId},
            {kPropertyTerm, function<&FixedStructure::property>, {kKey, kValueFound}, kBooleanTypeId},
        },
    .strictVariants = true,
};

const ScriptClass<FixedStructure> kFixedStructureClass;

}  // namespace
}  // namespace vorn
