#pragma once

#include <cstdint>

#include <vorn/base/com/interface_ptr.h>
#include <vorn/tables/value_table_chain.h>

// The script type ValueTable and the objects it hands out: its column collection, its columns and its rows.
//
//     const InterfacePtr<IValueTableChain> table = create_value_table();
//     table->addColumn(info, -1);
//     table->addRow()->setValueAt(0, Value(u"Чай"));

namespace vorn {

inline constexpr GUID kValueTableTypeId = "acf6192e-81ca-46ef-93a6-5a6968b78663"_guid;
inline constexpr GUID kValueTableColumnCollectionTypeId = "0e2c7b45-ad6d-4ebe-8c9b-358d42ab5002"_guid;
inline constexpr GUID kValueTableColumnTypeId = "e162969e-36e8-44f4-a5fd-fa2bf170a4f5"_guid;
inline constexpr GUID kValueTableRowTypeId = "ac6bbae9-9a0f-4ec9-be2a-d9b1caa4eb36"_guid;
/// The type of the comparison objects that Sort takes.
inline constexpr GUID kCompareValuesTypeId = "ae4e5f60-1ae2-4a69-b2b4-0d9aa8afb02f"_guid;
/// The category of the services that let a user choose a row, and the interface that they answer.
inline constexpr GUID kRowChoiceCategory = "2bd64702-9869-4224-90ae-8177d52b95a6"_guid;

/// The same operations as IVTColumnRO, asked for by callers that write.
struct IVTColumn : IVTColumnRO {
  using Base = IVTColumnRO;
  static constexpr GUID kIid = "775383c9-59d7-496e-84ac-4fe30dfd3a38"_guid;
};

/// The columns of a table as a script sees them.
struct IVTColumnCollection : IUnknown {
  static constexpr GUID kIid = "e0c1bc6e-d411-42d2-9309-7c8ebc51d9dd"_guid;

  /// Null for a collection of no table.
  virtual InterfacePtr<IValueTableBaseRO> owner() = 0;
};

/// The service of the row-choice category, which lets a user choose a row of a table.
struct IRowChoice : IUnknown {
  static constexpr GUID kIid = kRowChoiceCategory;

  /// Assigns the row chosen, or leaves `result` as it is when none was. `initialRow` and `title` may be null.
  virtual void chooseRow(GenericValue& result, IValueTableBaseRO* table, IVTRow* initialRow, const WString* title) = 0;
};

/// Switches a table's change notifications off and on; the calls nest.
struct INotificationLock : IUnknown {
  static constexpr GUID kIid = "06e6e275-a4e4-4beb-b6b3-71de26458465"_guid;

  /// Locks, and hands the caller a holder through which it unlocks again; the caller frees it.
  virtual INotificationLock** lock() = 0;
  virtual void lockNotification(bool lock) = 0;
};

/// Reads a table's cells line by line without row objects. It stands at the first line when it is made.
struct IVTRowCursor : IUnknown {
  static constexpr GUID kIid = "59a84ad3-973d-40a3-bcfa-a106569acaa4"_guid;

  /// False for an unknown column.
  virtual bool getValue(const int32_t& columnID, GenericValue& out) = 0;
  /// Whether the cursor stands at a line afterwards.
  virtual bool next() = 0;
};

/// Makes cursors over a table's top-level lines.
struct IVTRowCursorSource : IUnknown {
  static constexpr GUID kIid = "aa6fc5fd-033b-4687-81b8-a74a8caffebe"_guid;

  /// Null for a table without lines.
  virtual InterfacePtr<IVTRowCursor> rowCursor() = 0;
};

/// An empty table from the current process; null if there is no process or it can't make one.
VORN_API InterfacePtr<IValueTableChain> create_value_table();

}  // namespace vorn
