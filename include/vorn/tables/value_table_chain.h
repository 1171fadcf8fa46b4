#pragma once

#include <cstdint>
#include <span>

#include <vorn/base/com/interface_ptr.h>
#include <vorn/collections/array.h>
#include <vorn/tables/data_source.h>
#include <vorn/tables/line_queries.h>
#include <vorn/tables/rows.h>
#include <vorn/values/type_domain_pattern.h>
#include <vorn/values/value.h>

namespace vorn {

struct IValueTableBaseRO;

/// The class of value tables, and of the enumerator that walks tables, rows and columns.
inline constexpr GUID kValueTableClassId = "f24e186b-ab33-447f-b813-08ab49f126f2"_guid;
inline constexpr GUID kValueTableEnumeratorClassId = "add80403-975e-4627-b0a3-253efd91ebdb"_guid;

/// One column of a table or tree, named by its ID, so that it stays with its column when columns are added, moved
/// or renamed. Once the table no longer has the column, it reads as empty and ignores writes.
struct IVTColumnRO : IUnknown {
  static constexpr GUID kIid = "90d6ba06-6962-4efc-abaf-7f010df91864"_guid;

  virtual int32_t id() = 0;
  /// The column's place in the column order; 0xFFFFFFFF once it has left the table.
  virtual uint32_t index() = 0;
  /// The name in language 0 (English) or 1 (Russian); an empty second name gives the first.
  virtual WString name(int32_t language) = 0;
  virtual TypeDomainPattern type() = 0;
  virtual WString title() = 0;
  virtual uint32_t width() = 0;
  /// False once the column has left the table.
  virtual bool info(VTColumnInfo& info) = 0;
  /// The table that the column belongs to; the same pointer that the table's own rows and columns report.
  virtual InterfacePtr<IValueTableBaseRO> owner() = 0;
  /// Gives both names the same text.
  virtual void setName(const WString& name) = 0;
  virtual void setType(const TypeDomainPattern& type) = 0;
  virtual void setTitle(const WString& title) = 0;
  virtual void setWidth(uint32_t width) = 0;
  virtual void setInfo(const VTColumnInfo& info) = 0;
};

/// How `loadFrom` takes another table's lines.
enum VTLoadTypes : int32_t {
  /// Every line of the source, its cells copied column index by column index as far as both tables have columns.
  kVTLoadValues = 0,
};

/// A table or one level of a tree, as other modules read it without the script language. Rows count the lines of
/// this level only; a row or column index past the end reads Undefined, an empty pointer or −1.
struct IValueTableBaseRO : IUnknown {
  static constexpr GUID kIid = "7920abff-b178-4575-9263-4b9ba79abadf"_guid;

  virtual uint32_t columnCount() = 0;
  virtual InterfacePtr<IVTColumnRO> column(const int32_t& columnID) = 0;
  virtual InterfacePtr<IVTColumnRO> columnAt(uint32_t index) = 0;
  virtual bool columnInfo(const int32_t& columnID, VTColumnInfo& info) = 0;
  virtual bool isColumnWritable(const int32_t& columnID) = 0;
  /// 0xFFFFFFFF for an unknown ID.
  virtual uint32_t columnIndex(const int32_t& columnID) = 0;
  /// The column of either of its names, in any letter case; −1 when none.
  virtual int32_t columnID(std::u16string_view name) = 0;
  virtual int32_t columnID(uint32_t index) = 0;
  /// The name in language 0 or 1, or name 0 when that one is empty; empty for an unknown ID.
  virtual WString columnCode(const int32_t& columnID, int32_t language) = 0;
  virtual uint32_t getRowCount() = 0;
  virtual InterfacePtr<IVTRowRO> row(uint32_t index) = 0;
  virtual const Value& getValue(uint32_t row, const int32_t& columnID) = 0;
  virtual const Value& getValueAt(uint32_t row, uint32_t index) = 0;
  virtual InterfacePtr<IOxBookmark> rowBookmarkAt(uint32_t index) = 0;
  virtual InterfacePtr<IVTRowRO> findValue(const GenericValue& value, std::span<const int32_t> columns,
                                           bool includeChildren) = 0;
  virtual InterfacePtr<IValueArray> findRows(std::span<const VTFindParam> filter, bool includeChildren) = 0;
  virtual Value columnTotal(const int32_t& columnID, bool includeChildren) = 0;
};

/// The same with the lines edited.
struct IValueTableBase : IValueTableBaseRO {
  using Base = IValueTableBaseRO;
  static constexpr GUID kIid = "a1dbeee1-03e5-40d7-9bd6-c8763f7d8cb0"_guid;

  virtual void setRowCount(uint32_t count) = 0;
  virtual InterfacePtr<IVTRowRO> addRow() = 0;
  /// Appends past the end.
  virtual InterfacePtr<IVTRowRO> insertRow(uint32_t index) = 0;
  virtual void deleteRow(uint32_t index) = 0;
  virtual void deleteRows() = 0;
  virtual void moveRow(uint32_t index, int32_t offset) = 0;
  virtual bool setValue(uint32_t row, const int32_t& columnID, const GenericValue& value) = 0;
  virtual bool setValueAt(uint32_t row, uint32_t index, const GenericValue& value) = 0;
  /// Replaces the lines with those of `source`, which may be this table or another level of the same tree.
  virtual void loadFrom(IValueTableBaseRO* source, VTLoadTypes type) = 0;
  virtual void sortTable(std::span<const VTSortParam> keys, bool includeChildren, ICompareValues* compare) = 0;
};

/// The same with the columns edited. Names are not checked here: callers test them first.
struct IValueTableColumns : IValueTableBase {
  using Base = IValueTableBase;
  static constexpr GUID kIid = "e17d31e5-14c3-4a66-83b1-1b943b542a4c"_guid;

  /// Appends columns without names, titles or types, or removes the last ones.
  virtual void setColumnCount(uint32_t count) = 0;
  /// An ID of −1 takes a new one; an ID in use adds nothing and answers an empty pointer.
  virtual InterfacePtr<IVTColumnRO> addColumn(const VTColumnInfo& info, const int32_t& columnID) = 0;
  virtual InterfacePtr<IVTColumnRO> insertColumn(uint32_t index, const VTColumnInfo& info, const int32_t& columnID) = 0;
  /// Deleting the last column deletes every line.
  virtual void deleteColumn(const int32_t& columnID) = 0;
  virtual void deleteAllColumns() = 0;
  virtual void moveColumn(const int32_t& columnID, int32_t offset) = 0;
  /// Changes nothing when a new name is another column's. A new type converts the column's cells.
  virtual void setColumnInfo(const int32_t& columnID, const VTColumnInfo& info) = 0;
};

/// A value table's form of the chain.
struct IValueTableChain : IValueTableColumns {
  using Base = IValueTableColumns;
  static constexpr GUID kIid = "b7c66f56-e802-4b6c-be2e-733e40ac6a3c"_guid;

  /// Folds the lines that agree in the group columns, summing the total columns, and deletes every other column.
  /// Does nothing when a column is in both lists.
  virtual void groupBy(std::span<const int32_t> groupColumns, std::span<const int32_t> totalColumns) = 0;
};

}  // namespace vorn
