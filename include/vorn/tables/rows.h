#pragma once

#include <cstdint>

#include <vorn/base/com/interface_ptr.h>
#include <vorn/tables/data_source_sinks.h>
#include <vorn/values/value.h>

namespace vorn {

class LineIterator;
struct IValueTableBaseRO;

/// A row of a table or tree as callers read it. A row holds its line and its table; once the line was deleted it
/// reads the empty value.
struct IVTRowRO : IUnknown {
  static constexpr GUID kIid = "f72ab106-96db-4ce0-80b0-50d6de1beea3"_guid;

  virtual int32_t id() = 0;
  /// 0xFFFFFFFF once the line has left its table.
  virtual uint32_t index() = 0;
  virtual uint32_t columnCount() = 0;
  virtual const Value& getValue(const int32_t& columnID) = 0;
  virtual const Value& getValueAt(uint32_t position) = 0;
  virtual InterfacePtr<IOxBookmark> bookmark() = 0;
  /// The interface of the table that the row belongs to.
  virtual InterfacePtr<IValueTableBaseRO> owner() = 0;
  virtual bool setValue(const int32_t& columnID, const GenericValue& value) = 0;
  virtual bool setValueAt(uint32_t position, const GenericValue& value) = 0;
  /// Takes the cells of `other` position by position, as far as both rows have columns.
  virtual void copyValues(IVTRowRO* other) = 0;
};

/// The same operations, asked for by callers that write.
struct IVTRow : IVTRowRO {
  using Base = IVTRowRO;
  static constexpr GUID kIid = "68f3330b-9cdb-4dfd-8702-ff38f90c10ee"_guid;
};

/// The line under a row.
struct IVTRowIterator : IUnknown {
  static constexpr GUID kIid = "ed4e70c8-3da0-42ce-a591-dae4519a6d8d"_guid;

  virtual const LineIterator* lineIterator() = 0;
};

/// Points a table enumerator at what it walks: the rows of `table` (below `line`, for a tree row), or the values of
/// the row at `line`, or with a column ID other than −1 the values of that column.
struct IVTEnumAttach : IUnknown {
  static constexpr GUID kIid = "23b3f157-7e32-4870-85e4-23979f23a0d8"_guid;

  /// Holds a reference to `table`.
  virtual void attach(IValueTableBaseRO* table, const LineIterator& line, const int32_t& columnID) = 0;
};

/// The line that a bookmark stands for; an empty iterator once its data source let it go.
struct IOxBookmarkLine : IUnknown {
  static constexpr GUID kIid = "e7d39249-f7d2-4035-bd14-7aac1f68a552"_guid;

  virtual const LineIterator* lineIterator() = 0;
};

/// The row object of a bookmark's line; empty once the line was deleted.
struct IOxBookmarkRow : IUnknown {
  static constexpr GUID kIid = "a4088393-d07f-44f5-9b10-a9ceabe0adde"_guid;

  virtual InterfacePtr<IVTRowRO> row() = 0;
};

}  // namespace vorn
