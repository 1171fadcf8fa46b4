#pragma once

#include <cstdint>
#include <string_view>

#include <halvo/vector.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/collections/value_collection.h>
#include <vorn/script/enumerator.h>
#include <vorn/tables/value_table.h>
#include <vorn/tables/value_table_base.h>

// The script objects through which a table's rows and columns are reached. Each holds its table (counted, through the
// table's chain interface) and names its row by the line or its column by the ID, so it follows the row or column
// through every change and reads as empty once the table no longer has it.

namespace vorn {

/// A row of `table` on `line`. `rowType` is the row type of the current process, which a table remembers after its
/// first row, so that rows need not look it up one by one; null until then.
InterfacePtr<IVTRowRO> make_table_row(ValueTableBase& table, const LineIterator& line, IType*& rowType);

/// A column of `table`.
InterfacePtr<IVTColumnRO> make_table_column(ValueTableBase& table, const int32_t& columnID);

/// The collection of `table`'s columns.
InterfacePtr<IValue> make_column_collection(ValueTableBase& table);

/// The same for a tree, whose objects are of the tree's column types.
InterfacePtr<IVTColumnRO> make_tree_column(ValueTableBase& tree, const int32_t& columnID);
InterfacePtr<IValue> make_tree_column_collection(ValueTableBase& tree);

/// The enumerator of the value-table enumerator class, attached as IVTEnumAttach says.
InterfacePtr<IEnumValue> enumerate_table(IValueTableBaseRO* table, const LineIterator& line, int32_t columnID);

/// Walks `list` by position, element by element, as the collection is at each step.
InterfacePtr<IEnumValue> enumerate_list(IValueCollection* list);

/// Whether an iterator names a line that is still in its table.
inline bool row_is_deleted(const LineIterator& line) { return !line.valid() || !line.line(); }

/// What a row of no table reads, and a level of no tree.
const Value& empty_cell();

/// Throws the error of a row whose line has left its table.
[[noreturn]] void throw_deleted_row();

/// The position among `count` that a Number argument names where a number below 0 names none, as Get, Move and
/// ChooseRow read their positions: the integer part of a number of 0 or more, when that is below `count`. False for one
/// past the end, and for any number below 0, a fraction above -1 included.
bool exact_index(const Numeric& number, uint64_t count, uint32_t& index);

/// The position that a Number argument names by its integer part alone, as Insert and Delete read theirs and a number
/// names a column: the integer part toward zero, when that is 0 or more and below `count`. A fraction above -1 names
/// the first place; false for one past the end, and for -1 and below.
bool whole_index(const Numeric& number, uint64_t count, uint32_t& index);

/// Where Insert puts what it inserts: the position that `whole_index` reads, or the end when the number names none.
inline uint32_t insert_position(const Numeric& number, uint32_t count) {
  uint32_t index = count;
  return whole_index(number, count, index) ? index : count;
}

/// The integer part, toward zero.
Numeric integer_part(const Numeric& number);

}  // namespace vorn
