#pragma once

#include <cstdint>

#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>

// Aligned plain text from rows of cell texts. Create the column titles, give them to a formatter once, add the values
// and write; a formatter keeps what it collected, so writing twice prints it twice:
//
//     #include <vorn/scom/instances.h>
//
//     InterfacePtr<ITableColumns> columns = create_instance<ITableColumns>(kTableColumnsClsid);
//     columns->add(u"Name");
//     columns->add(u"Size");
//     InterfacePtr<IColumnsFormatter> table = create_instance<IColumnsFormatter>(kTableFormatterClsid);
//     table->setColumns(columns.get());
//     InterfacePtr<IRowFormatter> rows = query<IRowFormatter>(table);
//     rows->newRow();
//     rows->addValue(u"a");
//     rows->addValue(u"12");
//     rows->write(out);   // "Name | Size", 11 dashes, "   a |   12", 11 dashes
//
// Lengths are counted in UTF-16 units. A formatter is used by one thread at a time; its columns must not change once
// given. A refused call leaves what was collected as it was.

namespace vorn {

class BaseOutputStream;

/// The titles of the columns, in order.
struct ITableColumns : IUnknown {
  static constexpr GUID kIid = "fc0c7086-94da-4376-a5c5-471848f748b8"_guid;

  virtual uint32_t count() = 0;
  /// IllegalArgumentException for an index of count() or more.
  virtual const WString& column(uint32_t index) = 0;
  virtual void add(const WString& title) = 0;
};

/// The same operations, under the name of the party that adds the titles.
struct ITableColumnsBuilder : ITableColumns {
  using Base = ITableColumns;
  static constexpr GUID kIid = "42be63c8-13a3-47b0-8b49-233d598b7c1a"_guid;
};

struct IFormatter : IUnknown {
  static constexpr GUID kIid = "8db00707-f724-4569-aa1a-4367643fef27"_guid;

  /// Prints everything collected. Errors of the stream's writer pass through.
  virtual void write(BaseOutputStream& out) = 0;
};

struct IValueFormatter : IFormatter {
  using Base = IFormatter;
  static constexpr GUID kIid = "6c063805-555e-413b-83de-503a501cbc2f"_guid;

  /// The next cell of the current row or record; IllegalStateException when there is no row or no cell left.
  virtual void addValue(const WString& text) = 0;
};

struct IRowFormatter : IValueFormatter {
  using Base = IValueFormatter;
  static constexpr GUID kIid = "608c4e9a-870d-4902-9921-919f5bba3262"_guid;

  /// Starts a row of a table, or a record of a group.
  virtual void newRow() = 0;
};

struct IColumnsFormatter : IUnknown {
  static constexpr GUID kIid = "64f98591-17ea-4aa4-9a24-58cb5912dede"_guid;

  /// Takes a reference to the columns; IllegalArgumentException for null.
  virtual void setColumns(ITableColumns* columns) = 0;
};

struct ILabelListOptions : IUnknown {
  static constexpr GUID kIid = "d0841b58-1970-4eb3-90e7-9ae1876cea7c"_guid;

  /// Writes the lines of each value on the title's line, one after the other.
  virtual void setJoinLines(bool join) = 0;
};

/// ITableColumns.
inline constexpr GUID kTableColumnsClsid = "2469999d-2e4b-4a82-833b-9ff6a63dd903"_guid;
/// A table: the titles centred, " | " between columns, a line of dashes under the titles and under every row. A cell is
/// right-aligned; one of several lines is left-aligned, and its further lines follow on lines of their own.
/// IRowFormatter and IColumnsFormatter.
inline constexpr GUID kTableFormatterClsid = "6930fcf4-275a-436d-aa82-b3fd0b452ead"_guid;
/// One record as lines of a title, a colon and a value, the colons aligned, and an empty line after them.
/// IValueFormatter, IColumnsFormatter and ILabelListOptions.
inline constexpr GUID kLabelListFormatterClsid = "390fe0a2-defb-4775-b1b2-1a4f7d0d611c"_guid;
/// A label list for each row. IRowFormatter and IColumnsFormatter.
inline constexpr GUID kFormatterGroupClsid = "3a5b4c7b-4a60-461f-b231-6bf20fb46c25"_guid;

}  // namespace vorn
