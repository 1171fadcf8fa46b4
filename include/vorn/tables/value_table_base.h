#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <halvo/vector.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/tables/value_table_chain.h>
#include <vorn/tables/value_table_ds.h>
#include <vorn/text/compare.h>

namespace vorn {

/// A table or tree with named columns: for every column ID a description (a name in each script language, a title,
/// a width and a type), found by either name in any letter case, and the members behind the value-table chain.
///
/// Names are not checked when a column is added or described: callers ask `checkNewCode` first. A name that another
/// column already has when a column is added stays with the first column in the name index.
///
/// A concrete class answers the chain through `ValueTableChainOf`, names its column objects in `createColumn` and
/// reports its chain interface in `tableInterface`.
class VORN_API ValueTableBase : public ValueTableDS {
 public:
  /// A column's description under its ID, shared by the column maps and the name index.
  struct Column final : Refcountable<Column> {
    Column(const int32_t& id, const VTColumnInfo& info) : id(id), info(info) {}

    int32_t id;
    VTColumnInfo info;
  };

  /// What `columnIDByValue` found.
  enum ColumnIDByValueError : int32_t { kColumnFound = 0, kNotAColumn = 1, kNoSuchColumn = 2 };

  ValueTableBase();
  /// A copy of the lines and of every column's description.
  ValueTableBase(const ValueTableBase& source);
  ValueTableBase& operator=(const ValueTableBase&) = delete;
  ~ValueTableBase() override;

  bool tableColumnInfo(const int32_t& columnID, VTColumnInfo& info) override;
  /// The column object of an ID.
  virtual InterfacePtr<IVTColumnRO> createColumn(const int32_t& columnID) = 0;
  /// The owner's chain interface, uncounted; it tells this table's rows and columns from others'.
  virtual IValueTableBaseRO* tableInterface() = 0;

  /// Whether a column may take `name`: the empty name, or a valid script name that no other column has.
  bool checkNewCode(const int32_t& columnID, std::u16string_view name) const;
  /// −1 when no column has the name.
  int32_t columnIDByCode(std::u16string_view name) const;
  /// Null for an unknown ID.
  Column* columnByID(const int32_t& columnID) const;
  /// The columns with a name, in ascending ID order.
  uint32_t namedColumnsCount() const noexcept;
  /// −1 when `n` is not below the count.
  int32_t namedColumnID(int32_t n) const;
  /// The name in a language (0 or 1), or the other one when it is empty; null when there is none or `n` is out of
  /// range.
  const char16_t* namedColumnCode(int32_t n, int32_t language) const;
  /// The place among the named columns of the column that has the name; −1 when none.
  int32_t namedColumnPos(std::u16string_view name) const;
  /// The column that a script names by a Number (its index, the fraction dropped), a String (its name) or a column
  /// object of this table. `columnID` is −1 unless the column was found.
  ColumnIDByValueError columnIDByValue(const GenericValue* value, int32_t& columnID);

  /// Takes the descriptions of the columns whose engine record was just read, replacing any others, and gives the
  /// engine's columns their types. A description of a column that the engine lacks, an engine column without one, or
  /// an ID described twice raises ListStreamException, after which the table keeps only the columns that have both.
  void adoptColumnRecords(std::span<const std::pair<int32_t, VTColumnInfo>> records);

  /// A new value table of the current process; empty when it can't make one.
  static InterfacePtr<IValueTableChain> createValueTable();
  /// A new table enumerator of the current process, not yet attached; empty when it can't make one.
  static InterfacePtr<IVTEnumAttach> createTableEnumerator();

  /// Inserts the column at `index` or, past the end, appends it, and tells subscribers. An empty pointer, with
  /// nothing changed, when the ID is another column's; when memory runs out, nothing changes either.
  InterfacePtr<IVTColumnRO> insertTableColumn(uint32_t index, const VTColumnInfo& info, const int32_t& columnID);

  // The chain's members. Rows are the top-level lines.
  uint32_t IValueTableBaseRO_columnCount() const noexcept { return table().getColumnCount(); }
  InterfacePtr<IVTColumnRO> IValueTableBaseRO_column(const int32_t& columnID) { return createColumn(columnID); }
  InterfacePtr<IVTColumnRO> IValueTableBaseRO_columnAt(uint32_t index);
  bool IValueTableBaseRO_columnInfo(const int32_t& columnID, VTColumnInfo& info) {
    return tableColumnInfo(columnID, info);
  }
  bool IValueTableBaseRO_isColumnWritable(const int32_t&) const noexcept { return true; }
  uint32_t IValueTableBaseRO_columnIndex(const int32_t& columnID) const { return table().columnIndex(columnID); }
  int32_t IValueTableBaseRO_columnID(std::u16string_view name) const { return columnIDByCode(name); }
  int32_t IValueTableBaseRO_columnID(uint32_t index) const { return table().columnID(index); }
  WString IValueTableBaseRO_columnCode(const int32_t& columnID, int32_t language) const;
  uint32_t IValueTableBaseRO_getRowCount() { return baseGetRowCount({}); }
  InterfacePtr<IVTRowRO> IValueTableBaseRO_row(uint32_t index) { return baseRow({}, index); }
  const Value& IValueTableBaseRO_getValue(uint32_t row, const int32_t& columnID) {
    return baseGetValue({}, row, columnID);
  }
  const Value& IValueTableBaseRO_getValueAt(uint32_t row, uint32_t index) { return baseGetValueAt({}, row, index); }
  InterfacePtr<IOxBookmark> IValueTableBaseRO_rowBookmarkAt(uint32_t index) { return baseRowBookmarkAt({}, index); }
  InterfacePtr<IVTRowRO> IValueTableBaseRO_findValue(const GenericValue& value, std::span<const int32_t> columns,
                                                     bool includeChildren) {
    return baseFindValue({}, value, columns, includeChildren);
  }
  InterfacePtr<IValueArray> IValueTableBaseRO_findRows(std::span<const VTFindParam> filter, bool includeChildren) {
    return baseFindRows({}, filter, includeChildren);
  }
  Value IValueTableBaseRO_columnTotal(const int32_t& columnID, bool includeChildren) {
    return baseColumnTotal({}, columnID, includeChildren);
  }

  void IValueTableBase_setRowCount(uint32_t count) { baseSetRowCount({}, count); }
  InterfacePtr<IVTRowRO> IValueTableBase_addRow() { return baseAddRow({}); }
  InterfacePtr<IVTRowRO> IValueTableBase_insertRow(uint32_t index) { return baseInsertRow({}, index); }
  void IValueTableBase_deleteRow(uint32_t index) { baseDeleteRowAt({}, index); }
  void IValueTableBase_deleteRows() { baseDeleteRows({}); }
  void IValueTableBase_moveRow(uint32_t index, int32_t offset) { baseMoveRow({}, index, offset); }
  /// False for a row past the end.
  bool IValueTableBase_setValue(uint32_t row, const int32_t& columnID, const GenericValue& value);
  bool IValueTableBase_setValueAt(uint32_t row, uint32_t index, const GenericValue& value);
  void IValueTableBase_loadFrom(IValueTableBaseRO* source, VTLoadTypes type) { baseLoadFrom({}, source, type); }
  void IValueTableBase_sortTable(std::span<const VTSortParam> keys, bool includeChildren, ICompareValues* compare) {
    baseSortTable({}, keys, includeChildren, compare);
  }

  void IValueTableColumns_setColumnCount(uint32_t count);
  InterfacePtr<IVTColumnRO> IValueTableColumns_addColumn(const VTColumnInfo& info, const int32_t& columnID) {
    return insertTableColumn(table().getColumnCount(), info, columnID);
  }
  InterfacePtr<IVTColumnRO> IValueTableColumns_insertColumn(uint32_t index, const VTColumnInfo& info,
                                                            const int32_t& columnID) {
    return insertTableColumn(index, info, columnID);
  }
  void IValueTableColumns_deleteColumn(const int32_t& columnID);
  void IValueTableColumns_deleteAllColumns();
  void IValueTableColumns_moveColumn(const int32_t& columnID, int32_t offset);
  void IValueTableColumns_setColumnInfo(const int32_t& columnID, const VTColumnInfo& info);

 private:
  using ColumnPtr = SharedPtr<Column>;
  using ColumnTable = std::unordered_map<int32_t, ColumnPtr, std::hash<int32_t>, std::equal_to<>,
                                         halvo::Allocator<std::pair<const int32_t, ColumnPtr>>>;
  /// Every name of a column, in either letter case; defined with the class's members.
  struct NameIndex;
  struct NameIndexDeleter {
    void operator()(NameIndex* index) const noexcept;
  };

  /// The columns with a name, in ascending ID order; defined with the class's members.
  class NamedColumns;
  struct NamedColumnsDeleter {
    void operator()(NamedColumns* columns) const noexcept;
  };

  static bool named(const VTColumnInfo& info) noexcept { return !info.names[0].empty() || !info.names[1].empty(); }
  /// The column of a name in the index; null when none.
  Column* holderOf(std::u16string_view name) const;
  /// Enters a non-empty name unless another column has it.
  void enterName(const WString& name, Column& column);
  /// Enters both names of a description for `column`.
  void enterNames(const WString (&names)[2], Column& column);
  /// Takes a name out of the index if it is this column's there.
  void dropName(const WString& name, const Column& column) noexcept;
  /// Takes both of the column's names out of the index where they are its own.
  void dropNames(const Column& column) noexcept;
  /// Takes a column out of the table and the name index, and returns it; null for an unknown ID.
  ColumnPtr forget(const int32_t& columnID) noexcept;
  /// The ID itself when no column has it, a new one for −1, and −1 when it is another column's.
  int32_t freeColumnID(int32_t columnID);
  /// Inserts the engine's column of a free ID with its record, telling no one. Raises what the engine raises, and then
  /// changes nothing.
  void enterColumn(uint32_t index, const VTColumnInfo& info, int32_t columnID);

  /// Every column by ID, in no order; `named_` keeps the named ones in ID order.
  ColumnTable columns_;
  std::unique_ptr<NamedColumns, NamedColumnsDeleter> named_;
  /// Made with the first name.
  std::unique_ptr<NameIndex, NameIndexDeleter> names_;
};

/// The chain's slots for `Self`, a class derived from ValueTableBase, each passed on to its member. `Chain` is the
/// last interface of the chain that `Self` answers; `Self` implements what that one adds, and may replace any slot.
///
///     class ValueTable final : public Implements<ValueTable, ValueTableChainOf<ValueTable, IValueTableChain>, ...>,
///                              public ValueTableBase {
///       void groupBy(std::span<const int32_t> groupColumns, std::span<const int32_t> totalColumns) override;
///       IValueTableBaseRO* tableInterface() override { return this; }
///     };
template <class Self, class Chain>
class ValueTableChainOf : public Chain {
 public:
  using Interfaces = InterfaceList<Chain>;

  uint32_t columnCount() override { return self().IValueTableBaseRO_columnCount(); }
  InterfacePtr<IVTColumnRO> column(const int32_t& columnID) override {
    return self().IValueTableBaseRO_column(columnID);
  }
  InterfacePtr<IVTColumnRO> columnAt(uint32_t index) override { return self().IValueTableBaseRO_columnAt(index); }
  bool columnInfo(const int32_t& columnID, VTColumnInfo& info) override {
    return self().IValueTableBaseRO_columnInfo(columnID, info);
  }
  bool isColumnWritable(const int32_t& columnID) override {
    return self().IValueTableBaseRO_isColumnWritable(columnID);
  }
  uint32_t columnIndex(const int32_t& columnID) override { return self().IValueTableBaseRO_columnIndex(columnID); }
  int32_t columnID(std::u16string_view name) override { return self().IValueTableBaseRO_columnID(name); }
  int32_t columnID(uint32_t index) override { return self().IValueTableBaseRO_columnID(index); }
  WString columnCode(const int32_t& columnID, int32_t language) override {
    return self().IValueTableBaseRO_columnCode(columnID, language);
  }
  uint32_t getRowCount() override { return self().IValueTableBaseRO_getRowCount(); }
  InterfacePtr<IVTRowRO> row(uint32_t index) override { return self().IValueTableBaseRO_row(index); }
  const Value& getValue(uint32_t row, const int32_t& columnID) override {
    return self().IValueTableBaseRO_getValue(row, columnID);
  }
  const Value& getValueAt(uint32_t row, uint32_t index) override {
    return self().IValueTableBaseRO_getValueAt(row, index);
  }
  InterfacePtr<IOxBookmark> rowBookmarkAt(uint32_t index) override {
    return self().IValueTableBaseRO_rowBookmarkAt(index);
  }
  InterfacePtr<IVTRowRO> findValue(const GenericValue& value, std::span<const int32_t> columns,
                                   bool includeChildren) override {
    return self().IValueTableBaseRO_findValue(value, columns, includeChildren);
  }
  InterfacePtr<IValueArray> findRows(std::span<const VTFindParam> filter, bool includeChildren) override {
    return self().IValueTableBaseRO_findRows(filter, includeChildren);
  }
  Value columnTotal(const int32_t& columnID, bool includeChildren) override {
    return self().IValueTableBaseRO_columnTotal(columnID, includeChildren);
  }

  void setRowCount(uint32_t count) override { self().IValueTableBase_setRowCount(count); }
  InterfacePtr<IVTRowRO> addRow() override { return self().IValueTableBase_addRow(); }
  InterfacePtr<IVTRowRO> insertRow(uint32_t index) override { return self().IValueTableBase_insertRow(index); }
  void deleteRow(uint32_t index) override { self().IValueTableBase_deleteRow(index); }
  void deleteRows() override { self().IValueTableBase_deleteRows(); }
  void moveRow(uint32_t index, int32_t offset) override { self().IValueTableBase_moveRow(index, offset); }
  bool setValue(uint32_t row, const int32_t& columnID, const GenericValue& value) override {
    return self().IValueTableBase_setValue(row, columnID, value);
  }
  bool setValueAt(uint32_t row, uint32_t index, const GenericValue& value) override {
    return self().IValueTableBase_setValueAt(row, index, value);
  }
  void loadFrom(IValueTableBaseRO* source, VTLoadTypes type) override { self().IValueTableBase_loadFrom(source, type); }
  void sortTable(std::span<const VTSortParam> keys, bool includeChildren, ICompareValues* compare) override {
    self().IValueTableBase_sortTable(keys, includeChildren, compare);
  }

  void setColumnCount(uint32_t count) override { self().IValueTableColumns_setColumnCount(count); }
  InterfacePtr<IVTColumnRO> addColumn(const VTColumnInfo& info, const int32_t& columnID) override {
    return self().IValueTableColumns_addColumn(info, columnID);
  }
  InterfacePtr<IVTColumnRO> insertColumn(uint32_t index, const VTColumnInfo& info, const int32_t& columnID) override {
    return self().IValueTableColumns_insertColumn(index, info, columnID);
  }
  void deleteColumn(const int32_t& columnID) override { self().IValueTableColumns_deleteColumn(columnID); }
  void deleteAllColumns() override { self().IValueTableColumns_deleteAllColumns(); }
  void moveColumn(const int32_t& columnID, int32_t offset) override {
    self().IValueTableColumns_moveColumn(columnID, offset);
  }
  void setColumnInfo(const int32_t& columnID, const VTColumnInfo& info) override {
    self().IValueTableColumns_setColumnInfo(columnID, info);
  }

 private:
  Self& self() noexcept { return static_cast<Self&>(*this); }
};

}  // namespace vorn
