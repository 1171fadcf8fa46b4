#pragma once

#include <cstdint>
#include <span>

#include <halvo/vector.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/collections/array.h>
#include <vorn/tables/line_queries.h>
#include <vorn/tables/rows.h>
#include <vorn/values/value.h>

// The hash indexes of a value table. A table keeps each of its indexes in step with its rows and columns, and its
// searches by exactly the key columns of an index go through that index.
//
//     const auto indexes = query<IVTIndexAccess>(table)->indexManager();
//     const WString names[] = {u"Name"};
//     indexes->add(names);
//     table->findValue(Value(u"Tea"), std::span(&nameID, 1), false);  // one probe of the index

namespace vorn {

inline constexpr GUID kCollectionIndexesTypeId = "3a461c5c-0a17-430a-ae05-90890129a7da"_guid;
inline constexpr GUID kCollectionIndexTypeId = "4523f487-9cd3-4779-89f5-92023e88037b"_guid;

/// One index: the table's lines grouped by the cells of its key columns. Lines with equal key cells stand in one
/// group, in the order in which they entered it. An index is attached while it belongs to a table's collection;
/// a detached one has no key and finds nothing.
struct IVTIndex : IUnknown {
  static constexpr GUID kIid = "4e43e5bd-5541-43e0-84d9-764ab6c6889e"_guid;

  /// The key column IDs in the order given at creation.
  virtual halvo::Vector<int32_t> keyColumns() = 0;
  /// Drops the column from the key and refills the index; false, with nothing changed, when it is no key column.
  virtual bool columnDeleted(const int32_t& columnID) = 0;
  /// Moves one entry of the given order; the key itself stays as it is. Positions out of range change nothing.
  virtual void moveKeyColumn(uint32_t from, uint32_t to) = 0;
  /// Leaves the index without key columns and entries.
  virtual void dropAllColumns() = 0;
  /// Enters a line under its current cells. A line entered twice raises IllegalStateException ("res.second").
  virtual void addLine(const LineIterator& line) = 0;
  /// Takes a line out, wherever it stands, even when its cells changed since it entered.
  virtual void removeLine(const LineIterator& line) = 0;
  /// Forgets every line, keeping the key columns.
  virtual void clearEntries() = 0;
  /// The first line entered under a one-column key equal to `value`, as a row; null when none.
  virtual InterfacePtr<IVTRowRO> findRow(const GenericValue& value) = 0;
  /// The rows whose cells equal the conditions' values, in the order they entered the index; an empty array when
  /// none, null when the index is detached.
  virtual InterfacePtr<IValueArray> findRows(std::span<const VTFindParam> conditions) = 0;
  /// Forgets every line and enters each of the table's rows again, in row order.
  virtual void rebuild() = 0;
  /// Whether the index is attached and its key columns, sorted, are exactly `sortedColumns`.
  virtual bool matches(std::span<const int32_t> sortedColumns) = 0;
};

/// A table's list of indexes.
struct IVTIndexManager : IUnknown {
  static constexpr GUID kIid = "b64457a8-2962-497e-8691-f212ffe5acfe"_guid;

  /// A new index over the columns of these names, filled from every row and appended. A name that no column has
  /// raises ContextException and adds nothing.
  virtual InterfacePtr<IVTIndex> add(std::span<const WString> names) = 0;
  /// Ignores a position past the end.
  virtual void remove(uint32_t position) = 0;
  /// Drops every index and detaches those handed out before.
  virtual void clear() = 0;
  /// The first index whose key columns are exactly these, in any order; null when none.
  virtual InterfacePtr<IVTIndex> findIndex(std::span<const int32_t> columnIDs) = 0;
  /// Whether any index has the column in its key.
  virtual bool isColumnIndexed(const int32_t& columnID) = 0;
};

/// What an index asks of the collection that it belongs to.
struct IVTIndexOwner : IUnknown {
  static constexpr GUID kIid = "33c6f00e-24c7-4078-9c06-3005c6d871ac"_guid;

  /// Whether the collection still has the index's table.
  virtual bool attached() = 0;
  /// The column's name in language 0 or 1; empty when detached.
  virtual WString columnName(const int32_t& columnID, int32_t language) = 0;
  /// A row object of the table on `line`; null when detached.
  virtual InterfacePtr<IVTRowRO> makeRow(const LineIterator& line) = 0;
  /// Enters every row of the table into `index`, in row order.
  virtual void fill(IVTIndex* index) = 0;
  /// Lowers the collection's count of the column's uses, when the index is in its list.
  virtual void columnReleased(IVTIndex* index, const int32_t& columnID) = 0;
};

/// Reaches a value table's indexes.
struct IVTIndexAccess : IUnknown {
  static constexpr GUID kIid = "c76fe2cf-9088-4073-926c-bb8674264b2c"_guid;

  virtual InterfacePtr<IVTIndexManager> indexManager() = 0;
};

}  // namespace vorn
