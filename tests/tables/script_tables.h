#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <vorn/script/enumerator.h>
#include <vorn/tables/rows.h>
#include <vorn/values/value.h>

#include "support/script.h"

namespace vorn::test {

/// The cells of a value, or of each row of a table, in order, such as "b 1, a 2"; "?" for Undefined.
inline std::string shown(const Value& value) {
  if (is_undefined_value(value)) return "?";
  if (!as_interface<IEnumValueSource>(value)) return utf8(to_string(value));
  std::string text;
  for (const Value& item : items_of(value)) {
    if (!text.empty()) text += as_interface<IVTRowRO>(value) || !as_interface<IVTRowRO>(item) ? " " : ", ";
    text += shown(item);
  }
  return text;
}

/// A ValueTable with these columns and rows of cells.
inline Value table_of(std::vector<std::u16string_view> columns, std::vector<std::vector<Value>> rows = {}) {
  Value table = construct(u"ValueTable");
  const Value collection = get_property(table, u"Columns");
  for (const auto name : columns) call_method(collection, u"Add", {Value(WString(name))});
  for (const auto& cells : rows) {
    const Value row = call_method(table, u"Add");
    for (size_t i = 0; i < cells.size(); ++i) call_method(row, u"Set", {static_cast<int32_t>(i), cells[i]});
  }
  return table;
}

}  // namespace vorn::test
