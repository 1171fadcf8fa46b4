#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include <halvo/vector.h>
#include <vorn/collections/array.h>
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

/// An argument that names a column by its position, its name or itself: a Number, a String or a column object. Which
/// column of a table it names, if any, named_column_argument() says.
struct ColumnArgument {
  const GenericValue* value = nullptr;
  size_t index = 0;
};

/// An object with the interface `I`, such as a row, or a position in its collection as any value with a number view.
/// Only one of the two is set.
template <class I>
struct ItemOrPosition {
  InterfacePtr<I> item;
  Numeric position;
};

/// Which rows to take: those that a filter structure finds, or an array of rows.
struct RowSelection {
  InterfacePtr<IStructureValue> filter;
  InterfacePtr<IValueArray> rows;
};

/// The ID of the column of `table` that `column` names; a value mismatch of that argument when it names none of the
/// table's, and -1 for a column object of the table without an ID.
int32_t named_column_argument(ValueTableBase& table, const ColumnArgument& column);

/// The column that `column` names, as `named_column_argument` finds it; a ContextException for -1.
int32_t column_argument(ValueTableBase& table, const ColumnArgument& column);

/// The names in a list such as "Name, Qty": split at the commas, the empty pieces dropped, each piece trimmed. A piece
/// of white space alone gives the empty name, which names no column.
halvo::Vector<WString> name_list(std::u16string_view text);

/// The ID of the column named `name`, as it stands; a ContextException when no column has that name.
int32_t named_column(ValueTableBase& table, std::u16string_view name);

/// The IDs of the columns named `names`, in their order, each found as `named_column` finds it.
ColumnIDs named_columns(ValueTableBase& table, std::span<const WString> names);

/// The IDs of the columns named in a list such as "Name, Qty", as `name_list` splits it, in their order; empty for an
/// empty text.
ColumnIDs listed_columns(ValueTableBase& table, std::u16string_view text);

/// The conditions of a filter whose keys are column names; a key without a string form is a value mismatch of
/// argument `index`.
Conditions filter_conditions(ValueTableBase& table, IStructureValue& filter, size_t index);

/// Lets the user choose a row of `table`'s top level, starting at the row or the position `initial`, which is argument
/// 1, under `title`. The first service of the row-choice category chooses; with none, or one that can't be made,
/// nothing is chosen and the answer is Undefined.
Value choose_row(ValueTableBase& table, const std::optional<Converted<WString>>& title,
                 const ItemOrPosition<IVTRow>& initial);

/// Refuses an argument that can't name a column.
template <>
struct ArgumentReader<ColumnArgument> {
  static ColumnArgument read(const Arguments& args, size_t index);
};

/// A structure is a filter; anything else has to be an array.
template <>
struct ArgumentReader<RowSelection> {
  static RowSelection read(const Arguments& args, size_t index) {
    if (auto filter = query_structure(args[index]->getIValue())) return {std::move(filter), nullptr};
    return {nullptr, read_argument<Object<IValueArray>>(args, index)};
  }
};

template <class I>
struct ArgumentReader<ItemOrPosition<I>> {
  static ItemOrPosition<I> read(const Arguments& args, size_t index) {
    if (auto item = query<I>(args[index]->getIValue())) return {std::move(item), {}};
    return {nullptr, read_argument<Converted<Numeric>>(args, index)};
  }
};

}  // namespace vorn
