#pragma once

#include <vorn/base/com/interface_ptr.h>
#include <vorn/tables/value_table_base.h>
#include <vorn/tables/value_tree.h>

// The script objects through which a tree's levels and rows are reached. Each holds the tree (counted, through its
// chain interface); a row names its line, a level its parent row.

namespace vorn {

/// A row of `tree` on `line`. `rowType` is as for make_table_row.
InterfacePtr<IVTRowRO> make_tree_row(ValueTableBase& tree, const LineIterator& line, IType*& rowType);

/// The level of `tree` under `parent`, or its top level for null.
InterfacePtr<IValueTreeRowCollection> make_tree_level(ValueTableBase& tree, IValueTreeRow* parent);

}  // namespace vorn
