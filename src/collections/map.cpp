/*
 * Implements the two script maps, one that scripts can change and one that they can only count and
 * search. Both rest on BasicMap, which hashes a key and looks it up in a single EntryTable.
 * insert() and read() add through addUnlessPresent(), so a key has one entry at most. An entry
 * pointer from entryOf() holds only until an entry is added or removed, so it is used at once and
 * not stored.
 */
#include <algorithm>
#include <utility>

#include <vorn/collections/map.h>
#include <vorn/scom/compatibility.h>
#include <vorn/script/arguments.h>

#include "collections/entry_table.h"
#include "collections/enumerators.h"
#include "collections/pair.h"
#include "values/key_hash.h"

namespace vorn {
namespace {

constexpr Term kMapTerm{u"Map", u"Соответствие"};
constexpr Term kFixedMapTerm{u"FixedMap", u"ФиксированноеСоответствие"};

/// Up to this version, Undefined is not taken as a key.
constexpr int32_t kLastVersionWithoutUndefinedKey = 80320;

// Such a key is dropped without an error. The check sits in insert(), so it also covers from(),
// but read() takes a stored Undefined key under any version.
bool is_ignored_key(IValue& key) {
  IType* type = key.getIType();
  return type && type->getTypeCode() == TypeCode::Undefined &&
         compatibility_version() <= kLastVersionWithoutUndefinedKey;
}

/// What Map and FixedMap share. `Interface` is IMapValue or IFixedMapValue.
template <class Derived, class Interface>
class BasicMap : public CollectionObject<Derived, Interface, IEnumValueSource> {
 public:
  uint64_t count() final { return entries_.size(); }

  InterfacePtr<IKeyAndValue> find(const GenericValue& key) final {
    const Entry* entry = entryOf(key);
    // The object gets its own pair, so a later replaceValue() on the map does not show in it.
    return entry ? make<KeyAndValue>(entry->get()) : nullptr;
  }

  void insert(const GenericValue& key, const GenericValue& value) final {
    Pair pair{key.getIValue(), value.getIValue()};
    if (is_ignored_key(*pair.key)) return;
    if (Entry* present = addUnlessPresent(pair)) present->set(std::move(pair));
  }

  void clear() final { entries_.clear(); }
  void listPairs(PairList& list) final { list_pairs(entries_, list); }

  // The pairs are listed now, so entries added during the iteration are not visited.
  void createEnumerator(IEnumValue** out) final { *out = enumerate(pairs_of(*this)).detach(); }

  void write(IOutPersistenceStorage* storage) final { write_pairs(storage, entries_); }

  void read(IInPersistenceStorage* storage) final {
    clear();
    read_items(storage, [&] {
      Pair pair = Pair::read(storage);
      // The result is ignored, so the first of two equal keys wins: a stored (a, 1), (a, 2) leaves
      // 1, whereas insert() would pass the second pair to set().
      addUnlessPresent(pair);
    });
  }

 protected:
  using Entry = StoredPair;
  // The key and the value take two pointers, so the hash and the listed flag must share the room
  // of the third.
  static_assert(sizeof(Entry) == 3 * sizeof(void*));

  /// Takes the pairs of a map of the other kind.
  template <class SourceInterface>
  void from(const Object<SourceInterface>& source) {
    for (const auto& pair : pairs_of(*source)) insert(pair->key(), pair->value());
  }

  /// Borrowed. Null is Undefined.
  IValue* valueOf(const GenericValue& key) {
    const Entry* entry = entryOf(key);
    return entry ? entry->get().value.get() : nullptr;
  }

  Entry* entryOf(const GenericValue& key) {
    const Element sought = key.getIValue();
    return entryOf(*sought, key_hash(*sought));
  }

  EntryTable<Entry> entries_;

 private:
  Entry* entryOf(IValue& key, uint32_t hash) {
    // The table calls this only for entries with an equal hash. Keys that isEqual() treats as the
    // same must therefore have the same key_hash(), or the lookup misses them.
    return entries_.find(hash, [&key](const Entry& entry) { return key.isEqual(&entry.firstKey()); });
  }

  /// Either moves `pair` into a new entry and returns null, or returns the entry that has its key.
  Entry* addUnlessPresent(Pair& pair) {
    const uint32_t hash = key_hash(*pair.key);
    Entry* present = entryOf(*pair.key, hash);
    if (!present) entries_.append(StoredPair(std::move(pair), hash));
    return present;
  }
};

class Map final : public BasicMap<Map, IMapValue> {
 public:
  static const TypeTable kType;

  void* queryOther(const IID& iid) {
    return std::ranges::count(kOtherIids, iid) != 0 ? InterfacePtr<IMapValue>(this).detach() : nullptr;
  }

  void replaceValue(const GenericValue& key, const GenericValue& value) override {
    // An absent key is left absent, unlike in insert().
    if (Entry* entry = entryOf(key)) entry->setValue(value.getIValue());
  }

  void erase(const GenericValue& key) override {
    // The last entry fills the gap, so the order changes: erasing a from a, b, c leaves c, b. The
    // removed entry is destroyed after take() returns, when the table is whole again.
    if (Entry* entry = entryOf(key)) entries_.take(*entry);
  }
};

constinit const TypeTable Map::kType{
    .name = kMapTerm,
    .id = kMapTypeId,
    .instanceId = kMapClsid,
    .presentation = "IDS_TYPE_PRESENTATION_VALUEMAP",
    .constructors =
        {
            {constructor<&Map::from<IFixedMapValue>>, {required(kFixedMapTerm, kFixedMapTypeId).shownOptional()}},
            {},
        },
    .methods =
        {
            {kCountTerm, function<&Map::count>, {}, kNumberTypeId},
            {kInsertTerm, procedure<&Map::insert>, {required(kKeyTerm), optional(kValueTerm)}},
            {kDeleteTerm, procedure<&Map::erase>, {required(kKeyTerm)}},
            {kClearTerm, procedure<&Map::clear>},
            {kGetTerm, function<&Map::valueOf>, {required(kKeyTerm)}},
        },
    .itemTypes = kKeyAndValueTypeId,
    .strictVariants = true,
};

const ScriptClass<Map> kMapClass;

// Scripts see only Count and Get, but insert() is still there in C++, and from() needs it to fill
// a new object.
class FixedMap final : public BasicMap<FixedMap, IFixedMapValue> {
 public:
  static const TypeTable kType;
};

constinit const TypeTable FixedMap::kType{
    .name = kFixedMapTerm,
    .id = kFixedMapTypeId,
    .instanceId = kFixedMapClsid,
    .presentation = "IDS_TYPE_PRESENTATION_FIXEDVALUEMAP",
    .constructors = {{constructor<&FixedMap::from<IMapValue>>, {required(kMapTerm, kMapTypeId)}}},
    .methods =
        {
            {kCountTerm, function<&FixedMap::count>, {}, kNumberTypeId},
            {kGetTerm, function<&FixedMap::valueOf>, {required(kKeyTerm)}},
        },
    .strictVariants = true,
};

const ScriptClass<FixedMap> kFixedMapClass;

}  // namespace
}  // namespace vorn
