#include "tables/table_indexes.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <new>
#include <span>
#include <unordered_set>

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

void IndexJournal::entered(const LineIterator& line) {
  if (!line.line()) return;
  lines_.insert_or_assign(line.line(), Entry{line, clock_ + 1});
  ++clock_;
}

uint64_t IndexJournal::enteredAt(const ValueTableLine* line) const noexcept {
  const auto found = lines_.find(line);
  return found == lines_.end() ? 0 : found->second.time;
}

halvo::Vector<LineIterator> IndexJournal::since(uint64_t time) const {
  halvo::Vector<const Entry*> later;
  for (const auto& [line, entry] : lines_) {
    if (entry.time > time) later.push_back(&entry);
  }
  std::ranges::sort(later, {}, &Entry::time);
  halvo::Vector<LineIterator> lines;
  lines.reserve(later.size());
  for (const Entry* entry : later) lines.push_back(entry->line);
  return lines;
}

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

  /// Null once cut.
  const IndexJournal* journal() const noexcept { return indexes_ ? &indexes_->journal() : nullptr; }

  /// Null once cut, or when the collection has no table.
  ValueTableBase* table() const noexcept { return indexes_ ? indexes_->table() : nullptr; }

 private:
  CollectionIndexes* indexes_;
};

/// How far a set of entries follows the lines. Pending and forgotten entries are filled at the next search: pending
/// ones as if they had been filled from the rows when they were left unfilled and had followed every change since,
/// forgotten ones, which lost track after a failure, from the rows in their order.
enum class IndexFill : uint8_t { current, pending, forgotten };
using Fill = IndexFill;

namespace {

/// The columns of a sorted key, each once.
ColumnIDs distinct_columns(std::span<const int32_t> sortedKey) {
  ColumnIDs columns(sortedKey.begin(), sortedKey.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  return columns;
}

}  // namespace

/// The entries of the indexes whose keys have the same columns and that were filled together, so that a line
/// enters once for all of them: the lines grouped by their cells in those columns, each column once.
///
/// Each hash has a list of key groups, told apart by value equality; each group lists its lines in the order they
/// entered. The line map gives every entered line its place, so that a line leaves without a scan and without its
/// key, whatever its cells hold by then.
class IndexEntries final : public Refcountable<IndexEntries> {
 public:
  using KeyValues = boost::container::small_vector<Value, 2, halvo::Allocator<Value>>;
  using Lines = std::list<LineIterator, halvo::Allocator<LineIterator>>;

  struct Group {
    explicit Group(KeyValues values) : values(std::move(values)) {}

    KeyValues values;
    Lines lines;
  };

  /// Pending entries stand as filled at the journal's time `since`.
  IndexEntries(ColumnIDs columns, Fill fill, uint64_t since = 0)
      : columns_(std::move(columns)), fill_(fill), since_(since) {
    keys_.max_load_factor(1.0F);
    lines_.max_load_factor(1.0F);
  }

  /// The same entries, which from now on change apart.
  SharedPtr<IndexEntries> copy() const {
    auto made = SharedPtr<IndexEntries>::make(columns_, fill_, since_);
    for (const auto& [hash, groups] : keys_) {
      Groups& copied = made->keys_[hash];
      for (const Group& group : groups) {
        Group& each = copied.emplace_back(group.values);
        for (const LineIterator& line : group.lines) {
          each.lines.push_back(line);
          made->lines_.emplace(line.line(), Place{hash, &copied, std::prev(copied.end()), std::prev(each.lines.end())});
        }
      }
    }
    return made;
  }

  bool current() const noexcept { return fill_ == Fill::current; }
  bool pending() const noexcept { return fill_ == Fill::pending; }
  Fill fill() const noexcept { return fill_; }
  void leaveOut(Fill fill) noexcept {
    lines_.clear();
    keys_.clear();
    fill_ = fill;
  }
  /// The key has lost every column, and the table every line.
  void dropAllColumns() noexcept {
    columns_.clear();
    leaveOut(Fill::current);
  }

  /// Enters a line under its cells in `table`; with no table, under the empty key.
  void addLine(ValueTableBase* table, const LineIterator& line) {
    if (!line.line()) return;
    Key key = keyOf(table, line);
    const auto [place, fresh] = lines_.try_emplace(line.line());
    assert_state(fresh, u"res.second");
    try {
      place->second = enter(line, key);
    } catch (...) {
      lines_.erase(place);
      throw;
    }
  }

  void removeLine(const LineIterator& line) noexcept {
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

  /// Enters every row of `table` again, in row order. Pending entries, given the table's journal, put the lines that
  /// entered since they were left unfilled last, in the order they entered. Forgets them all when that fails.
  void rebuild(ValueTableBase* table, const IndexJournal* journal) {
    const IndexJournal* since = pending() ? journal : nullptr;
    const uint64_t time = since_;
    leaveOut(Fill::current);
    if (!table) return;
    try {
      for (LineIterator line = table->table().begin(); line.line(); ++line) {
        if (!since || since->enteredAt(line.line()) <= time) addLine(table, line);
      }
      if (!since) return;
      for (const LineIterator& line : since->since(time)) {
        if (!row_is_deleted(line)) addLine(table, line);
      }
    } catch (...) {
      leaveOut(Fill::forgotten);
      throw;
    }
  }

  /// The group whose values equal the key's, value by value.
  template <class Values>
  const Group* groupOf(const Values& key, int32_t hash) const {
    const auto entry = keys_.find(hash);
    if (entry == keys_.end()) return nullptr;
    const auto group = std::ranges::find_if(entry->second, [&](const Group& each) { return holds(each, key); });
    return group == entry->second.end() ? nullptr : &*group;
  }

  /// Tells the sets of entries apart in one pass over a collection's indexes.
  uint64_t mark = 0;

 private:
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

  /// The line's cells in the columns; Undefined for a column that the table lacks.
  Key keyOf(ValueTableBase* table, const LineIterator& line) const {
    Key key;
    if (!table) return key;
    uint32_t hash = 0;
    for (const int32_t id : columns_) {
      const uint32_t index = table->table().columnIndex(id);
      const Value& cell = index == kNone ? kNoCell : line.line()->getAt(index);
      key.values.push_back(cell);
      hash += static_cast<uint32_t>(cell.hashCode());
    }
    key.hash = static_cast<int32_t>(hash);
    return key;
  }

  template <class Values>
  static bool holds(const Group& group, const Values& key) {
    if (group.values.size() != key.size()) return false;
    for (size_t i = 0; i < key.size(); ++i) {
      if (!group.values[i].equals(key[i])) return false;
    }
    return true;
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

  ColumnIDs columns_;
  KeyMap keys_;
  LineMap lines_;
  Fill fill_;
  uint64_t since_;
};

/// Hands out one set of entries for each set of key columns, to indexes that are filled together.
class EntriesByColumns {
 public:
  /// Pending entries stand as filled at the journal's time `since`.
  explicit EntriesByColumns(Fill fill, uint64_t since = 0) : fill_(fill), since_(since) {}

  SharedPtr<IndexEntries> operator()(std::span<const int32_t> sortedKey) {
    ColumnIDs columns = distinct_columns(sortedKey);
    const auto found = made_.find(columns);
    if (found != made_.end()) return found->second;
    auto entries = SharedPtr<IndexEntries>::make(columns, fill_, since_);
    made_.emplace(std::move(columns), entries);
    return entries;
  }

 private:
  Fill fill_;
  uint64_t since_;
  std::map<ColumnIDs, SharedPtr<IndexEntries>, std::less<>,
           halvo::Allocator<std::pair<const ColumnIDs, SharedPtr<IndexEntries>>>>
      made_;
};

/// The indexes of a read or a copy so far, by their key columns in the given order: alike ones are one object.
class IndexesByColumns : public std::map<ColumnIDs, CollectionIndex*, std::less<>,
                                         halvo::Allocator<std::pair<const ColumnIDs, CollectionIndex*>>> {};

/// One index of a table: its key columns, and the entries through which it finds lines by the key's hash.
///
/// Indexes whose keys have the same columns and that were filled together share their entries, which the
/// collection keeps in step; an index that is changed by itself takes entries of its own first.
class CollectionIndex final : public ScriptValue<CollectionIndex, IVTIndex, IValueCollection, IEnumValueSource> {
 public:
  static const TypeTable kType;

  /// An index of no collection, without key columns.
  CollectionIndex() : entries_(SharedPtr<IndexEntries>::make(ColumnIDs(), Fill::current)) {}
  /// `entries` must be for the columns of this key.
  CollectionIndex(InterfacePtr<IndexOwnerLink> owner, ColumnIDs columns, SharedPtr<IndexEntries> entries)
      : owner_(std::move(owner)), given_(std::move(columns)), entries_(std::move(entries)) {
    sortKey();
  }

  halvo::Vector<int32_t> keyColumns() override { return given_; }

  bool columnDeleted(const int32_t& columnID) override {
    if (!dropKeyColumn(columnID)) return false;
    if (owner_) owner_->columnReleased(this, columnID);
    rebuild();
    return true;
  }

  void moveKeyColumn(uint32_t from, uint32_t to) override {
    if (from >= given_.size() || to >= given_.size()) return;
    if (key_.empty()) key_ = given_;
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
    replaceEntries(Fill::current);
  }

  /// Entries not yet filled are filled first, so that the line goes after the rows and is refused if it is one.
  void addLine(const LineIterator& line) override {
    refresh();
    ownEntries();
    entries_->addLine(table(), line);
  }

  void removeLine(const LineIterator& line) noexcept override {
    try {
      refresh();
      ownEntries();
    } catch (...) {
      // Unfilled, or without entries of its own, the index can't follow the change: all that share them forget them.
      entries_->leaveOut(Fill::forgotten);
      return;
    }
    entries_->removeLine(line);
  }

  /// The index stays empty until lines are added, however its entries stood.
  void clearEntries() override { replaceEntries(Fill::current); }

  InterfacePtr<IVTRowRO> findRow(const GenericValue& value) override {
    refresh();
    if (given_.size() != 1) return nullptr;
    const auto* group = entries_->groupOf(OneValue{value}, value.hashCode());
    return group && owner_ ? owner_->makeRow(group->lines.front()) : nullptr;
  }

  InterfacePtr<IValueArray> findRows(std::span<const VTFindParam> conditions) override;

  void rebuild() override {
    replaceEntries(Fill::current);
    entries_->rebuild(table(), nullptr);
  }

  bool matches(std::span<const int32_t> sortedColumns) override {
    return attached() && std::ranges::equal(sortedKey(), sortedColumns);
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
  /// The table while attached, else null.
  ValueTableBase* table() { return attached() ? owner_->table() : nullptr; }
  /// The key columns, sorted.
  std::span<const int32_t> sortedKey() const noexcept { return key_.empty() ? given_ : key_; }
  bool keyHas(const int32_t& columnID) const { return std::ranges::binary_search(sortedKey(), columnID); }
  /// Takes the column's first place out of the key; false when it is no key column.
  bool dropKeyColumn(const int32_t& columnID) {
    const auto given = std::ranges::find(given_, columnID);
    if (given == given_.end()) return false;
    given_.erase(given);
    if (key_.empty()) return true;
    const auto key = std::ranges::find(key_, columnID);
    if (key == key_.end()) throw_illegal_state(std::u16string_view());
    key_.erase(key);
    sortKey();
    return true;
  }

  /// The same index, for a place of the list that hands it out; it shares the entries.
  InterfacePtr<CollectionIndex> twin() const {
    auto made = make<CollectionIndex>(owner_, given_, entries_);
    made->key_ = key_;
    return made;
  }
  /// How many places of the collection's list hold this object. Only an object of one place is handed out.
  uint32_t listings = 1;

  IndexEntries& entries() const noexcept { return *entries_; }
  void setEntries(SharedPtr<IndexEntries> entries) noexcept { entries_ = std::move(entries); }
  bool sharesEntries() const noexcept { return entries_->refcount() > 1; }
  /// Fills entries that are left out, for all who share them.
  void refresh() {
    if (!entries_->current()) entries_->rebuild(table(), owner_ ? owner_->journal() : nullptr);
  }
  /// Leaves the key without columns; the entries are the collection's business.
  void dropKeyColumns() noexcept {
    given_.clear();
    key_.clear();
  }

 private:
  /// The key of a search by one value.
  struct OneValue {
    static size_t size() noexcept { return 1; }
    const GenericValue& operator[](size_t /*i*/) const noexcept { return value; }

    const GenericValue& value;
  };

  /// Entries of its own, for a change that the indexes sharing them don't make.
  void ownEntries() {
    if (sharesEntries()) entries_ = entries_->copy();
  }
  void replaceEntries(Fill fill) { entries_ = SharedPtr<IndexEntries>::make(distinct_columns(sortedKey()), fill); }

  /// Keeps the sorted key apart only when the given order is another.
  void sortKey() {
    if (std::ranges::is_sorted(given_)) {
      key_ = ColumnIDs();
      return;
    }
    if (key_.empty()) key_ = given_;
    std::ranges::sort(key_);
  }

  InterfacePtr<IndexOwnerLink> owner_;
  ColumnIDs given_;
  /// Empty when `given_` is in order.
  ColumnIDs key_;
  SharedPtr<IndexEntries> entries_;
};

InterfacePtr<IValueArray> CollectionIndex::findRows(std::span<const VTFindParam> conditions) {
  if (!attached()) return nullptr;
  refresh();
  InterfacePtr<IValueArray> rows = create_value_array();
  if (!rows) return nullptr;
  halvo::Vector<const VTFindParam*> ordered;
  ordered.reserve(conditions.size());
  for (const VTFindParam& condition : conditions) ordered.push_back(&condition);
  std::ranges::stable_sort(ordered, {}, &VTFindParam::column);
  const std::span<const int32_t> key = sortedKey();
  if (ordered.size() != key.size()) return rows;
  // The entries hold each key column once: its first condition finds the group, and the others must agree with it.
  IndexEntries::KeyValues values;
  uint32_t hash = 0;
  for (size_t i = 0; i < ordered.size(); ++i) {
    if (i > 0 && key[i] == key[i - 1]) continue;
    values.push_back(ordered[i]->value);
    hash += static_cast<uint32_t>(ordered[i]->value.hashCode());
  }
  const IndexEntries::Group* group = entries_->groupOf(values, static_cast<int32_t>(hash));
  if (!group) return rows;
  for (size_t i = 0, at = 0; i < ordered.size(); ++i) {
    if (i > 0 && key[i] != key[i - 1]) ++at;
    if (!group->values[at].equals(ordered[i]->value)) return rows;
  }
  rows->resize(group->lines.size());
  uint64_t i = 0;
  for (const LineIterator& line : group->lines) rows->set(i++, Value(owner_->makeRow(line)));
  return rows;
}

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
  ColumnIDs ids = named_columns(*table_, names);
  ColumnIDs sorted = ids;
  std::ranges::sort(sorted);
  CollectionIndex& index =
      append(std::move(ids), SharedPtr<IndexEntries>::make(distinct_columns(sorted), Fill::forgotten));
  try {
    index.refresh();
  } catch (...) {
    lowerUses(index.keyColumns());
    list_.pop_back();
    throw;
  }
  return InterfacePtr<IVTIndex>(&index);
}

void CollectionIndexes::remove(uint32_t position) {
  if (position >= list_.size()) return;
  const InterfacePtr<CollectionIndex> removed = list_[position];
  if (removed->listings > 1) {
    // Never handed out, so no one sees it again.
    --removed->listings;
    lowerUses(removed->keyColumns());
    list_.erase(list_.begin() + position);
    return;
  }
  // A removed index keeps the entries that it had, and stops following the lines; those that shared them go on.
  forEntries([&](const IndexEntries& entries) { return &entries == &removed->entries(); }, &CollectionIndex::refresh);
  const bool shared = std::ranges::any_of(
      list_, [&](const auto& each) { return each != removed && &each->entries() == &removed->entries(); });
  SharedPtr<IndexEntries> own = shared ? removed->entries().copy() : SharedPtr<IndexEntries>();
  lowerUses(removed->keyColumns());
  list_.erase(list_.begin() + position);
  if (own) removed->setEntries(std::move(own));
}

void CollectionIndexes::clear() {
  InterfacePtr<IndexOwnerLink> fresh = make<IndexOwnerLink>(*this);
  if (link_) link_->cut();
  link_ = std::move(fresh);
  uses_.clear();
  list_.clear();
  journal_.clear();
}

InterfacePtr<IVTIndex> CollectionIndexes::findIndex(std::span<const int32_t> columnIDs) {
  if (list_.empty()) return nullptr;
  ColumnIDs sorted(columnIDs.begin(), columnIDs.end());
  std::ranges::sort(sorted);
  for (size_t at = 0; at < list_.size(); ++at) {
    if (list_[at]->matches(sorted)) return InterfacePtr<IVTIndex>(&handOut(at));
  }
  return nullptr;
}

Value CollectionIndexes::get(uint64_t index) {
  return index < list_.size() ? Value(static_cast<IValue*>(&handOut(index))) : Value();
}

CollectionIndex& CollectionIndexes::handOut(size_t at) {
  InterfacePtr<CollectionIndex>& index = list_[at];
  if (index->listings > 1) {
    InterfacePtr<CollectionIndex> own = index->twin();
    --index->listings;
    index = std::move(own);
  }
  return *index;
}

void CollectionIndexes::createEnumerator(IEnumValue** out) { *out = enumerate_list(this).detach(); }

bool CollectionIndexes::call(int32_t method, GenericValue* result, Arguments& args) {
  static constexpr int32_t kAdd = 1;
  return (method != kAdd || table_) && ScriptObject::call(method, result, args);
}

template <class Chosen, class Step>
void CollectionIndexes::forEntries(Chosen chosen, Step step) {
  const uint64_t mark = ++mark_;
  for (const auto& index : list_) {
    IndexEntries& entries = index->entries();
    if (entries.mark == mark) continue;
    entries.mark = mark;
    if (!std::invoke(chosen, entries)) continue;
    try {
      std::invoke(step, *index);
    } catch (const std::bad_alloc&) {
      index->entries().leaveOut(Fill::forgotten);
    }
  }
}

void CollectionIndexes::refill(const std::function<bool(const CollectionIndex&)>& chosen) noexcept {
  try {
    EntriesByColumns entries(Fill::pending, journal_.now());
    for (size_t at = 0; at < list_.size(); ++at) {
      CollectionIndex& index = *list_[at];
      if (chosen(index)) index.setEntries(entries(index.sortedKey()));
    }
  } catch (const std::bad_alloc&) {
    for (size_t at = 0; at < list_.size(); ++at) {
      if (chosen(*list_[at])) list_[at]->entries().leaveOut(Fill::forgotten);
    }
  }
}

void CollectionIndexes::addLine(const LineIterator& line) {
  bool unfilled = false;
  forEntries(
      [&](const IndexEntries& entries) {
        unfilled = unfilled || entries.pending();
        return entries.current();
      },
      [&](CollectionIndex& index) { index.entries().addLine(table_, line); });
  if (!unfilled) {
    journal_.clear();
    return;
  }
  try {
    journal_.entered(line);
  } catch (const std::bad_alloc&) {
    for (const auto& index : list_) {
      if (index->entries().pending()) index->entries().leaveOut(Fill::forgotten);
    }
  }
}

void CollectionIndexes::removeLine(const LineIterator& line) noexcept {
  journal_.left(line.line());
  forEntries([](const IndexEntries&) { return true; },
             [&](CollectionIndex& index) { index.entries().removeLine(line); });
}

void CollectionIndexes::clearEntries() noexcept {
  journal_.clear();
  forEntries([](const IndexEntries&) { return true; },
             [](CollectionIndex& index) { index.entries().leaveOut(Fill::current); });
}

void CollectionIndexes::rebuild() noexcept {
  // No index has use for the lines entered so far.
  journal_.clear();
  refill([](const CollectionIndex&) { return true; });
}

void CollectionIndexes::rebuild(std::span<const int32_t> columnIDs) noexcept {
  refill([&](const CollectionIndex& index) {
    return std::ranges::any_of(columnIDs, [&](int32_t id) { return index.keyHas(id); });
  });
}

void CollectionIndexes::columnDeleted(const int32_t& columnID) {
  if (!isColumnIndexed(columnID)) return;
  std::unordered_set<const CollectionIndex*, std::hash<const CollectionIndex*>, std::equal_to<>,
                     halvo::Allocator<const CollectionIndex*>>
      changed;
  for (const auto& index : list_) {
    // An object that several places hold loses the column once.
    if (!changed.contains(index.get())) {
      if (!index->keyHas(columnID)) continue;
      changed.insert(index.get());
      index->dropKeyColumn(columnID);
    }
    lowerUses(std::span(&columnID, 1));
  }
  refill([&](const CollectionIndex& index) { return changed.contains(&index); });
}

void CollectionIndexes::dropAllColumns() noexcept {
  for (const auto& index : list_) index->dropKeyColumns();
  journal_.clear();
  forEntries([](const IndexEntries&) { return true; },
             [](CollectionIndex& index) { index.entries().dropAllColumns(); });
  uses_.clear();
}

void CollectionIndexes::copyFrom(CollectionIndexes& source) {
  EntriesByColumns entries(Fill::pending, journal_.now());
  IndexesByColumns made;
  for (const auto& index : source.list_) appendShared(index->keyColumns(), entries, made);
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
  EntriesByColumns entries(Fill::pending, journal_.now());
  IndexesByColumns made;
  in.getRecord([&] {
    in.next<uint32_t>();
    for (auto count = in.next<uint32_t>(); count > 0; --count) {
      in.getRecord([&] {
        in.next<uint32_t>();
        // A key column that the table lacks would read Undefined in every line: it goes before any line enters.
        ColumnIDs ids;
        for (auto columns = in.next<uint32_t>(); columns > 0; --columns) {
          const auto id = in.next<int32_t>();
          if (table_ && table_->table().columnIndex(id) != kNone) ids.push_back(id);
        }
        appendShared(std::move(ids), entries, made);
      });
    }
  });
}

void CollectionIndexes::detach() noexcept {
  if (link_) link_->cut();
  uses_.clear();
  list_.clear();
  journal_.clear();
  table_ = nullptr;
}

void CollectionIndexes::columnReleased(IVTIndex* index, const int32_t& columnID) noexcept {
  const bool listed = std::ranges::any_of(list_, [&](const auto& each) { return each.get() == index; });
  if (listed) lowerUses(std::span(&columnID, 1));
}

CollectionIndex& CollectionIndexes::append(ColumnIDs ids, SharedPtr<IndexEntries> entries) {
  if (list_.size() == list_.capacity()) list_.reserve(std::max<size_t>(4, 2 * list_.size()));
  InterfacePtr<CollectionIndex> index = make<CollectionIndex>(link_, std::move(ids), std::move(entries));
  raiseUses(index->keyColumns());
  list_.push_back(std::move(index));
  return *list_.back();
}

void CollectionIndexes::appendShared(ColumnIDs ids, EntriesByColumns& entries, IndexesByColumns& made) {
  if (const auto found = made.find(ids); found != made.end()) {
    if (list_.size() == list_.capacity()) list_.reserve(std::max<size_t>(4, 2 * list_.size()));
    raiseUses(ids);
    list_.emplace_back(found->second);
    ++found->second->listings;
    return;
  }
  ColumnIDs sorted = ids;
  std::ranges::sort(sorted);
  CollectionIndex& index = append(ids, entries(sorted));
  made.emplace(std::move(ids), &index);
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

InterfacePtr<IVTIndex> CollectionIndexes::addOf(const std::optional<Converted<WString>>& columns) {
  return add(columns ? name_list(columns->value) : halvo::Vector<WString>());
}

void CollectionIndexes::erase(const ItemOrPosition<IVTIndex>& index) {
  uint32_t position = kNone;
  if (!index.item) {
    if (!exact_index(index.position, list_.size(), position)) throw_bad_index();
  } else {
    const auto found = std::ranges::find_if(list_, [&](const auto& each) { return each.get() == index.item.get(); });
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
