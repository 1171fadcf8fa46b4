#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include <halvo/vector.h>
#include <vorn/collections/structure.h>
#include <vorn/script/arguments.h>
#include <vorn/tables/value_table_base.h>

// How the row collections of tables and trees read the arguments that name columns, rows and filters.

namespace vorn {

using ColumnIDs = halvo::Vector<int32_t>;
using Conditions = halvo::Vector<VTFindParam>;

/// Throws a ContextException with the module's text of `key`.
[[noreturn]] void throw_context_text(const char* key);

/// Throws the value mismatch of argument `index` that names a row of another table or level.
[[noreturn]] void throw_unknown_row(size_t index);

/// The ID of the column that argument `index` names by its position, its name or itself; a type or value mismatch of
/// that argument when it names none of the table's, and -1 for a column object of the table without an ID.
int32_t named_column_argument(ValueTableBase& table, const Arguments& args, size_t index);

/// The column that argument `index` names, as `named_column_argument` finds it; a ContextException for -1.
int32_t column_argument(ValueTableBase& table, const Arguments& args, size_t index);

/// The names in a list such as "Name, Qty": split at the commas, the empty pieces dropped, each piece trimmed. A piece
/// of white space alone gives the empty name, which names no column.
halvo::Vector<WString> name_list(std::u16string_view text);

/// The ID of the column named `name`, as it stands; a ContextException when no column has that name.
int32_t named_column(ValueTableBase& table, std::u16string_view name);

/// The IDs of the columns named `names`, in their order, each found as `named_column` finds it.
ColumnIDs named_columns(ValueTableBase& table, std::span<const WString> names);

/// The conditions of a filter whose keys are column names; a key without a string form is a value mismatch of
/// argument `index`.
Conditions filter_conditions(ValueTableBase& table, IStructureValue& filter, size_t index);

/// The Boolean of argument `index`, which has to have one.
bool boolean_argument(const Arguments& args, size_t index);

/// Lets the user choose a row of `table`'s top level, starting at the row or the position in argument 1, under the
/// title in argument 0. The first service of the row-choice category chooses; with none, or one that can't be made,
/// nothing is chosen and the answer is Undefined.
Value choose_row(ValueTableBase& table, const Arguments& args);

}  // namespace vorn
