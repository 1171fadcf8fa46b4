/*
 * Holds what a search by regular expression found: a match and its groups, each of which has a
 * position, a length and a text. Both are script objects that can be stored in a list stream and
 * read back by FindingType, their script type. The fields are written in one place and read in
 * two, so put_finding(), readFinding() and readGroup() have to agree on their order. An object
 * gets its contents from init(), or from read() when it comes from storage.
 */
#include <utility>

#include <vorn/base/io/list_stream.h>
#include <vorn/base/io/persistence.h>
#include <vorn/collections/array.h>
#include <vorn/functions/regexp_search_result.h>
#include <vorn/scom/instances.h>
#include <vorn/script/enumeration_bases.h>
#include <vorn/script/script_class.h>

namespace vorn {
namespace {

// Start, length, text: readFinding() and readGroup() take them in this order, and stored values
// depend on it.
void put_finding(ListOutStream& out, uint64_t start, uint64_t length, const WString& text) {
  out.put(start);
  out.put(length);
  out.put(text.view());
}

/// What a match and a group have in common: where the text was found, how long it is, and the text.
template <class Derived, class Interface>
class Finding : public ScriptObject<Derived, Interface, ISerializableValue, ForwardingContextDefExt, IConstantSetType> {
 public:
  uint64_t startIndex() override { return start_; }
  uint64_t length() override { return length_; }
  WString value() override { return text_; }

 protected:
  void store(uint64_t start, uint64_t length, const WString& text) {
    start_ = start;
    length_ = length;
    text_ = text;
  }

  void writeFinding(ListOutStream& out) const { put_finding(out, start_, length_, text_); }

  void readFinding(ListInStream& in) {
    in.get(start_);
    in.get(length_);
    in.get(text_);
  }

 private:
  uint64_t start_ = 0;
  uint64_t length_ = 0;
  WString text_;
};

// A row per concrete class, since the getter is bound through the final class and not through the
// shared base template.
template <class T>
constexpr Property kStartIndexRow{{u"StartIndex", u"НачальнаяПозиция"}, kNumberTypeId, getter<&T::startIndex>};
template <class T>
constexpr Property kLengthRow{{u"Length", u"Длина"}, kNumberTypeId, getter<&T::length>};
template <class T>
constexpr Property kValueRow{{u"Value", u"Значение"}, kStringTypeId, getter<&T::value>};

class RegExpSearchResultGroup final : public Finding<RegExpSearchResultGroup, IRegExpSearchResultGroup> {
 public:
  static const TypeTable kType;

  void init(uint64_t start, uint64_t length, const WString& text) override { store(start, length, text); }

  void serialize(IOutPersistenceStorage* storage) override { writeFinding(*storage->listStream()); }

  void read(ListInStream& in) { readFinding(in); }
};

class RegExpSearchResult final : public Finding<RegExpSearchResult, IRegExpSearchResult> {
 public:
  static const TypeTable kType;

  void init(uint64_t start, uint64_t length, const WString& text, Groups& groups) override {
    store(start, length, text);
    // Swapping saves a copy of the list. The caller's list gets what was held here before, which
    // is nothing for a new object.
    groups_.swap(groups);
  }

  Groups groups() override { return groups_; }

  /// The groups' values in a new Array, which shares them.
  Value getGroups() {
    const InterfacePtr<IValueArray> array = create_value_array();
    if (!array) return {};
    // Inserting at the current count appends, so the Array keeps the order of the groups.
    for (const auto& group : groups_) array->insert(array->count(), Value(group.get()));
    return Value(array);
  }

  // A match with two groups is stored as start, length, text, 2, and then one record that holds
  // two records of start, length and text.
  void serialize(IOutPersistenceStorage* storage) override {
    ListOutStream& out = *storage->listStream();
    writeFinding(out);
    out.put(static_cast<uint64_t>(groups_.size()));
    out.putRecord([&] {
      for (const auto& group : groups_) {
        out.putRecord([&] { put_finding(out, group->startIndex(), group->length(), group->value()); });
      }
    });
  }

  /// The count that was stored only bounds the groups that are read: the list itself must hold each of them.
  void read(ListInStream& in) {
    readFinding(in);
    const auto count = in.next<uint64_t>();
    in.getFixedRecord([&] {
      // Groups are added to those already held, so a match has to be read into a new object, as
      // deserialize() does.
      for (uint64_t index = 0; index < count; ++index) groups_.push_back(readGroup(in));
    });
  }

 private:
  static InterfacePtr<IRegExpSearchResultGroup> readGroup(ListInStream& in) {
    // The registered class comes first; if it gives no object, one is made directly, so init()
    // below has a group to work on.
    InterfacePtr<IRegExpSearchResultGroup> group = create_regexp_search_group();
    if (!group) group = make<RegExpSearchResultGroup>();
    in.getFixedRecord([&] {
      const auto start = in.next<uint64_t>();
      const auto length = in.next<uint64_t>();
      group->init(start, length, in.next<WString>());
    });
    return group;
  }

  Groups groups_;
};

/// The type of `T`, whose values it reads back from their stored form.
template <class T>
class FindingType final : public ScriptTypeWith<FindingType<T>, IValueDeserializer> {
 public:
  using ScriptTypeWith<FindingType<T>, IValueDeserializer>::ScriptTypeWith;

  InterfacePtr<IValue> deserialize(IInPersistenceStorage* storage) override {
    // Made as the concrete class, because read() belongs to it and overrides nothing of the
    // interfaces.
    const InterfacePtr<T> value = make<T>();
    value->read(*storage->listStream());
    return value;
  }
};

constinit const TypeTable RegExpSearchResultGroup::kType{
    .name = {u"ResultOfSearchByRegularExpressionGroup", u"ГруппаРезультатаПоискаПоРегулярномуВыражению"},
    .id = kRegExpSearchResultGroupTypeId,
    .instanceId = kRegExpSearchResultGroupClsid,
    .presentation = "IDS_TYPE_PRESENTATION_SEARCH_RESULT_BY_REGULAR_EXPRESSION_GROUP",
    .properties = {kStartIndexRow<RegExpSearchResultGroup>, kLengthRow<RegExpSearchResultGroup>,
                   kValueRow<RegExpSearchResultGroup>},
};

constinit const TypeTable RegExpSearchResult::kType{
    .name = {u"ResultOfSearchByRegularExpression", u"РезультатПоискаПоРегулярномуВыражению"},
    .id = kRegExpSearchResultTypeId,
    .instanceId = kRegExpSearchResultClsid,
    .presentation = "IDS_TYPE_PRESENTATION_SEARCH_RESULT_BY_REGULAR_EXPRESSION",
    .properties = {kStartIndexRow<RegExpSearchResult>, kLengthRow<RegExpSearchResult>, kValueRow<RegExpSearchResult>},
    .methods = {{{u"GetGroups", u"ПолучитьГруппы"}, function<&RegExpSearchResult::getGroups>}},
};

// Registered together with FindingType, so a stored group or match is read back by its own type.
const ScriptClass<RegExpSearchResultGroup, FindingType<RegExpSearchResultGroup>> kRegExpSearchResultGroupClass;
const ScriptClass<RegExpSearchResult, FindingType<RegExpSearchResult>> kRegExpSearchResultClass;

}  // namespace

// Can return null, which readGroup() allows for. A new group holds zeros and an empty text until
// init() is called on it.
InterfacePtr<IRegExpSearchResultGroup> create_regexp_search_group() {
  return create_instance<IRegExpSearchResultGroup>(kRegExpSearchResultGroupClsid);
}

}  // namespace vorn
