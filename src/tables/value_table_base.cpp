#include <algorithm>
#include <iterator>
#include <span>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ranked_index.hpp>
#include <boost/multi_index_container.hpp>
#include <boost/unordered/unordered_flat_map.hpp>

#include <vorn/base/io/failures.h>
#include <vorn/numeric/numeric.h>
#include <vorn/scom/instances.h>
#include <vorn/script/names.h>
#include <vorn/tables/value_table_base.h>

#include "tables/table_objects.h"
#include "values/key_hash.h"

namespace vorn {

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;

/// Whether a column's second name needs an entry of its own in the name index: it is most often the first name again,
/// which the index already holds for one column or another.
bool second_name_distinct(const WString (&names)[2]) noexcept {
  return !equal_nocase(names[1].view(), names[0].view());
}

}  // namespace

/// An open-addressing table keeps each name and its column in one slot, so that a lookup among many columns reads
/// few blocks of memory.
struct ValueTableBase::NameIndex final : halvo::Allocated {
  boost::unordered_flat_map<WString, ColumnPtr, KeyHashNocase, CompareNocase,
                            halvo::Allocator<std::pair<const WString, ColumnPtr>>>
      map;
};

void ValueTableBase::NameIndexDeleter::operator()(NameIndex* index) const noexcept { delete index; }

/// A tree that counts the columns under each of its nodes, so that the n-th, the place of one, an entry and a removal
/// cost the logarithm of the count, whatever the order in which the IDs come.
class ValueTableBase::NamedColumns final : public halvo::Allocated {
 public:
  size_t size() const noexcept { return columns_.size(); }
  /// Null when `n` is not below the size.
  const Column* at(int32_t n) const noexcept {
    return n >= 0 && static_cast<size_t>(n) < columns_.size() ? columns_.nth(static_cast<size_t>(n))->get() : nullptr;
  }
  bool holds(const Column& column) const noexcept {
    const auto found = columns_.find(column.id);
    return found != columns_.end() && found->get() == &column;
  }
  /// The place of a column that `holds`.
  uint32_t placeOf(const Column& column) const noexcept { return static_cast<uint32_t>(columns_.find_rank(column.id)); }
  /// Enters a column that isn't in yet. Raises std::bad_alloc, and then stays as it was.
  void insert(const ColumnPtr& column) { columns_.insert(column); }
  void erase(const Column& column) noexcept { columns_.erase(column.id); }
  /// Takes out every column for which `gone` holds.
  template <class Gone>
  void eraseIf(Gone gone) noexcept {
    for (auto at = columns_.begin(); at != columns_.end();) at = gone(**at) ? columns_.erase(at) : std::next(at);
  }
  /// Replaces the columns with these, in any order. Raises std::bad_alloc, and then stays as it was.
  void assign(std::span<const ColumnPtr> columns) {
    Set made(columns.begin(), columns.end());
    columns_.swap(made);
  }
  void clear() noexcept { columns_.clear(); }

 private:
  using Set = boost::multi_index_container<ColumnPtr,
                                           boost::multi_index::indexed_by<boost::multi_index::ranked_unique<
                                               boost::multi_index::member<Column, int32_t, &Column::id>>>,
                                           halvo::Allocator<ColumnPtr>>;

  Set columns_;
};

void ValueTableBase::NamedColumnsDeleter::operator()(NamedColumns* columns) const noexcept { delete columns; }

ValueTableBase::ValueTableBase() : named_(new NamedColumns) {}

ValueTableBase::ValueTableBase(const ValueTableBase& source) : ValueTableDS(source), named_(new NamedColumns) {
  columns_.reserve(source.columns_.size());
  for (const auto& [id, record] : source.columns_) columns_.emplace(id, ColumnPtr(new Column(id, record->info)));
  // Names go in by ID, so that a name that two columns share stays with the lower ID.
  for (size_t n = 0; n < source.named_->size(); ++n) {
    const ColumnPtr& copy = columns_.find(source.named_->at(static_cast<int32_t>(n))->id)->second;
    named_->insert(copy);
    enterNames(copy->info.names, *copy);
  }
}

ValueTableBase::~ValueTableBase() {
  names_.reset();
  named_->clear();
  columns_.clear();
}

bool ValueTableBase::tableColumnInfo(const int32_t& columnID, VTColumnInfo& info) {
  const Column* column = columnByID(columnID);
  if (!column) return false;
  info = column->info;
  return true;
}

ValueTableBase::Column* ValueTableBase::holderOf(std::u16string_view name) const {
  if (!names_) return nullptr;
  const auto found = names_->map.find(name);
  return found == names_->map.end() ? nullptr : found->second.get();
}

bool ValueTableBase::checkNewCode(const int32_t& columnID, std::u16string_view name) const {
  if (name.empty()) return true;
  if (!is_valid_name(name)) return false;
  const Column* holder = holderOf(name);
  return !holder || holder->id == columnID;
}

int32_t ValueTableBase::columnIDByCode(std::u16string_view name) const {
  const Column* holder = holderOf(name);
  return holder ? holder->id : -1;
}

ValueTableBase::Column* ValueTableBase::columnByID(const int32_t& columnID) const {
  const auto found = columns_.find(columnID);
  return found == columns_.end() ? nullptr : found->second.get();
}

uint32_t ValueTableBase::namedColumnsCount() const noexcept { return static_cast<uint32_t>(named_->size()); }

int32_t ValueTableBase::namedColumnID(int32_t n) const {
  const Column* column = named_->at(n);
  return column ? column->id : -1;
}

const char16_t* ValueTableBase::namedColumnCode(int32_t n, int32_t language) const {
  const Column* column = named_->at(n);
  if (!column || language < 0 || language > 1) return nullptr;
  const WString& own = column->info.names[language];
  const WString& name = own.empty() ? column->info.names[1 - language] : own;
  return name.empty() ? nullptr : name.c_str();
}

int32_t ValueTableBase::namedColumnPos(std::u16string_view name) const {
  const Column* holder = holderOf(name);
  return holder && named_->holds(*holder) ? static_cast<int32_t>(named_->placeOf(*holder)) : -1;
}

ValueTableBase::ColumnIDByValueError ValueTableBase::columnIDByValue(const GenericValue* value, int32_t& columnID) {
  columnID = -1;
  if (!value) return kNotAColumn;
  switch (value->type().getTypeCode()) {
    case TypeCode::Number: {
      Numeric number;
      value->getNumeric(number);
      uint32_t index = 0;
      if (!whole_index(number, table().getColumnCount(), index)) return kNoSuchColumn;
      columnID = table().columnID(index);
      return columnID != -1 ? kColumnFound : kNoSuchColumn;
    }
    case TypeCode::String: {
      WString name;
      value->getString(name);
      columnID = columnIDByCode(name);
      return columnID != -1 ? kColumnFound : kNoSuchColumn;
    }
    case TypeCode::Object: {
      const auto column = query<IVTColumnRO>(value->getIValue());
      if (!column) return kNotAColumn;
      if (column->owner().get() != tableInterface()) return kNoSuchColumn;
      columnID = column->id();
      return kColumnFound;
    }
    default:
      return kNotAColumn;
  }
}

void ValueTableBase::enterName(const WString& name, Column& column) {
  if (name.empty()) return;
  if (!names_) names_.reset(new NameIndex);
  names_->map.try_emplace(name, &column);
}

void ValueTableBase::enterNames(const WString (&names)[2], Column& column) {
  enterName(names[0], column);
  if (second_name_distinct(names)) enterName(names[1], column);
}

void ValueTableBase::dropName(const WString& name, const Column& column) noexcept {
  if (!names_ || name.empty()) return;
  // A name that another column had first stays that column's.
  const auto found = names_->map.find(name.view());
  if (found != names_->map.end() && found->second.get() == &column) names_->map.erase(found);
}

void ValueTableBase::dropNames(const Column& column) noexcept {
  const auto& names = column.info.names;
  dropName(names[0], column);
  if (second_name_distinct(names)) dropName(names[1], column);
}

ValueTableBase::ColumnPtr ValueTableBase::forget(const int32_t& columnID) noexcept {
  const auto found = columns_.find(columnID);
  if (found == columns_.end()) return {};
  ColumnPtr column = found->second;
  dropNames(*column);
  columns_.erase(found);
  return column;
}

void ValueTableBase::adoptColumnRecords(std::span<const std::pair<int32_t, VTColumnInfo>> records) {
  ValueTableVorn& engine = table();
  columns_.clear();
  named_->clear();
  names_.reset();
  bool matched = true;
  halvo::Vector<ColumnPtr> withNames;
  for (const auto& [id, info] : records) {
    if (engine.columnIndex(id) == kNone || columns_.contains(id)) {
      matched = false;
      continue;
    }
    const ColumnPtr column(new Column(id, info));
    columns_.emplace(id, column);
    enterNames(info.names, *column);
    if (named(info)) withNames.push_back(column);
  }
  named_->assign(withNames);
  halvo::Vector<int32_t> undescribed;
  for (uint32_t index = 0; index < engine.getColumnCount(); ++index) {
    if (!columns_.contains(engine.columnID(index))) undescribed.push_back(engine.columnID(index));
  }
  matched = matched && undescribed.empty();
  engine.removeColumns(undescribed);
  halvo::Vector<std::pair<int32_t, const TypeDomainPattern*>> types;
  types.reserve(columns_.size());
  for (const auto& [id, column] : columns_) types.emplace_back(id, &column->info.type);
  engine.setTypeDomainPatterns(types);
  if (!matched) throw_list_stream_exception();
}

InterfacePtr<IValueTableChain> ValueTableBase::createValueTable() {
  return create_instance<IValueTableChain>(kValueTableClassId);
}

InterfacePtr<IVTEnumAttach> ValueTableBase::createTableEnumerator() {
  return create_instance<IVTEnumAttach>(kValueTableEnumeratorClassId);
}

int32_t ValueTableBase::freeColumnID(int32_t columnID) {
  ValueTableVorn& engine = table();
  if (columnID != -1) return engine.columnIndex(columnID) == kNone ? columnID : -1;
  int32_t id = -1;
  do {
    id = engine.createColumnID();
  } while (engine.columnIndex(id) != kNone);
  return id;
}

void ValueTableBase::enterColumn(uint32_t index, const VTColumnInfo& info, int32_t columnID) {
  ValueTableVorn& engine = table();
  // The record and its names enter before the engine's column and leave again when that fails, since taking a column
  // out of the engine again could fail as well.
  const ColumnPtr column(new Column(columnID, info));
  columns_.emplace(columnID, column);
  try {
    enterNames(info.names, *column);
    if (named(info)) named_->insert(column);
    engine.insertColumn(std::min(index, engine.getColumnCount()), columnID, info.type);
  } catch (...) {
    if (named_->holds(*column)) named_->erase(*column);
    forget(columnID);
    throw;
  }
}

InterfacePtr<IVTColumnRO> ValueTableBase::insertTableColumn(uint32_t index, const VTColumnInfo& info,
                                                            const int32_t& columnID) {
  const int32_t id = freeColumnID(columnID);
  // The ID is another column's: its record stays as it is.
  if (id == -1) return {};
  // Made first, so that the column comes only with its object.
  InterfacePtr<IVTColumnRO> made = createColumn(id);
  enterColumn(index, info, id);
  notifyAddColumn(id);
  return made;
}

InterfacePtr<IVTColumnRO> ValueTableBase::IValueTableBaseRO_columnAt(uint32_t index) {
  const int32_t id = table().columnID(index);
  return id == -1 ? InterfacePtr<IVTColumnRO>() : createColumn(id);
}

WString ValueTableBase::IValueTableBaseRO_columnCode(const int32_t& columnID, int32_t language) const {
  const Column* column = columnByID(columnID);
  if (!column) return {};
  const WString* names = column->info.names;
  return language == 1 && !names[1].empty() ? names[1] : names[0];
}

bool ValueTableBase::IValueTableBase_setValue(uint32_t row, const int32_t& columnID, const GenericValue& value) {
  if (row >= table().size()) return false;
  return baseSetValue(table().line(row), columnID, value);
}

bool ValueTableBase::IValueTableBase_setValueAt(uint32_t row, uint32_t index, const GenericValue& value) {
  if (row >= table().size()) return false;
  return baseSetValueAt(table().line(row), index, value);
}

void ValueTableBase::IValueTableColumns_setColumnCount(uint32_t count) {
  ValueTableVorn& engine = table();
  const uint32_t had = engine.getColumnCount();
  if (count < had) {
    // The engine goes first, as it changes nothing when it runs out of memory; forgetting the records cannot fail.
    halvo::Vector<int32_t> gone;
    gone.reserve(had - count);
    for (uint32_t index = count; index < had; ++index) gone.push_back(engine.columnID(index));
    engine.setColumnCount(count);
    bool namedGone = false;
    for (const int32_t id : gone) {
      const ColumnPtr record = forget(id);
      namedGone = namedGone || (record && named_->holds(*record));
    }
    if (namedGone) named_->eraseIf([&](const Column& column) { return !columns_.contains(column.id); });
  }
  // Running out of memory keeps the columns added before.
  for (uint32_t index = had; index < count; ++index) enterColumn(index, VTColumnInfo(), freeColumnID(-1));
  notifyChangeColumns();
}

void ValueTableBase::IValueTableColumns_deleteColumn(const int32_t& columnID) {
  ValueTableVorn& engine = table();
  const uint32_t index = engine.columnIndex(columnID);
  if (index == kNone) return;
  // The engine goes first, as it changes nothing when it runs out of memory; forgetting the record cannot fail.
  engine.removeColumnAt(index);
  if (const ColumnPtr gone = forget(columnID); gone && named_->holds(*gone)) named_->erase(*gone);
  notifyDeleteColumn(columnID);
  if (engine.getColumnCount() == 0) notifyChangeAll();
}

void ValueTableBase::IValueTableColumns_deleteAllColumns() {
  if (table().getColumnCount() == 0) return;
  forgetLines();
  table().clearColumns();
  columns_.clear();
  named_->clear();
  names_.reset();
  releaseLastBookmark();
  notifyChangeColumns();
  notifyChangeAll();
}

void ValueTableBase::IValueTableColumns_moveColumn(const int32_t& columnID, int32_t offset) {
  if (offset == 0) return;
  const uint32_t index = table().columnIndex(columnID);
  if (index != kNone) table().moveColumnAt(index, offset);
  notifyChangeColumns();
}

void ValueTableBase::IValueTableColumns_setColumnInfo(const int32_t& columnID, const VTColumnInfo& info) {
  Column* column = columnByID(columnID);
  if (!column) return;
  for (const WString& name : info.names) {
    const Column* holder = name.empty() ? nullptr : holderOf(name);
    if (holder && holder != column) return;
  }
  // The new names enter before the old ones leave and before the cells are converted, so that running out of memory
  // or a failed conversion is undone by taking out what entered.
  bool enteredName[2] = {};
  const bool entered = named(info) && !named_->holds(*column);
  const bool retyped = !(info.type == column->info.type);
  try {
    for (size_t i = 0; i < 2; ++i) {
      const WString& name = info.names[i];
      if (name.empty() || holderOf(name)) continue;
      enterName(name, *column);
      enteredName[i] = true;
    }
    if (entered) named_->insert(columns_.find(columnID)->second);
    if (retyped) table().setTypeDomainPattern(columnID, info.type);
  } catch (...) {
    if (entered && named_->holds(*column)) named_->erase(*column);
    for (size_t i = 0; i < 2; ++i) {
      if (enteredName[i]) dropName(info.names[i], *column);
    }
    throw;
  }
  for (const WString& old : column->info.names) {
    if (!equal_nocase(old.view(), info.names[0].view()) && !equal_nocase(old.view(), info.names[1].view())) {
      dropName(old, *column);
    }
  }
  if (!named(info) && named_->holds(*column)) named_->erase(*column);
  column->info = info;
  notifyChangeColumn(columnID);
  if (retyped) notifyChangeAll();
}

}  // namespace vorn
