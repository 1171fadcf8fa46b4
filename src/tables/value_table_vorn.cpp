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
  if (!table_) return kNone;
  const auto& entries = table_->entries_;
  const auto found =
      std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.position == pos; });
  return found == entries.end() ? kNone : static_cast<uint32_t>(found - entries.begin());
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
  for (uint32_t at = 0; at < entries_.size(); ++at) index_.emplace(entries_[at].id, at);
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
  entries_.insert(entries_.begin() + index,
                  ColumnEntry{getColumnCount(), newID, TypedValue(domain), std::move(type), typed});
  rebuildIndex();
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
  eraseValueAt(entries_[index].position);
  entries_.erase(entries_.begin() + index);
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
  rebuildIndex();
}

void ValueTableVorn::moveColumn(const ValueTableColumn& column, int32_t offset) {
  moveColumnAt(indexOfColumn(column), offset);
}

void ValueTableVorn::clearColumns() {
  clear();
  index_.clear();
  entries_.clear();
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
