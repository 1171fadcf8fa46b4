#pragma once

#include <cstdint>
#include <map>

#include <halvo/vector.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/tables/value_table_chain.h>

// The script type ValueTree: a value table whose rows may each have rows of their own. Its rows are reached level by
// level through row collections, which hand out tree rows.
//
//     const InterfacePtr<IValueTreeChain> tree = create_value_tree();
//     tree->addColumn(info, -1);
//     const auto top = query<IValueTreeRow>(tree->addRow());
//     top->children()->addRow()->setValueAt(0, Value(10));

namespace vorn {

inline constexpr GUID kValueTreeTypeId = "e603c0f2-92fb-4d47-8f38-a44a381cf235"_guid;
inline constexpr GUID kValueTreeClassId = "41cca7e8-9581-485c-b954-134a6d740f7e"_guid;
inline constexpr GUID kValueTreeRowCollectionTypeId = "f3778173-89f2-41c0-82e9-3066d5cede35"_guid;
inline constexpr GUID kValueTreeRowTypeId = "3caee34f-7427-4838-af4b-e42add83dccd"_guid;
inline constexpr GUID kValueTreeColumnCollectionTypeId = "1d2194c8-d6ab-40af-b67d-01b0d7c07082"_guid;
inline constexpr GUID kValueTreeColumnTypeId = "7f5d723a-cf83-4f14-8b27-68053e097304"_guid;
/// The class that tells which properties of the tree's types hold child rows.
inline constexpr GUID kValueTreeChildRowsProviderClassId = "a0c43720-cd13-4e7c-afdc-7a27b2b85af1"_guid;
/// The category of such classes, and the interface that they answer.
inline constexpr GUID kChildRowsPropertyCategory = "aa241c4b-324a-456b-881c-e72e1fbe5fb9"_guid;

/// A value tree's form of the chain. Its rows are the top-level rows.
struct IValueTreeChain : IValueTableColumns {
  using Base = IValueTableColumns;
  static constexpr GUID kIid = "108b9848-b862-4dc3-a906-e2ce6326870f"_guid;
};

struct IValueTreeRowCollection;

/// A row of a tree. Its `copyValues` takes the other row's cells and, from a tree row, appends a copy of each of its
/// child rows, whole subtrees, as they were before the copy began. An unbound row answers null, false and 0.
struct IValueTreeRow : IVTRow {
  using Base = IVTRow;
  static constexpr GUID kIid = "93e2a4ce-5e45-4a25-9601-3dc3103af140"_guid;

  /// Null for a top-level row, and once the parent's line has left the tree.
  virtual InterfacePtr<IValueTreeRow> parent() = 0;
  /// The level that holds the row: its parent's children, or the tree itself for a top-level row.
  virtual InterfacePtr<IValueTableBaseRO> siblings() = 0;
  virtual bool hasChildren() = 0;
  /// A new collection of the row's children at each call.
  virtual InterfacePtr<IValueTreeRowCollection> children() = 0;
  /// 0 for a top-level row.
  virtual uint32_t level() = 0;
};

/// One level of a tree: the top level or the children of one row. Rows are this level's; the column operations are
/// the tree's. Once the parent row's line has left the tree, the level is empty and ignores changes.
struct IValueTreeRowCollection : IValueTableBase {
  using Base = IValueTableBase;
  static constexpr GUID kIid = "2b3c14fe-f864-414a-b27f-252d72cced32"_guid;

  /// Null at the top level.
  virtual InterfacePtr<IValueTreeRow> parent() = 0;
};

/// Property numbers of script types that hold child rows, by type ID.
using ChildRowsProperties = std::map<GUID, halvo::Vector<int32_t>, std::less<>,
                                     halvo::Allocator<std::pair<const GUID, halvo::Vector<int32_t>>>>;

/// Tells which properties of some script types give child rows; the classes of kChildRowsPropertyCategory answer it.
struct IChildRowsPropertyProvider : IUnknown {
  static constexpr GUID kIid = kChildRowsPropertyCategory;

  /// Adds the entries of its types; an entry already in the map stays as it is.
  virtual void getChildRowsProperties(ChildRowsProperties& properties) = 0;
};

/// An empty tree from the current process; null if there is no process or it can't make one.
VORN_API InterfacePtr<IValueTreeChain> create_value_tree();

}  // namespace vorn
