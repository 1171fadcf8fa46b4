/*
 * Finds table lines by the values of some columns. The columns are kept in the order given, while
 * the entries group the lines by the sorted, distinct columns, so the order given doesn't affect a
 * search. Entries can be shared between indexes: a change of lines first takes entries of its own,
 * and a change of columns replaces them. Searches call refresh() first to fill entries that aren't
 * current. Without an owner, an index finds no rows.
 */
#include "tables/indexes/collection_index.h"

#include <algorithm>
#include <new>

#include <vorn/collections/array.h>
#include <vorn/script/script_class.h>
#include <vorn/values/term.h>

#include "tables/table_objects.h"

namespace vorn {

namespace {

/// The key of a search by one value.
struct OneValue {
  static size_t size() noexcept { return 1; }
  const GenericValue& operator[](size_t /*i*/) const noexcept { return value; }

  const GenericValue& value;
};

}  // namespace

CollectionIndex::CollectionIndex() : entries_(SharedPtr<IndexEntries>::make(ColumnIDs(), IndexFill::current)) {}

CollectionIndex::CollectionIndex(InterfacePtr<IndexOwnerLink> owner, ColumnIDs columns, SharedEntries entries)
    : owner_(std::move(owner)), given_(std::move(columns)), entries_(std::move(entries)) {
  sortKey();
}

bool CollectionIndex::columnDeleted(const int32_t& columnID) {
  if (!dropKeyColumn(columnID)) return false;
  if (owner_) owner_->columnReleased(this, columnID);
  rebuild();
  return true;
}

void CollectionIndex::moveKeyColumn(uint32_t from, uint32_t to) {
  if (from >= given_.size() || to >= given_.size()) return;
  // An empty key_ means that given_ is itself sorted. It is copied before the move, which would
  // otherwise lose the sorted order. The entries stay valid, because the set of columns is the
  // same.
  if (key_.empty()) key_ = given_;
  const auto first = given_.begin();
  if (from < to) {
    // Moving 0 to 2 turns 5, 7, 9 into 7, 9, 5; the other branch moves 2 to 0 and gives 9, 5, 7.
    std::rotate(first + from, first + from + 1, first + to + 1);
  } else {
    std::rotate(first + to, first + from, first + from + 1);
  }
}

void CollectionIndex::dropAllColumns() {
  given_.clear();
  key_.clear();
  replaceEntries(IndexFill::current);
}

void CollectionIndex::addLine(const LineIterator& line) {
  refresh();
  entries_.own().addLine(engine(), line);
}

void CollectionIndex::removeLine(const LineIterator& line) noexcept {
  try {
    refresh();
    // Called for its effect: the removal below must not reach indexes that share the entries. The
    // steps that may throw stand inside the try, since this method is noexcept.
    entries_.own();
  } catch (...) {
    // Unfilled, or without entries of its own, the index can't follow the change: all that share them forget them.
    entries_->leaveOut(IndexFill::forgotten);
    return;
  }
  entries_->removeLine(line);
}

InterfacePtr<IVTRowRO> CollectionIndex::findRow(const GenericValue& value) {
  refresh();
  // One value can't be matched with a key of several columns. If several lines have the value, the
  // first of the group is returned.
  if (given_.size() != 1) return nullptr;
  const auto* group = entries_->groupOf(OneValue{value});
  return group && owner_ ? owner_->makeRow(group->lines.front()) : nullptr;
}

InterfacePtr<IValueArray> CollectionIndex::findRows(std::span<const VTFindParam> conditions) {
  if (!attached()) return nullptr;
  refresh();
  InterfacePtr<IValueArray> rows = create_value_array();
  if (!rows) return nullptr;
  halvo::Vector<const VTFindParam*> ordered;
  ordered.reserve(conditions.size());
  for (const VTFindParam& condition : conditions) ordered.push_back(&condition);
  // Sorting pointers leaves the caller's conditions as they are, and a stable sort keeps those on
  // one column in the order given.
  std::ranges::stable_sort(ordered, {}, &VTFindParam::column);
  const std::span<const int32_t> key = sortedKey();
  // A wrong number of conditions gives an empty array, as does a search without a match; null
  // means that there is no owner to search or no array could be made.
  if (ordered.size() != key.size()) return rows;
  // The entries hold each key column once: its first condition finds the group, and the others must agree with it.
  IndexEntries::KeyValues values;
  for (size_t i = 0; i < ordered.size(); ++i) {
    if (i == 0 || key[i] != key[i - 1]) values.push_back(ordered[i]->value);
  }
  const IndexEntries::Group* group = entries_->groupOf(values);
  if (!group) return rows;
  // For the key 3, 3, 8, conditions 0 and 1 are compared with group value 0, and condition 2 with
  // value 1.
  for (size_t i = 0, at = 0; i < ordered.size(); ++i) {
    if (i > 0 && key[i] != key[i - 1]) ++at;
    if (!group->at(at).equals(ordered[i]->value)) return rows;
  }
  rows->resize(group->lines.size());
  uint64_t i = 0;
  for (const LineIterator& line : group->lines) rows->set(i++, Value(owner_->makeRow(line)));
  return rows;
}

void CollectionIndex::rebuild() {
  // New entries are made instead of refilling the old ones, which other indexes may still use.
  replaceEntries(IndexFill::current);
  entries_->rebuild(engine(), nullptr);
}

Value CollectionIndex::get(uint64_t index) {
  // An index past the end gives an empty value, while a column of an index without an owner gives
  // an empty string.
  if (index >= given_.size()) return {};
  return Value(owner_ ? owner_->columnName(given_[index], current_script_language()) : WString());
}

void CollectionIndex::createEnumerator(IEnumValue** out) { *out = enumerate_list(this).detach(); }

bool CollectionIndex::getString(WString& out) {
  out.clear();
  if (!attached()) return true;
  for (size_t i = 0; i < given_.size(); ++i) {
    if (i > 0) out += u", ";
    out += owner_->columnName(given_[i], current_script_language());
  }
  return true;
}

bool CollectionIndex::dropKeyColumn(const int32_t& columnID) {
  const auto given = std::ranges::find(given_, columnID);
  if (given == given_.end()) return false;
  given_.erase(given);
  if (key_.empty()) return true;
  const auto key = std::ranges::find(key_, columnID);
  // A key_ that is in use holds the same columns as given_, so a missing one means that the two
  // have come apart.
  if (key == key_.end()) throw_illegal_state(std::u16string_view());
  key_.erase(key);
  // Removing a column can leave given_ sorted: of 7, 5, 9 without 7 remains 5, 9, and key_ is
  // emptied.
  sortKey();
  return true;
}

InterfacePtr<CollectionIndex> CollectionIndex::twin() const {
  // The twin shares the filled entries, so it needs no fill of its own until one of the two
  // changes.
  auto made = make<CollectionIndex>(owner_, given_, entries_);
  made->key_ = key_;
  return made;
}

void CollectionIndex::refresh() {
  if (!entries_->current()) entries_->rebuild(engine(), owner_ ? owner_->journal() : nullptr);
}

void CollectionIndex::replaceEntries(IndexFill fill) {
  // A column given twice is stored once: 5, 3, 5 has the sorted key 3, 5, 5 and entries by 3, 5.
  entries_ = SharedEntries(SharedPtr<IndexEntries>::make(distinct_columns(sortedKey()), fill));
}

void CollectionIndex::sortKey() {
  if (std::ranges::is_sorted(given_)) {
    key_ = ColumnIDs();
    return;
  }
  if (key_.empty()) key_ = given_;
  std::ranges::sort(key_);
}

constinit const TypeTable CollectionIndex::kType{
    .name = {u"CollectionIndex", u"ИндексКоллекции"},
    .id = kCollectionIndexTypeId,
    .presentation = "IDS_TYPE_PRESENTATION_VTINDEX",
};

const ScriptClass<CollectionIndex> kCollectionIndexClass;

}  // namespace vorn
