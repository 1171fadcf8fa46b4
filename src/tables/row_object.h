#pragma once

#include <cstdint>

#include <vorn/collections/value_collection.h>
#include <vorn/script/arguments.h>
#include <vorn/script/script_class.h>
#include <vorn/tables/value_table_base.h>
#include <vorn/tables/value_table_line.h>

#include "tables/table_objects.h"

namespace vorn {

/// What the rows of tables and trees have in common: a line of a table, read and written through the table's data
/// source, with its cells as a collection by position. A row that the type made, of no table, reads as empty and
/// ignores writes. `Self` has `static const TypeTable kType`; `Entries` are its interfaces, the row interface first.
template <class Self, class... Entries>
class RowObject : public ScriptObject<Self, Entries..., IVTRowIterator, IWritableValueCollection, IEnumValueSource> {
 public:
  RowObject() = default;
  RowObject(ValueTableBase& table, const LineIterator& line)
      : table_(&table), owner_(table.tableInterface()), line_(line) {}

  int32_t id() override { return line_.line() ? line_.line()->id() : -1; }
  uint32_t index() override { return row_is_deleted(line_) ? kEnded : line_.line()->index(); }
  uint32_t columnCount() override { return table_ ? table_->table().getColumnCount() : 0; }

  const Value& getValue(const int32_t& columnID) override {
    return table_ ? table_->baseGetValue(line_, columnID) : empty_cell();
  }
  const Value& getValueAt(uint32_t position) override {
    return table_ ? table_->baseGetValueAt(line_, position) : empty_cell();
  }

  InterfacePtr<IValueTableBaseRO> owner() override { return owner_; }

  bool setValue(const int32_t& columnID, const GenericValue& value) override {
    return table_ && table_->baseSetValue(line_, columnID, value);
  }
  bool setValueAt(uint32_t position, const GenericValue& value) override {
    return table_ && table_->baseSetValueAt(line_, position, value);
  }

  const LineIterator* lineIterator() override { return &line_; }

  uint64_t count() override { return columnCount(); }
  Value get(uint64_t index) override {
    if (row_is_deleted(line_) || index >= columnCount()) return {};
    return getValueAt(static_cast<uint32_t>(index));
  }
  void set(uint64_t index, const GenericValue& value) override {
    if (!row_is_deleted(line_) && index < columnCount()) setValueAt(static_cast<uint32_t>(index), value);
  }

  /// Equal to a row of the same line.
  bool isEqual(IValue* other) override {
    if (other == this) return true;
    const auto row = query<IVTRowIterator>(other);
    if (!row || !table_) return false;
    const LineIterator* line = row->lineIterator();
    return line && line->line() == line_.line() && line->page() == line_.page();
  }

  int32_t hashCode() override { return line_.line() ? line_.line()->id() : 0; }

  // The properties change with the table's named columns.
  IContextDef* getIContextDef() override { return nullptr; }

  bool call(int32_t method, GenericValue* result, Arguments& args) override {
    if (!table_) return false;
    checkPresent();
    return ScriptObject<Self, Entries..., IVTRowIterator, IWritableValueCollection, IEnumValueSource>::call(
        method, result, args);
  }

  /// A new row on `line` of `table`. `rowType` is the row type that the table remembers after its first row, null
  /// until then: type objects live as long as their process's classes, so the row may borrow it.
  static InterfacePtr<IVTRowRO> madeFor(ValueTableBase& table, const LineIterator& line, IType*& rowType) {
    InterfacePtr<Self> row = make<Self>(table, line);
    if (rowType) {
      row->borrowIType(rowType);
    } else {
      rowType = row->getIType();
    }
    return row;
  }

 protected:
  static constexpr uint32_t kEnded = 0xFFFFFFFF;

  /// Throws the deleted-row error once the line has left its table.
  void checkPresent() const {
    if (row_is_deleted(line_)) throw_deleted_row();
  }

  // The script's Get, Set and Owner.
  Value cell(const Converted<Numeric>& index) { return getValueAt(cellIndex(index)); }
  void setCell(const Converted<Numeric>& index, const GenericValue& value) { set(cellIndex(index), value); }
  InterfacePtr<IValueTableBaseRO> ownerValue() { return owner_; }

  ValueTableBase* table_ = nullptr;
  InterfacePtr<IValueTableBaseRO> owner_;
  LineIterator line_;

 private:
  uint32_t cellIndex(const Numeric& number) {
    uint32_t index = 0;
    if (!exact_index(number, columnCount(), index)) throw_bad_index();
    return index;
  }
};

}  // namespace vorn
