#include <algorithm>

#include <vorn/tables/value_table_vorn.h>
#include <vorn/values/type_domain.h>

namespace vorn {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr int32_t kNullColumnID = -1;

// A description is untyped when it names no type, or only Undefined.
bool is_typed(const TypeDomainPattern& pattern) {
  return !(pattern.empty() || (pattern.size() == 1 && pattern.front() == kUndefinedTypeId));
}

}  // namespace

// ----- ColumnOrder

uint32_t ColumnOrder::count() const { return table_ ? table_->getColumnCount() : 0; }

uint32_t ColumnOrder::indexOf(const int32_t& columnID) const { return table_ ? table_->columnIndex(columnID) : kNone; }

uint32_t ColumnOrder::positionAt(uint32_t index) const {
  return table_ && index < table_->entries_.size() ? table_->entries_[index].position : kNone;
}

uint32_t ColumnOrder::indexAtPosition(uint32_t pos) const {
  return table_ && pos < table_->byPosition_.size() ? table_->byPosition_[pos] : kNone;
}

IType* ColumnOrder::defaultType(uint32_t index) const {
  return table_ && index < table_->entries_.size() ? table_->entries_[index].defaultType.get() : nullptr;
}

TypedValue* ColumnOrder::typedValue(uint32_t index) const {
  if (!table_ || index >= table_->entries_.size()) return nullptr;
  auto& entry = table_->entries_[index];
  return entry.typed ? &entry.defaultValue : nullptr;
}

// ----- ValueTableVorn

ValueTableVorn::ValueTableVorn(uint32_t maxPageSize) : maxPageSize_(maxPageSize), order_(new ColumnOrder(this)) {
  engine_ = true;
}

ValueTableVorn::ValueTableVorn(const ValueTableVorn& source)
    : ValueTablePage(),
      maxPageSize_(source.maxPageSize_),
      lastColumnID_(source.lastColumnID_),
      lastLineID_(source.lastLineID_),
      index_(source.index_),
      entries_(source.entries_),
      byPosition_(source.byPosition_),
      order_(new ColumnOrder(this)),
      stamp_(source.stamp_) {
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
  return found == index_.end() || found->second >= entries_.size() ? kNone : found->second;
}

ValueTableColumn ValueTableVorn::columnAt(uint32_t index) {
  if (index >= entries_.size()) return ValueTableColumn();
  return ValueTableColumn(entries_[index].id, order_.get(), this);
}

void ValueTableVorn::rebuildIndex() {
  index_.clear();
  byPosition_.assign(entries_.size(), kNone);
  for (uint32_t at = 0; at < entries_.size(); ++at) {
    index_.emplace(entries_[at].id, at);
    byPosition_[entries_[at].position] = at;
  }
}

void ValueTableVorn::reindexFrom(uint32_t first, uint32_t last) {
  for (uint32_t at = first; at < last; ++at) {
    const ColumnEntry& entry = entries_[at];
    index_.find(entry.id)->second = at;
    byPosition_[entry.position] = at;
  }
}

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
  if (byPosition_.size() == byPosition_.capacity()) byPosition_.reserve(std::max<size_t>(8, 2 * byPosition_.size()));
  const auto entered = index_.emplace(newID, index).first;
  try {
    entries_.insert(entries_.begin() + index,
                    ColumnEntry{getColumnCount(), newID, TypedValue(domain), std::move(type), typed});
  } catch (...) {
    index_.erase(entered);
    throw;
  }
  byPosition_.push_back(index);
  // The new column takes the last position; the columns after it move up one place.
  reindexFrom(index + 1, getColumnCount());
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
  if (entry.typed) filterValue(entry.position, &entry.defaultValue);
}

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
    holders[entry.position] = entry.typed ? &entry.defaultValue : nullptr;
    typed = typed || entry.typed;
  }
  if (typed) filterValues(holders);
}

TypeDomain ValueTableVorn::typeDomainAt(uint32_t index) const {
  return index < entries_.size() ? entries_[index].defaultValue.typeDomain() : TypeDomain();
}

void ValueTableVorn::renumberPositions() {
  halvo::Vector<ColumnEntry*> byPosition;
  byPosition.reserve(entries_.size());
  for (ColumnEntry& entry : entries_) byPosition.push_back(&entry);
  std::sort(byPosition.begin(), byPosition.end(), [](auto* a, auto* b) { return a->position < b->position; });
  for (uint32_t pos = 0; pos < byPosition.size(); ++pos) byPosition[pos]->position = pos;
}

void ValueTableVorn::removeColumnAt(uint32_t index) {
  if (index >= entries_.size()) return;
  if (entries_.size() == 1) {
    clearColumns();
    return;
  }
  const uint32_t pos = entries_[index].position;
  eraseValueAt(pos);
  index_.erase(entries_[index].id);
  entries_.erase(entries_.begin() + index);
  byPosition_.erase(byPosition_.begin() + pos);
  // The later positions close up, and the later columns move down one place.
  for (uint32_t at = pos; at < byPosition_.size(); ++at) {
    const uint32_t moved = byPosition_[at] > index ? byPosition_[at] - 1 : byPosition_[at];
    entries_[moved].position = at;
    byPosition_[at] = moved;
  }
  reindexFrom(index, getColumnCount());
}

void ValueTableVorn::removeColumns(std::span<const int32_t> ids) {
  PositionSet positions;
  for (const int32_t& id : ids) {
    if (const uint32_t index = columnIndex(id); index != kNone) positions.insert(entries_[index].position);
  }
  if (positions.empty()) return;
  // Removing the last column takes every line with it.
  if (positions.size() == entries_.size()) {
    clearColumns();
    return;
  }
  eraseValueAt(positions);
  std::erase_if(entries_, [&](const ColumnEntry& entry) { return positions.contains(entry.position); });
  renumberPositions();
  rebuildIndex();
}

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
  reindexFrom(static_cast<uint32_t>(std::min<int64_t>(index, target)),
              static_cast<uint32_t>(std::max<int64_t>(index, target)) + 1);
}

void ValueTableVorn::moveColumn(const ValueTableColumn& column, int32_t offset) {
  moveColumnAt(indexOfColumn(column), offset);
}

void ValueTableVorn::clearColumns() {
  clear();
  index_.clear();
  entries_.clear();
  byPosition_.clear();
}

void ValueTableVorn::cleanColumnAt(uint32_t index) {
  if (index < entries_.size()) cleanValueAt(entries_[index].position);
}

void ValueTableVorn::cleanColumn(const ValueTableColumn& column) { cleanColumnAt(indexOfColumn(column)); }

void ValueTableVorn::cleanColumns(std::span<const int32_t> ids) {
  PositionSet positions;
  for (const int32_t& id : ids) {
    if (const uint32_t index = columnIndex(id); index != kNone) positions.insert(entries_[index].position);
  }
  if (!positions.empty()) cleanValueAt(positions);
}

void ValueTableVorn::setColumnCount(uint32_t n) {
  while (entries_.size() < n) insertColumn(getColumnCount(), kNullColumnID);
  if (entries_.size() == n) return;
  PositionSet positions;
  for (uint32_t index = n; index < entries_.size(); ++index) positions.insert(entries_[index].position);
  eraseValueAt(positions);
  entries_.erase(entries_.begin() + n, entries_.end());
  // The remaining columns' positions close up over the erased ones, as their cells did.
  renumberPositions();
  rebuildIndex();
}

}  // namespace vorn
