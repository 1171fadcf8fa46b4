#pragma once

#include <cstdint>
#include <utility>

#include <halvo/vector.h>
#include <vorn/base/io/list_stream.h>
#include <vorn/tables/value_table_base.h>

namespace vorn {

/// Column descriptions as a stored body holds them, by column ID.
using ColumnRecords = halvo::Vector<std::pair<int32_t, VTColumnInfo>>;

/// The column list of docs/formats/tables.md: the count, then for each column in column order its ID, its first
/// name, its type description, its title and its width.
void write_column_list(ListOutStream& out, IValueTableBaseRO& table);

/// Reads a column list. In `flagged` lists an unused Boolean follows each ID, and only lists `withWidths` hold the
/// widths. Each second name reads as the first.
ColumnRecords read_column_list(ListInStream& in, bool flagged, bool withWidths);

}  // namespace vorn
