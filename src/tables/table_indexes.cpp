#include "tables/table_indexes.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <new>
#include <span>

#include <boost/container/small_vector.hpp>
#include <boost/unordered/unordered_map.hpp>

#include <halvo/vector.h>
#include <vorn/base/io/failures.h>
#include <vorn/collections/array.h>
#include <vorn/script/arguments.h>
#include <vorn/script/script_class.h>
#include <vorn/tables/value_table_line.h>
#include <vorn/values/term.h>

#include "errors/assert_argument.h"
#include "tables/table_arguments.h"
#include "tables/table_objects.h"

namespace vorn {

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;
const Value kNoCell;

}  // namespace

/// The link through which an index reaches its collection and table. The collection cuts it when it lets its indexes
/// go, so that those handed out before no longer count as attached.
class IndexOwnerLink final : public Implements<IndexOwnerLink, IVTIndexOwner> {
 public:
  explicit IndexOwnerLink(CollectionIndexes& indexes) : indexes_(&indexes) {}

  bool attached() override { return table() != nullptr; }

  WString columnName(const int32_t& columnID, int32_t language) override {
    return attached() ? table()->IValueTableBaseRO_columnCode(columnID, language) : WString();
  }

  InterfacePtr<IVTRowRO> makeRow(const LineIterator& line) override {
    return attached() ? table()->createRow(line) : nullptr;
  }

  void fill(IVTIndex* index) override {
    if (!attached()) return;
    for (LineIterator line = table()->table().begin(); line.line(); ++line) index->addLine(line);
  }

  void columnReleased(IVTIndex* index, const int32_t& columnID) override {
    if (indexes_) indexes_->columnReleased(index, columnID);
  }

  void cut() noexcept { indexes_ = nullptr; }

  /// Null once cut, or when the collection has no table.
  ValueTableBase* table() const noexcept { return indexes_ ? indexes_->table() : nullptr; }

 private:
  CollectionIndexes* indexes_;
};

/// One index of a table: the lines grouped by the values of the key columns, for lookups by the key's hash.
///
/// Each hash has a list of key groups, told apart by value equality; each group lists its lines in the order they
/// entered. The line map gives every entered line its place, so that a line leaves without a scan and without its
/// key, whatever its cells hold by then.
class CollectionIndex final : public ScriptValue<CollectionIndex, IVTIndex, IValueCollection, IEnumValueSource> {
 public:
  static const TypeTable kType;

  /// An index of no collection, without key columns.
  CollectionIndex() = default;
  CollectionIndex(InterfacePtr<IndexOwnerLink> owner, halvo::Vector<int32_t> columns)
      : owner_(std::move(owner)), given_(std::move(columns)), key_(given_) {
    std::ranges::sort(key_);
    keys_.max_load_factor(1.0F);
    lines_.max_load_factor(1.0F);
  }

  halvo::Vector<int32_t> keyColumns() override { return given_; }

  bool columnDeleted(const int32_t& columnID) override {
    const auto given = std::ranges::find(given_, columnID);
    if (given == given_.end()) return false;
    given_.erase(given);
    const auto key = std::ranges::find(key_, columnID);
    if (key == key_.end()) throw_illegal_state(std::u16string_view());
    key_.erase(key);
    if (owner_) owner_->columnReleased(this, columnID);
    rebuild();
    return true;
  }

  void moveKeyColumn(uint32_t from, uint32_t to) override {
    if (from >= given_.size() || to >= given_.size()) return;
    const auto first = given_.begin();
    if (from < to) {
      std::rotate(first + from, first + from + 1, first + to + 1);
    } else {
      std::rotate(first + to, first + from, first + from + 1);
    }
  }

  void dropAllColumns() override {
    given_.clear();
    key_.clear();
    clearEntries();
  }

  void addLine(const LineIterator& line) override {
    if (!line.line()) return;
    Key key = keyOf(line);
    const auto [place, fresh] = lines_.try_emplace(line.line());
    assert_state(fresh, u"res.second");
    try {
      place->second = enter(line, key);
    } catch (...) {
      lines_.erase(place);
      throw;
    }
  }

  void removeLine(const LineIterator& line) noexcept override {
    const auto found = lines_.find(line.line());
    if (found == lines_.end()) return;
    const Place& place = found->second;
    place.group->lines.erase(place.line);
    if (place.group->lines.empty()) {
      place.groups->erase(place.group);
      if (place.groups->empty()) keys_.erase(place.hash);
    }
    lines_.erase(found);
  }

  void clearEntries() noexcept override {
    lines_.clear();
    keys_.clear();
  }

  InterfacePtr<IVTRowRO> findRow(const GenericValue& value) override {
    refresh();
    const Group* group = groupOf(OneValue{value}, value.hashCode());
    return group && owner_ ? owner_->makeRow(group->lines.front()) : nullptr;
  }

  InterfacePtr<IValueArray> findRows(std::span<const VTFindParam> conditions) override {
    if (!attached()) return nullptr;
    refresh();
    InterfacePtr<IValueArray> rows = create_value_array();
    if (!rows) return nullptr;
    halvo::Vector<const VTFindParam*> ordered;
    ordered.reserve(conditions.size());
    for (const VTFindParam& condition : conditions) ordered.push_back(&condition);
    std::ranges::stable_sort(ordered, {}, &VTFindParam::column);
    KeyValues values;
    uint32_t hash = 0;
    for (const VTFindParam* condition : ordered) {
      values.push_back(condition->value);
      hash += static_cast<uint32_t>(condition->value.hashCode());
    }
    const Group* group = groupOf(values, static_cast<int32_t>(hash));
    if (!group) return rows;
    rows->resize(group->lines.size());
    uint64_t i = 0;
    for (const LineIterator& line : group->lines) rows->set(i++, Value(owner_->makeRow(line)));
    return rows;
  }

  void rebuild() override {
    clearEntries();
    current_ = true;
    if (!owner_) return;
    try {
      owner_->fill(this);
    } catch (...) {
      refillLater();
      throw;
    }
  }

  bool matches(std::span<const int32_t> sortedColumns) override {
    return attached() && std::ranges::equal(key_, sortedColumns);
  }

  uint64_t count() override { return given_.size(); }

  Value get(uint64_t index) override {
    if (index >= given_.size()) return {};
    return Value(owner_ ? owner_->columnName(given_[index], current_script_language()) : WString());
  }

  void createEnumerator(IEnumValue** out) override { *out = enumerate_list(this).detach(); }

  /// The key column names in the given order; empty while detached.
  bool getString(WString& out) override {
    out.clear();
    if (!attached()) return true;
    for (const int32_t id : given_) {
      if (!out.empty()) out += u", ";
      out += owner_->columnName(id, current_script_language());
    }
    return true;
  }

  bool attached() { return owner_ && owner_->attached(); }
  /// False once the entries were forgotten, until the next rebuild.
  bool current() const noexcept { return current_; }
  void refillLater() noexcept {
    clearEntries();
    current_ = false;
  }
  /// The table has no lines left, so an empty index is up to date.
  void emptied() noexcept {
    clearEntries();
    current_ = true;
  }
  /// Fills an index that has forgotten its entries.
  void refresh() {
    if (!current_) rebuild();
  }
  bool keyHas(const int32_t& columnID) const { return std::ranges::find(key_, columnID) != key_.end(); }

 private:
  using KeyValues = boost::container::small_vector<Value, 2, halvo::Allocator<Value>>;
  using Lines = std::list<LineIterator, halvo::Allocator<LineIterator>>;

  struct Group {
    explicit Group(KeyValues values) : values(std::move(values)) {}

    KeyValues values;
    Lines lines;
  };

  using Groups = std::list<Group, halvo::Allocator<Group>>;
  using KeyMap = boost::unordered_map<int32_t, Groups, boost::hash<int32_t>, std::equal_to<>,
                                      halvo::Allocator<std::pair<const int32_t, Groups>>>;

  /// Where a line stands. The groups of a hash stay where they are while the map grows.
  struct Place {
    int32_t hash = 0;
    Groups* groups = nullptr;
    Groups::iterator group;
    Lines::iterator line;
  };

  using LineMap =
      boost::unordered_map<const ValueTableLine*, Place, boost::hash<const ValueTableLine*>, std::equal_to<>,
                           halvo::Allocator<std::pair<const ValueTableLine* const, Place>>>;

  struct Key {
    KeyValues values;
    int32_t hash = 0;
  };

  /// The line's cells in the key columns, in ascending ID order; Undefined for a column that the table lacks, and
  /// the empty key while detached.
  Key keyOf(const LineIterator& line) {
    Key key;
    ValueTableBase* table = attached() ? owner_->table() : nullptr;
    if (!table) return key;
    uint32_t hash = 0;
    for (const int32_t id : key_) {
      const uint32_t index = table->table().columnIndex(id);
      const Value& cell = index == kNone ? kNoCell : line.line()->getAt(index);
      key.values.push_back(cell);
      hash += static_cast<uint32_t>(cell.hashCode());
    }
    key.hash = static_cast<int32_t>(hash);
    return key;
  }

  /// The key of a search by one value.
  struct OneValue {
    static size_t size() noexcept { return 1; }
    const GenericValue& operator[](size_t /*i*/) const noexcept { return value; }

    const GenericValue& value;
  };

  /// Whether a group's values equal the key, value by value.
  template <class Values>
  static bool holds(const Group& group, const Values& key) {
    if (group.values.size() != key.size()) return false;
    for (size_t i = 0; i < key.size(); ++i) {
      if (!group.values[i].equals(key[i])) return false;
    }
    return true;
  }

  template <class Values>
  const Group* groupOf(const Values& key, int32_t hash) const {
    const auto entry = keys_.find(hash);
    if (entry == keys_.end()) return nullptr;
    const auto group = std::ranges::find_if(entry->second, [&](const Group& each) { return holds(each, key); });
    return group == entry->second.end() ? nullptr : &*group;
  }

  /// Puts the line last in its key's group. Nothing changes when it fails.
  Place enter(const LineIterator& line, Key& key) {
    const auto [entry, madeEntry] = keys_.try_emplace(key.hash);
    Groups& groups = entry->second;
    auto group = std::ranges::find_if(groups, [&](const Group& each) { return holds(each, key.values); });
    const bool madeGroup = group == groups.end();
    try {
      if (madeGroup) group = groups.emplace(groups.end(), std::move(key.values));
      group->lines.push_back(line);
    } catch (...) {
      if (madeGroup && group != groups.end()) groups.erase(group);
      if (groups.empty()) keys_.erase(key.hash);
      throw;
    }
    return {key.hash, &groups, group, std::prev(group->lines.end())};
  }

  InterfacePtr<IndexOwnerLink> owner_;
  halvo::Vector<int32_t> given_;
  halvo::Vector<int32_t> key_;
  KeyMap keys_;
  LineMap lines_;
  bool current_ = true;
};

constinit const TypeTable CollectionIndex::kType{
    .name = {u"CollectionIndex", u"ИндексКоллекции"},
    .id = kCollectionIndexTypeId,
    .presentation = "IDS_TYPE_PRESENTATION_VTINDEX",
};

const ScriptClass<CollectionIndex> kCollectionIndexClass;

CollectionIndexes::CollectionIndexes() = default;

CollectionIndexes::CollectionIndexes(ValueTableBase& table) : table_(&table), link_(make<IndexOwnerLink>(*this)) {}

CollectionIndexes::~CollectionIndexes() { detach(); }

InterfacePtr<IVTIndex> CollectionIndexes::add(std::span<const WString> names) {
  if (!table_) return nullptr;
  CollectionIndex& index = append(named_columns(*table_, names));
  try {
    index.rebuild();
  } catch (...) {
    lowerUses(index.keyColumns());
    list_.pop_back();
    throw;
  }
  return InterfacePtr<IVTIndex>(&index);
}

void CollectionIndexes::remove(uint32_t position) {
  if (position >= list_.size()) return;
  lowerUses(list_[position]->keyColumns());
  list_.erase(list_.begin() + position);
}

void CollectionIndexes::clear() {
  InterfacePtr<IndexOwnerLink> fresh = make<IndexOwnerLink>(*this);
  if (link_) link_->cut();
  link_ = std::move(fresh);
  uses_.clear();
  list_.clear();
}

InterfacePtr<IVTIndex> CollectionIndexes::findIndex(std::span<const int32_t> columnIDs) {
  if (list_.empty()) return nullptr;
  ColumnIDs sorted(columnIDs.begin(), columnIDs.end());
  std::ranges::sort(sorted);
  for (const auto& index : list_) {
    if (index->matches(sorted)) return InterfacePtr<IVTIndex>(index.get());
  }
  return nullptr;
}

Value CollectionIndexes::get(uint64_t index) {
  return index < list_.size() ? Value(static_cast<IValue*>(list_[index].get())) : Value();
}

void CollectionIndexes::createEnumerator(IEnumValue** out) { *out = enumerate_list(this).detach(); }

bool CollectionIndexes::call(int32_t method, GenericValue* result, Arguments& args) {
  static constexpr int32_t kAdd = 1;
  return (method != kAdd || table_) && ScriptObject::call(method, result, args);
}

template <class Chosen, class Step>
void CollectionIndexes::forEach(Chosen chosen, Step step) {
  for (const auto& index : list_) {
    if (!std::invoke(chosen, *index)) continue;
    try {
      std::invoke(step, *index);
    } catch (const std::bad_alloc&) {
      index->refillLater();
    }
  }
}

void CollectionIndexes::addLine(const LineIterator& line) {
  forEach(&CollectionIndex::current, [&](CollectionIndex& index) { index.addLine(line); });
}

void CollectionIndexes::removeLine(const LineIterator& line) noexcept {
  for (const auto& index : list_) index->removeLine(line);
}

void CollectionIndexes::clearEntries() noexcept {
  for (const auto& index : list_) index->emptied();
}

void CollectionIndexes::rebuild() {
  forEach([](const CollectionIndex&) { return true; }, &CollectionIndex::rebuild);
}

void CollectionIndexes::rebuild(std::span<const int32_t> columnIDs) {
  forEach(
      [&](const CollectionIndex& index) {
        return std::ranges::any_of(columnIDs, [&](int32_t id) { return index.keyHas(id); });
      },
      &CollectionIndex::rebuild);
}

void CollectionIndexes::refillLater() noexcept {
  for (const auto& index : list_) index->refillLater();
}

void CollectionIndexes::columnDeleted(const int32_t& columnID) {
  if (!isColumnIndexed(columnID)) return;
  forEach([](const CollectionIndex&) { return true; }, [&](CollectionIndex& index) { index.columnDeleted(columnID); });
}

void CollectionIndexes::dropAllColumns() noexcept {
  for (const auto& index : list_) {
    index->dropAllColumns();
    index->emptied();
  }
  uses_.clear();
}

void CollectionIndexes::copyFrom(CollectionIndexes& source) {
  for (const auto& index : source.list_) append(index->keyColumns());
  rebuild();
}

void CollectionIndexes::write(ListOutStream& out) const {
  out.putRecord([&] {
    out.put(uint32_t{0});
    out.put(uint64_t{list_.size()});
    for (const auto& index : list_) {
      out.putRecord([&] {
        const ColumnIDs ids = index->keyColumns();
        out.put(uint32_t{0});
        out.put(uint64_t{ids.size()});
        for (const int32_t id : ids) out.put(id);
      });
    }
  });
}

void CollectionIndexes::read(ListInStream& in) {
  clear();
  in.getRecord([&] {
    in.next<uint32_t>();
    for (auto count = in.next<uint32_t>(); count > 0; --count) {
      in.getRecord([&] {
        in.next<uint32_t>();
        ColumnIDs ids;
        for (auto columns = in.next<uint32_t>(); columns > 0; --columns) ids.push_back(in.next<int32_t>());
        append(std::move(ids));
      });
    }
  });
}

void CollectionIndexes::detach() noexcept {
  if (link_) link_->cut();
  uses_.clear();
  list_.clear();
  table_ = nullptr;
}

void CollectionIndexes::columnReleased(IVTIndex* index, const int32_t& columnID) noexcept {
  const bool listed = std::ranges::any_of(list_, [&](const auto& each) { return each.get() == index; });
  if (listed) lowerUses(std::span(&columnID, 1));
}

CollectionIndex& CollectionIndexes::append(ColumnIDs ids) {
  list_.reserve(list_.size() + 1);
  InterfacePtr<CollectionIndex> index = make<CollectionIndex>(link_, std::move(ids));
  index->refillLater();
  raiseUses(index->keyColumns());
  list_.push_back(std::move(index));
  return *list_.back();
}

void CollectionIndexes::raiseUses(std::span<const int32_t> ids) {
  size_t raised = 0;
  try {
    for (; raised < ids.size(); ++raised) ++uses_[ids[raised]];
  } catch (...) {
    lowerUses(ids.first(raised));
    throw;
  }
}

void CollectionIndexes::lowerUses(std::span<const int32_t> ids) noexcept {
  for (const int32_t id : ids) {
    const auto found = uses_.find(id);
    if (found != uses_.end() && --found->second == 0) uses_.erase(found);
  }
}

InterfacePtr<IVTIndex> CollectionIndexes::addOf(Arguments& args) {
  halvo::Vector<WString> names;
  if (defined(args, 0)) {
    WString text;
    if (!args[0]->getString(text)) parameter_type_mismatch(0);
    names = name_list(text);
  }
  return add(names);
}

void CollectionIndexes::erase(Arguments& args) {
  uint32_t position = kNone;
  Numeric number;
  if (args[0]->getNumeric(number)) {
    if (!exact_index(number, list_.size(), position)) throw_bad_index();
  } else {
    const auto index = query<IVTIndex>(args[0]->getIValue());
    if (!index) parameter_type_mismatch(0);
    const auto found = std::ranges::find_if(list_, [&](const auto& each) { return each.get() == index.get(); });
    if (found == list_.end()) throw_bad_index();
    position = static_cast<uint32_t>(found - list_.begin());
  }
  remove(position);
}

constexpr Term kIndexTerm{u"Index", u"Индекс"};

constinit const TypeTable CollectionIndexes::kType{
    .name = {u"CollectionIndexes", u"ИндексыКоллекции"},
    .id = kCollectionIndexesTypeId,
    .presentation = "IDS_TYPE_PRESENTATION_VTINDEXCOLLECTION",
    .methods = {{{u"Count", u"Количество"}, function<&CollectionIndexes::indexCount>, {}, kNumberTypeId},
                {{u"Add", u"Добавить"},
                 function<&CollectionIndexes::addOf>,
                 {optional({u"Columns", u"Колонки"}, kStringTypeId, u"").shownRequired()},
                 kCollectionIndexTypeId},
                {.name = {u"Delete", u"Удалить"},
                 .body = procedure<&CollectionIndexes::erase>,
                 .params = {required(kIndexTerm, kCollectionIndexTypeId)},
                 .variants = {{required(kIndexTerm, kCollectionIndexTypeId)}, {required(kIndexTerm, kNumberTypeId)}}},
                {{u"Clear", u"Очистить"}, procedure<&CollectionIndexes::clear>}},
    .isCollection = true,
    .itemTypes = kCollectionIndexTypeId,
};

const ScriptClass<CollectionIndexes> kCollectionIndexesClass;

}  // namespace vorn
