#include "tables/row_collection.h"

#include <optional>
#include <utility>

#include <vorn/tables/value_table_line.h>
#include <vorn/text/compare.h>
#include <vorn/text/split.h>

#include "tables/table_objects.h"

namespace vorn {
namespace {

/// The index of a row that has none.
constexpr uint32_t kNoPosition = 0xFFFFFFFF;

}  // namespace

uint32_t RowCollection::count() { return engine_.baseGetRowCount(parent_); }

int64_t RowCollection::indexOf(Arguments& args) {
  InterfacePtr<IVTRow> row;
  if (rules_.treeRowsOnly) {
    row = read_argument<Object<IValueTreeRow>>(args, 0);
  } else {
    row = read_argument<Object<IVTRow>>(args, 0);
  }
  if (!holds(*row)) return -1;
  // A row whose line has left the table has no position.
  const uint32_t index = row->index();
  return index == kNoPosition ? -1 : int64_t{index};
}

InterfacePtr<IVTRowRO> RowCollection::add() { return engine_.baseAddRow(parent_); }

InterfacePtr<IVTRowRO> RowCollection::insert(Arguments& args) {
  const Numeric number = read_argument<Converted<Numeric>>(args, 0);
  return engine_.baseInsertRow(parent_, insert_position(number, count()));
}

void RowCollection::erase(Arguments& args) {
  uint32_t position = 0;
  if (!whole_index(rowOrPosition(args), count(), position)) throw_bad_index();
  engine_.baseDeleteRowAt(parent_, position);
}

void RowCollection::clear() { engine_.baseDeleteRows(parent_); }

void RowCollection::move(Arguments& args) {
  const Numeric position = rowOrPosition(args);
  const uint32_t rows = count();
  uint32_t index = 0;
  const auto checkPosition = [&] {
    if (!exact_index(position, rows, index)) throw_bad_index();
  };
  if (!rules_.readsArgumentsFirst) checkPosition();
  const Numeric offset = read_argument<Converted<Numeric>>(args, 1);
  if (rules_.readsArgumentsFirst) checkPosition();
  const Numeric target = rules_.exactOffsets ? position + offset : Numeric(index) + integer_part(offset);
  if (target.sign() < 0 || target.compare(Numeric(rows)) >= 0) throw_bad_offset();
  engine_.baseMoveRow(parent_, index, static_cast<int32_t>(integer_part(offset)));
}

InterfacePtr<IVTRowRO> RowCollection::find(Arguments& args) {
  const ColumnIDs ids = columnList(read_argument<Converted<WString>>(args, 1).value);
  return engine_.baseFindValue(parent_, *args[0], ids, subordinates(args, 2));
}

InterfacePtr<IValueArray> RowCollection::findRows(Arguments& args) {
  const auto filter = read_argument<Object<IStructureValue>>(args, 0);
  const Conditions conditions = filter_conditions(engine_, *filter, 0);
  return engine_.baseFindRows(parent_, conditions, subordinates(args, 1));
}

Value RowCollection::total(Arguments& args) {
  const int32_t id = column_argument(engine_, read_argument<ColumnArgument>(args, 0));
  return engine_.baseColumnTotal(parent_, id, subordinates(args, 1));
}

void RowCollection::sort(Arguments& args) {
  const WString text = read_argument<Converted<WString>>(args, 0);
  halvo::Vector<VTSortParam> keys;
  if (!rules_.readsArgumentsFirst) keys = sortKeys(text);
  const bool deep = subordinates(args, 1);
  const auto compare = read_argument<std::optional<Object<ICompareValues>>>(args, rules_.includesSubordinates ? 2 : 1);
  if (rules_.readsArgumentsFirst) keys = sortKeys(text);
  engine_.baseSortTable(parent_, keys, deep, compare ? compare->get() : nullptr);
}

void RowCollection::loadColumn(Arguments& args) {
  const auto values = read_argument<Object<IValueArray>>(args, 0);
  engine_.loadColumn(parent_, column_argument(engine_, read_argument<ColumnArgument>(args, 1)), values.get());
}

InterfacePtr<IValueArray> RowCollection::unloadColumn(Arguments& args) {
  return engine_.unloadColumn(parent_, column_argument(engine_, read_argument<ColumnArgument>(args, 0)));
}

InterfacePtr<IVTRowRO> RowCollection::get(Arguments& args) {
  const Numeric number = read_argument<Converted<Numeric>>(args, 0);
  uint32_t index = 0;
  if (!exact_index(number, count(), index)) throw_bad_index();
  return engine_.baseRow(parent_, index);
}

ItemOrPosition<IVTRow> RowCollection::rowOrNumber(const Arguments& args) const {
  if (!rules_.treeRowsOnly) return read_argument<ItemOrPosition<IVTRow>>(args, 0);
  auto read = read_argument<ItemOrPosition<IValueTreeRow>>(args, 0);
  return {std::move(read.item), std::move(read.position)};
}

bool RowCollection::holds(IVTRow& row) const {
  if (row.owner().get() != engine_.tableInterface()) return false;
  const auto held = query<IVTRowIterator>(&row);
  const LineIterator* line = held ? held->lineIterator() : nullptr;
  return line && line->line() && line->line()->parent().line() == parent_.line();
}

Numeric RowCollection::rowOrPosition(const Arguments& args) const {
  const ItemOrPosition<IVTRow> row = rowOrNumber(args);
  if (!row.item) return row.position;
  if (!holds(*row.item)) throw_unknown_row(0);
  return Numeric(int64_t{row.item->index()});
}

bool RowCollection::subordinates(const Arguments& args, size_t index) const {
  return rules_.includesSubordinates && read_argument<Converted<bool>>(args, index).value;
}

ColumnIDs RowCollection::columnList(std::u16string_view text) const {
  return rules_.trimsNames ? listed_columns(engine_, text) : named_columns(engine_, string_tokenize(text, u","));
}

halvo::Vector<VTSortParam> RowCollection::sortKeys(std::u16string_view text) const {
  halvo::Vector<VTSortParam> keys;
  // A piece of white space alone is a key without a column, which is refused.
  for (const WString& piece : string_tokenize(text, u",")) {
    const halvo::Vector<WString> words = string_tokenize(rules_.trimsNames ? trim_view(piece) : piece.view(), u" ");
    if (words.empty() || words.size() > 2) parameter_value_mismatch(0);
    const int32_t id = named_column(engine_, words[0]);
    const bool descending = words.size() == 2 && (equal_nocase(words[1], u"Desc") || equal_nocase(words[1], u"Убыв"));
    keys.push_back({id, descending ? 1U : 0U});
  }
  if (keys.empty()) parameter_value_mismatch(0);
  return keys;
}

}  // namespace vorn
