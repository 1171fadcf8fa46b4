/*
 * Manages the columns of a table, which is itself the top page of its lines. A column has an
 * index, its place in the visible order, and a position, the slot of its cells in the lines;
 * entries are kept in index order, with lookups by ID and by position beside them. Stored indexes
 * and positions are offset by a base, so inserting or removing one column rewrites just one side
 * of the lookups. Lines reach the columns through the `ColumnOrder`, which is cut off when the
 * table dies. Changing the set or order of columns also takes a fresh stamp.
 */
#include <algorithm>
#include <atomic>

#include <vorn/tables/value_table_vorn.h>
#include <vorn/values/type_domain.h>

namespace vorn {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr int32_t kNullColumnID = -1;
/// Added to an unsigned number, takes one away, as the sum wraps.
constexpr uint32_t kMinusOne = 0xFFFFFFFF;

/// The last column stamp given out, by any table of the process.
constinit std::atomic<uint64_t> last_columns_stamp{0};

// One counter serves the whole process, so two tables do not share a stamp, not even a table and
// its copy. The first stamp given out is 1.
uint64_t fresh_columns_stamp() noexcept { return last_columns_stamp.fetch_add(1, std::memory_order_relaxed) + 1; }

// A description is untyped when it names no type, or only Undefined.
bool is_typed(const TypeDomainPattern& pattern) {
  return !(pattern.empty() || (pattern.size() == 1 && pattern.front() == kUndefinedTypeId));
}

}  // namespace

// ----- ColumnOrder

uint32_t ColumnOrder::count() const { return table_ ? table_->getColumnCount() : 0; }

// A column order can outlive its table; `table_` is then null and the lookups answer with zero,
// `kNone` or null.
uint32_t ColumnOrder::indexOf(const int32_t& columnID) const { return table_ ? table_->columnIndex(columnID) : kNone; }

uint32_t ColumnOrder::positionAt(uint32_t index) const {
  return table_ && index < table_->entries_.size() ? table_->positionOf(table_->entries_[index]) : kNone;
}

uint32_t ColumnOrder::indexAtPosition(uint32_t pos) const {
  return table_ && pos < table_->byPosition_.size() ? table_->indexOf(table_->byPosition_[pos]) : kNone;
}

IType* ColumnOrder::defaultType(uint32_t index) const {
  return table_ && index < table_->entries_.size() ? table_->entries_[index].defaultType.get() : nullptr;
}

// Points at the entry's own value, which converts for the whole column. Its content changes with
// each conversion, and the pointer must not be kept across the insertion or removal of columns.
TypedValue* ColumnOrder::typedValue(uint32_t index) const {
  if (!table_ || index >= table_->entries_.size()) return nullptr;
  auto& entry = table_->entries_[index];
  return entry.typed ? &entry.defaultValue : nullptr;
}

// ----- ValueTableVorn

ValueTableVorn::ValueTableVorn(uint32_t maxPageSize)
    : maxPageSize_(maxPageSize), order_(new ColumnOrder(this)), columnsStamp_(fresh_columns_stamp()) {
  engine_ = true;
}

// The bases are copied along with the lookups, because the stored indexes and positions mean
// nothing without them. `stamp_` is copied too, as the copied lines keep theirs.
ValueTableVorn::ValueTableVorn(const ValueTableVorn& source)
    : ValueTablePage(),
      maxPageSize_(source.maxPageSize_),
      lastColumnID_(source.lastColumnID_),
      lastLineID_(source.lastLineID_),
      index_(source.index_),
      entries_(source.entries_),
      byPosition_(source.byPosition_),
      indexBase_(source.indexBase_),
      positionBase_(source.positionBase_),
      order_(new ColumnOrder(this)),
      stamp_(source.stamp_),
      columnsStamp_(fresh_columns_stamp()) {
  engine_ = true;
  copyFrom(source);
}

ValueTableVorn::~ValueTableVorn() {
  order_->table_ = nullptr;
  order_.reset();
}

const int32_t& ValueTableVorn::columnID(uint32_t index) const {
  static constexpr int32_t kNull = kNullColumnID;
  return index < entries_.size() ? entries_[index].id : kNull;
}

uint32_t ValueTableVorn::columnIndex(const int32_t& id) const {
  const auto found = index_.find(id);
  return found == index_.end() || indexOf(found->second) >= entries_.size() ? kNone : indexOf(found->second);
}

ValueTableColumn ValueTableVorn::columnAt(uint32_t index) {
  if (index >= entries_.size()) return ValueTableColumn();
  return ValueTableColumn(entries_[index].id, order_.get(), this);
}

void ValueTableVorn::columnsChanged() noexcept { columnsStamp_ = fresh_columns_stamp(); }

void ValueTableVorn::rebuildIndex() {
  columnsChanged();
  index_.clear();
  indexBase_ = 0;
  byPosition_.assign(entries_.size(), kNone);
  for (uint32_t at = 0; at < entries_.size(); ++at) {
    index_.emplace(entries_[at].id, at);
    byPosition_[positionOf(entries_[at])] = at;
  }
}

// Rewrites both lookups for the entries from `first` up to but not including `last`. The bases
// must be final and the IDs already in `index_`.
void ValueTableVorn::reindexFrom(uint32_t first, uint32_t last) {
  for (uint32_t at = first; at < last; ++at) {
    const ColumnEntry& entry = entries_[at];
    index_.find(entry.id)->second = shiftedIndex(at);
    byPosition_[positionOf(entry)] = shiftedIndex(at);
  }
}

// Rewrites the shorter side. After an insert at index 2 that makes 10 columns, the base shifts the
// 7 columns behind and 0 to 2 are rewritten; after one at index 8, column 9 alone is rewritten.
void ValueTableVorn::reindexAround(uint32_t index, bool added) {
  columnsChanged();
  // The columns after `index` moved one place; the base moves them all, and those before it move back.
  const uint32_t after = added ? index + 1 : index;
  if (index < getColumnCount() - after) {
    indexBase_ += added ? kMinusOne : 1;
    reindexFrom(0, after);
  } else {
    reindexFrom(after, getColumnCount());
  }
}

// For an index past the end or an ID in use, nothing changes and the returned column has no table.
// The null ID asks for a fresh one, skipping IDs already taken.
ValueTableColumn ValueTableVorn::insertColumn(uint32_t index, const int32_t& id, const TypeDomainPattern& pattern) {
  if (index > entries_.size()) return ValueTableColumn(id);
  int32_t newID = id;
  if (id != kNullColumnID) {
    if (index_.contains(id)) return ValueTableColumn(id);
  } else {
    do {
      newID = ++lastColumnID_;
    } while (index_.contains(newID));
  }
  const TypeDomain domain(pattern);
  const bool typed = is_typed(pattern);
  InterfacePtr<IType> type;
  if (typed) type = domain.defaultType().getIType();
  // The lookups and the entry go in one by one, and what went in is taken back if a later step
  // fails. The type is worked out before them, so its failure needs no undoing.
  const auto entered = index_.emplace(newID, shiftedIndex(index)).first;
  try {
    // The new column takes the last position.
    byPosition_.push_back(shiftedIndex(index));
    try {
      // Taking the last position leaves stored cells where they are. With A and B at positions 0
      // and 1, inserting C at index 0 gives the order C, A, B with positions 2, 0, 1.
      entries_.insert(entries_.begin() + index, ColumnEntry{shiftedPosition(getColumnCount()), newID,
                                                            TypedValue(domain), std::move(type), typed});
    } catch (...) {
      byPosition_.pop_back();
      throw;
    }
  } catch (...) {
    index_.erase(entered);
    throw;
  }
  reindexAround(index, true);
  return ValueTableColumn(newID, order_.get(), this);
}

void ValueTableVorn::setTypeDomainPatternAt(uint32_t index, const TypeDomainPattern& pattern) {
  if (index >= entries_.size()) return;
  const TypeDomain domain(pattern);
  InterfacePtr<IType> type(domain.defaultType().getIType());
  ColumnEntry& entry = entries_[index];
  entry.defaultType = std::move(type);
  entry.defaultValue.setDomain(domain);
  entry.typed = is_typed(pattern);
  // Stored cells are converted at once; missing ones are made from the new type when their line is
  // filled.
  if (entry.typed) filterValue(positionOf(entry), &entry.defaultValue);
}

// Resolves the patterns before touching an entry, then converts all the columns in a single walk
// over the lines. Unknown IDs are skipped, and for a repeated ID the last pattern wins.
void ValueTableVorn::setTypeDomainPatterns(std::span<const std::pair<int32_t, const TypeDomainPattern*>> patterns) {
  struct Resolved {
    uint32_t index;
    TypeDomain domain;
    InterfacePtr<IType> type;
    bool typed;
  };
  halvo::Vector<Resolved> resolved;
  for (const auto& [id, pattern] : patterns) {
    const uint32_t index = columnIndex(id);
    if (index == kNone) continue;
    TypeDomain domain(*pattern);
    InterfacePtr<IType> type(domain.defaultType().getIType());
    resolved.push_back({index, std::move(domain), std::move(type), is_typed(*pattern)});
  }
  halvo::Vector<TypedValue*> holders(entries_.size(), nullptr);
  bool typed = false;
  for (Resolved& column : resolved) {
    ColumnEntry& entry = entries_[column.index];
    entry.defaultType = std::move(column.type);
    entry.defaultValue.setDomain(column.domain);
    entry.typed = column.typed;
    holders[positionOf(entry)] = entry.typed ? &entry.defaultValue : nullptr;
    typed = typed || entry.typed;
  }
  if (typed) filterValues(holders);
}

TypeDomain ValueTableVorn::typeDomainAt(uint32_t index) const {
  return index < entries_.size() ? entries_[index].defaultValue.typeDomain() : TypeDomain();
}

void ValueTableVorn::eraseColumns(const PositionSet& positions) {
  // The new entries and lookups are made before the cells go, so that running out of memory changes nothing.
  halvo::Vector<uint32_t> closedUp(byPosition_.size());
  uint32_t next = 0;
  // Numbers the surviving positions without gaps: of 4 positions, erasing 1 gives 0, `kNone`, 1,
  // 2.
  for (uint32_t pos = 0; pos < closedUp.size(); ++pos) closedUp[pos] = positions.contains(pos) ? kNone : next++;
  decltype(entries_) kept;
  for (const ColumnEntry& entry : entries_) {
    if (const uint32_t pos = closedUp[positionOf(entry)]; pos != kNone) {
      kept.push_back(entry);
      kept.back().shiftedPosition = pos;
    }
  }
  decltype(index_) index;
  decltype(byPosition_) byPosition(kept.size());
  for (uint32_t at = 0; at < kept.size(); ++at) {
    index.emplace(kept[at].id, at);
    byPosition[kept[at].shiftedPosition] = at;
  }
  eraseValueAt(positions);
  entries_.swap(kept);
  index_.swap(index);
  byPosition_.swap(byPosition);
  indexBase_ = 0;
  positionBase_ = 0;
  columnsChanged();
}

void ValueTableVorn::removeColumnAt(uint32_t index) {
  if (index >= entries_.size()) return;
  if (entries_.size() == 1) {
    clearColumns();
    return;
  }
  const uint32_t pos = positionOf(entries_[index]);
  eraseValueAt(pos);
  index_.erase(entries_[index].id);
  entries_.erase(entries_.begin() + index);
  byPosition_.erase(byPosition_.begin() + pos);
  // The later positions close up: they move down one, or the base moves them all and the earlier ones move back.
  const uint32_t count = getColumnCount();
  // With 9 columns left, removing position 2 raises the base for the 7 later ones and adds 1 to
  // positions 0 and 1 to cancel it; removing position 7 just lowers the 2 later ones.
  const bool nearFront = pos < count - pos;
  if (nearFront) ++positionBase_;
  const uint32_t step = nearFront ? 1 : kMinusOne;
  for (uint32_t at = nearFront ? 0 : pos; at < (nearFront ? pos : count); ++at) {
    // The index from before the removal.
    const uint32_t was = indexOf(byPosition_[at]);
    // `entries_` has closed up already, while the indexes in `byPosition_` are corrected below, so
    // later columns are found one place lower.
    entries_[was > index ? was - 1 : was].shiftedPosition += step;
  }
  // Comes last because it reads the corrected positions of the entries.
  reindexAround(index, false);
}

void ValueTableVorn::removeColumns(std::span<const int32_t> ids) {
  PositionSet positions;
  for (const int32_t& id : ids) {
    if (const uint32_t index = columnIndex(id); index != kNone) positions.insert(positionOf(entries_[index]));
  }
  if (positions.empty()) return;
  // Removing the last column takes every line with it.
  if (positions.size() == entries_.size()) {
    clearColumns();
    return;
  }
  eraseColumns(positions);
}

// A column of another table gives `kNone`, which the callers' range checks turn into doing
// nothing.
uint32_t ValueTableVorn::indexOfColumn(const ValueTableColumn& column) const {
  return column.valid() && column.order() == order_.get() ? columnIndex(column.id()) : kNone;
}

void ValueTableVorn::removeColumn(const ValueTableColumn& column) { removeColumnAt(indexOfColumn(column)); }

void ValueTableVorn::moveColumnAt(uint32_t index, int32_t offset) {
  const int64_t target = int64_t{index} + offset;
  if (offset == 0 || index >= entries_.size() || target < 0 || target >= static_cast<int64_t>(entries_.size())) return;
  const auto from = entries_.begin() + index;
  const auto to = entries_.begin() + target;
  if (from < to) {
    std::rotate(from, from + 1, to + 1);
  } else {
    std::rotate(to, from, from + 1);
  }
  // Rotating changes indexes but not positions, so no cell moves. Moving A in A, B, C, D by 2
  // gives B, C, A, D, and just indexes 0 to 2 are written anew.
  reindexFrom(static_cast<uint32_t>(std::min<int64_t>(index, target)),
              static_cast<uint32_t>(std::max<int64_t>(index, target)) + 1);
  columnsChanged();
}

void ValueTableVorn::moveColumn(const ValueTableColumn& column, int32_t offset) {
  moveColumnAt(indexOfColumn(column), offset);
}

// `lastColumnID_` keeps its value, so generated IDs go on from there.
void ValueTableVorn::clearColumns() {
  columnsChanged();
  clear();
  index_.clear();
  entries_.clear();
  byPosition_.clear();
  indexBase_ = 0;
  positionBase_ = 0;
}

void ValueTableVorn::cleanColumnAt(uint32_t index) {
  if (index < entries_.size()) cleanValueAt(positionOf(entries_[index]));
}

void ValueTableVorn::cleanColumn(const ValueTableColumn& column) { cleanColumnAt(indexOfColumn(column)); }

void ValueTableVorn::cleanColumns(std::span<const int32_t> ids) {
  PositionSet positions;
  for (const int32_t& id : ids) {
    if (const uint32_t index = columnIndex(id); index != kNone) positions.insert(positionOf(entries_[index]));
  }
  if (!positions.empty()) cleanValueAt(positions);
}

// Grows with generated IDs at the end, or cuts the columns from index `n` on, whatever their
// positions. Going down to 0 this way keeps the lines, unlike `clearColumns`.
void ValueTableVorn::setColumnCount(uint32_t n) {
  while (entries_.size() < n) insertColumn(getColumnCount(), kNullColumnID);
  if (entries_.size() == n) return;
  PositionSet positions;
  for (uint32_t index = n; index < entries_.size(); ++index) positions.insert(positionOf(entries_[index]));
  eraseColumns(positions);
}

}  // namespace vorn
