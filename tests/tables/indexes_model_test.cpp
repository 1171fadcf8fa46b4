#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/collections/value_collection.h>
#include <vorn/tables/indexes.h>
#include <vorn/tables/rows.h>
#include <vorn/tables/value_table_chain.h>

#include "support/printers.h"
#include "support/process_test.h"
#include "support/script.h"
#include "support/stored_values.h"
#include "tables/script_tables.h"

namespace vorn::test {
namespace {

using Cell = std::optional<int32_t>;

/// A search condition: a column, by the model's own number, and the value sought.
using Condition = std::pair<int32_t, Cell>;

/// A plain model of a value table's indexes, from their rules alone. The table has its columns in order, each known
/// by a number that a deleted column takes with it, and its rows in order with their cells. An index has its key
/// columns in the order given, gone ones included, and the rows in the order they entered it: a row enters last
/// whenever it is added, moved (even by no place) or written in a column that some index names, and every row in row
/// order whenever the index is filled again, as every load of rows does, even one that changes nothing. A column that
/// comes back under its number fills the indexes that still name it again. Its rows of one key are the entered rows
/// that hold that key. A typed column holds numbers only: a cell it lacks, or is given no value for, reads 0.
struct IndexModel {
  struct Row {
    int32_t number = 0;
    std::map<int32_t, int32_t> cells;
  };
  struct Index {
    std::vector<int32_t> key;
    std::vector<int32_t> entered;
  };

  std::vector<std::pair<std::u16string, int32_t>> columns;
  std::vector<Row> rows;
  std::vector<Index> indexes;
  std::set<int32_t> typed;
  int32_t columnsMade = 0;
  int32_t rowsMade = 0;

  int32_t column(std::u16string_view name) const {
    for (const auto& [each, number] : columns) {
      if (each == name) return number;
    }
    return -1;
  }
  /// Empty for a column that is gone.
  std::u16string name(int32_t column) const {
    for (const auto& [each, number] : columns) {
      if (number == column) return each;
    }
    return {};
  }
  void addColumn(std::u16string name, size_t at = SIZE_MAX) {
    columns.emplace(columns.begin() + static_cast<ptrdiff_t>(std::min(at, columns.size())), std::move(name),
                    columnsMade++);
  }
  /// The column goes, and each index that names it loses its first place and is filled again.
  void cutColumn(int32_t column) {
    deleteColumn(column);
    for (Index& index : indexes) {
      const auto place = std::ranges::find(index.key, column);
      if (place == index.key.end()) continue;
      index.key.erase(place);
      fill(index);
    }
  }
  /// The column goes, and its cells with it.
  void deleteColumn(int32_t column) {
    std::erase_if(columns, [&](const auto& each) { return each.second == column; });
    typed.erase(column);
    for (Row& row : rows) row.cells.erase(column);
  }

  Cell cell(const Row& row, int32_t column) const {
    const auto found = row.cells.find(column);
    if (found != row.cells.end()) return found->second;
    return typed.contains(column) ? Cell(0) : Cell();
  }
  static void setCell(Row& row, int32_t column, Cell value) {
    if (value) {
      row.cells[column] = *value;
    } else {
      row.cells.erase(column);
    }
  }

  bool indexed(int32_t column) const {
    return std::ranges::any_of(indexes, [&](const Index& index) { return std::ranges::count(index.key, column) > 0; });
  }
  /// The row leaves every index and enters it again, last.
  void enterLast(int32_t row) {
    for (Index& index : indexes) {
      std::erase(index.entered, row);
      index.entered.push_back(row);
    }
  }
  void fill(Index& index) const {
    index.entered.clear();
    for (const Row& row : rows) index.entered.push_back(row.number);
  }
  void fillAll() {
    for (Index& index : indexes) fill(index);
  }

  void addIndex(const std::vector<std::u16string_view>& names) {
    Index index;
    for (const std::u16string_view each : names) index.key.push_back(column(each));
    fill(index);
    indexes.push_back(std::move(index));
  }
  /// The key column names in the given order, joined by ", ".
  std::u16string shown(const Index& index) const {
    std::u16string text;
    for (size_t i = 0; i < index.key.size(); ++i) text += (i > 0 ? u", " : u"") + name(index.key[i]);
    return text;
  }

  /// The first index whose key has exactly these columns, in any order.
  const Index* indexOver(std::vector<int32_t> sought) const {
    std::ranges::sort(sought);
    for (const Index& index : indexes) {
      std::vector<int32_t> key = index.key;
      std::ranges::sort(key);
      if (key == sought) return &index;
    }
    return nullptr;
  }

  size_t position(int32_t row) const {
    return static_cast<size_t>(std::ranges::find(rows, row, &Row::number) - rows.begin());
  }

  /// The positions of the rows that hold every condition: in the order they entered the index over exactly the
  /// conditions' columns, when there is one, and in row order otherwise, where no conditions find no rows.
  std::vector<size_t> found(const std::vector<Condition>& conditions) const {
    const auto holds = [&](const Row& row) {
      return std::ranges::all_of(conditions,
                                 [&](const Condition& each) { return cell(row, each.first) == each.second; });
    };
    std::vector<int32_t> sought;
    for (const Condition& each : conditions) sought.push_back(each.first);
    std::vector<size_t> positions;
    if (const Index* index = indexOver(sought)) {
      for (const int32_t row : index->entered) {
        if (holds(rows[position(row)])) positions.push_back(position(row));
      }
      return positions;
    }
    if (conditions.empty()) return positions;
    for (size_t at = 0; at < rows.size(); ++at) {
      if (holds(rows[at])) positions.push_back(at);
    }
    return positions;
  }
};

constexpr std::array<std::u16string_view, 3> kKeyNames = {u"A", u"B", u"C"};
const std::vector<std::vector<std::u16string_view>> kKeys = {
    {u"A"}, {u"B", u"A"}, {u"A", u"C", u"A"}, {u"A", u"A", u"B"}, {u"C", u"B"}, {}, {u"B", u"B"}, {u"C"}};

std::string shown(Cell cell) { return cell ? std::to_string(*cell) : "?"; }

Value value_of(Cell cell) { return cell ? Value(*cell) : Value(); }

/// A table with indexes, changed at random through the script's members and its plain model alike, then compared in
/// every cell, index and search. Column N holds each row's number, for sorting; indexes name the other columns.
class IndexesModelTest : public ProcessTest {
 protected:
  void start(uint32_t seed) {
    random_.seed(seed);
    table_ = table_of({u"N", u"A", u"B", u"C"});
    model_ = IndexModel();
    for (const char16_t* name : {u"N", u"A", u"B", u"C"}) model_.addColumn(name);
    for (int i = 0; i < 6; ++i) insertRow();
    for (size_t key = 0; key < 3; ++key) addIndex(kKeys[key]);
  }

  /// One change, chosen at random.
  void change() {
    using Change = void (IndexesModelTest::*)();
    static constexpr std::array<Change, 26> kChanges = {
        &IndexesModelTest::insertRow,    &IndexesModelTest::insertRow,    &IndexesModelTest::setCell,
        &IndexesModelTest::setCell,      &IndexesModelTest::setCell,      &IndexesModelTest::deleteRow,
        &IndexesModelTest::moveRow,      &IndexesModelTest::moveRow,      &IndexesModelTest::moveRow,
        &IndexesModelTest::sortRows,     &IndexesModelTest::fillColumn,   &IndexesModelTest::loadColumn,
        &IndexesModelTest::clearRows,    &IndexesModelTest::copyTable,    &IndexesModelTest::storeAndRead,
        &IndexesModelTest::newColumn,    &IndexesModelTest::addSomeIndex, &IndexesModelTest::deleteIndex,
        &IndexesModelTest::loadRows,     &IndexesModelTest::resizeRows,   &IndexesModelTest::clearIndexes,
        &IndexesModelTest::clearColumns, &IndexesModelTest::moveColumn,   &IndexesModelTest::insertColumn,
        &IndexesModelTest::cutColumns,   &IndexesModelTest::growColumns,
    };
    if (model_.rows.empty()) return insertRow();
    (this->*kChanges[pick(kChanges.size())])();
  }

  /// The table answers as the model does: its cells, its indexes and every search.
  void check() {
    const auto rows = as_interface<IValueCollection>(table_);
    ASSERT_EQ(rows->count(), model_.rows.size());
    for (size_t at = 0; at < model_.rows.size(); ++at) {
      const Value row = rows->get(at);
      for (const auto& [name, column] : model_.columns) {
        if (name.empty()) continue;
        const Cell expected = name == u"N" ? Cell(model_.rows[at].number) : model_.cell(model_.rows[at], column);
        ASSERT_EQ(vorn::test::shown(get_property(row, name)), shown(expected)) << at << " " << utf8(name);
      }
    }
    const auto indexes = as_interface<IValueCollection>(get_property(table_, u"Indexes"));
    ASSERT_EQ(indexes->count(), model_.indexes.size());
    for (size_t at = 0; at < model_.indexes.size(); ++at) {
      ASSERT_EQ(utf8(to_string(indexes->get(at))), utf8(model_.shown(model_.indexes[at]))) << at;
    }
    ASSERT_NO_FATAL_FAILURE(checkSearches());
    // Now and then, since searching each index fills it, where most are filled by the searches of the table alone.
    if (pick(4) == 0) {
      ASSERT_NO_FATAL_FAILURE(checkEachIndex());
    }
  }

  /// Each index, searched by itself over its own key columns, those that are gone included, with a value for each.
  void checkEachIndex() {
    const auto indexes = as_interface<IValueCollection>(get_property(table_, u"Indexes"));
    ASSERT_EQ(indexes->count(), model_.indexes.size());
    for (size_t at = 0; at < model_.indexes.size(); ++at) {
      const IndexModel::Index& expected = model_.indexes[at];
      const auto index = as_interface<IVTIndex>(indexes->get(at));
      const halvo::Vector<int32_t> ids = index->keyColumns();
      ASSERT_EQ(ids.size(), expected.key.size()) << at;
      std::map<int32_t, Cell> sought;
      for (const int32_t column : expected.key) sought.try_emplace(column, someCell());
      std::vector<VTFindParam> conditions;
      for (size_t i = 0; i < ids.size(); ++i) conditions.push_back({ids[i], value_of(sought[expected.key[i]])});
      const auto rows = index->findRows(conditions);
      ASSERT_TRUE(rows);
      std::vector<size_t> positions;
      for (uint64_t i = 0; i < rows->count(); ++i) positions.push_back(as_interface<IVTRowRO>(rows->get(i))->index());
      std::vector<size_t> entered;
      for (const int32_t row : expected.entered) {
        const IndexModel::Row& each = model_.rows[model_.position(row)];
        if (std::ranges::all_of(sought,
                                [&](const auto& cell) { return model_.cell(each, cell.first) == cell.second; })) {
          entered.push_back(model_.position(row));
        }
      }
      ASSERT_EQ(positions, entered) << at;
    }
  }

  void checkSearches() {
    const std::array<Cell, 4> values = {Cell(), Cell(0), Cell(1), Cell(2)};
    ASSERT_EQ(foundRows({}), model_.found({}));
    for (const Cell a : values) {
      const int32_t column = model_.column(u"A");
      const std::vector<size_t> first = model_.found({{column, a}});
      const Value row = call_method(table_, u"Find", {value_of(a), u"A"});
      ASSERT_EQ(is_undefined_value(row) ? "-" : std::to_string(as_interface<IVTRowRO>(row)->index()),
                first.empty() ? "-" : std::to_string(first.front()));
      ASSERT_EQ(foundRows({{u"A", a}}), first);
      // Pairs of values in turn, since the searches cost the most.
      const Cell b = values[pick(values.size())];
      ASSERT_EQ(foundRows({{u"A", a}, {u"B", b}}), model_.found({{column, a}, {model_.column(u"B"), b}}));
      ASSERT_EQ(foundRows({{u"C", a}, {u"B", b}}), model_.found({{model_.column(u"C"), a}, {model_.column(u"B"), b}}));
    }
    // A copy of the rows of one key takes them in the order the search gives.
    const Cell a = values[pick(values.size())];
    const Value copy = call_method(table_, u"Copy", {filter({{u"A", a}}), u"N"});
    std::string expected;
    for (const size_t at : model_.found({{model_.column(u"A"), a}})) {
      expected += (expected.empty() ? "" : ", ") + std::to_string(model_.rows[at].number);
    }
    ASSERT_EQ(vorn::test::shown(copy), expected);
  }

 private:
  size_t pick(size_t count) { return random_() % count; }
  Cell someCell() { return pick(4) == 0 ? Cell() : Cell(static_cast<int32_t>(pick(3))); }
  std::u16string_view someColumn() { return kKeyNames[pick(kKeyNames.size())]; }
  Value rowAt(size_t at) { return as_interface<IValueCollection>(table_)->get(at); }

  static Value filter(const std::vector<std::pair<std::u16string_view, Cell>>& conditions) {
    Value made = construct(u"Structure");
    for (const auto& [name, value] : conditions) call_method(made, u"Insert", {Value(WString(name)), value_of(value)});
    return made;
  }
  std::vector<size_t> foundRows(const std::vector<std::pair<std::u16string_view, Cell>>& conditions) const {
    std::vector<size_t> positions;
    for (const Value& row : items_of(call_method(table_, u"FindRows", {filter(conditions)}))) {
      positions.push_back(as_interface<IVTRowRO>(row)->index());
    }
    return positions;
  }

  void insertRow() {
    const size_t at = pick(model_.rows.size() + 1);
    const int32_t number = model_.rowsMade++;
    set_property(call_method(table_, u"Insert", {static_cast<int32_t>(at)}), u"N", number);
    model_.rows.insert(model_.rows.begin() + static_cast<ptrdiff_t>(at), IndexModel::Row{number, {}});
    model_.enterLast(number);
  }

  void setCell() {
    const size_t at = pick(model_.rows.size());
    const std::u16string_view name = someColumn();
    const Cell value = someCell();
    set_property(rowAt(at), name, value_of(value));
    IndexModel::Row& row = model_.rows[at];
    IndexModel::setCell(row, model_.column(name), value);
    if (model_.indexed(model_.column(name))) model_.enterLast(row.number);
  }

  void deleteRow() {
    const size_t at = pick(model_.rows.size());
    call_method(table_, u"Delete", {static_cast<int32_t>(at)});
    const int32_t number = model_.rows[at].number;
    model_.rows.erase(model_.rows.begin() + static_cast<ptrdiff_t>(at));
    for (IndexModel::Index& index : model_.indexes) std::erase(index.entered, number);
  }

  /// Half the moves go by no place.
  void moveRow() {
    const size_t at = pick(model_.rows.size());
    const size_t to = pick(2) == 0 ? at : pick(model_.rows.size());
    call_method(table_, u"Move", {static_cast<int32_t>(at), static_cast<int32_t>(to) - static_cast<int32_t>(at)});
    const IndexModel::Row row = model_.rows[at];
    model_.rows.erase(model_.rows.begin() + static_cast<ptrdiff_t>(at));
    model_.rows.insert(model_.rows.begin() + static_cast<ptrdiff_t>(to), row);
    model_.enterLast(row.number);
  }

  void sortRows() {
    const bool descending = pick(2) == 0;
    call_method(table_, u"Sort", {descending ? u"N Desc" : u"N"});
    std::ranges::sort(model_.rows, [&](const IndexModel::Row& a, const IndexModel::Row& b) {
      return descending ? a.number > b.number : a.number < b.number;
    });
    model_.fillAll();
  }

  void fillColumn() {
    const std::u16string_view name = someColumn();
    const Cell value = someCell();
    call_method(table_, u"FillValues", {value_of(value), Value(WString(name))});
    for (IndexModel::Row& row : model_.rows) IndexModel::setCell(row, model_.column(name), value);
    model_.fillAll();
  }

  /// Only the indexes on the loaded column are filled again.
  void loadColumn() {
    const std::u16string_view name = someColumn();
    const int32_t column = model_.column(name);
    std::vector<Value> values;
    for (IndexModel::Row& row : model_.rows) {
      const Cell value = someCell();
      values.push_back(value_of(value));
      IndexModel::setCell(row, column, value);
    }
    call_method(table_, u"LoadColumn", {array_of(values), Value(WString(name))});
    for (IndexModel::Index& index : model_.indexes) {
      if (std::ranges::count(index.key, column) > 0) model_.fill(index);
    }
  }

  void clearRows() {
    if (pick(3) != 0) return;
    call_method(table_, u"Clear");
    model_.rows.clear();
    for (IndexModel::Index& index : model_.indexes) index.entered.clear();
  }

  void copyTable() {
    table_ = call_method(table_, u"Copy");
    model_.fillAll();
  }

  void storeAndRead() {
    table_ = stored_and_read(table_);
    model_.fillAll();
  }

  /// A key column goes, and one of the same name comes last: under a new number, or under its own as a typed column.
  /// An index that named the column loses its first place and is filled again; a second place stays, naming a column
  /// that is gone, until a column comes back under its number.
  void newColumn() {
    const std::u16string_view name = someColumn();
    const int32_t gone = model_.column(name);
    const auto columns = as_interface<IValueTableColumns>(table_);
    const int32_t id = columns->columnID(WString(name));
    call_method(get_property(table_, u"Columns"), u"Delete", {Value(WString(name))});
    model_.cutColumn(gone);
    if (pick(2) == 0) {
      call_method(get_property(table_, u"Columns"), u"Add", {Value(WString(name))});
      model_.addColumn(std::u16string(name));
      return;
    }
    // Searched while the column is gone, so that the indexes that name it hold what they read then.
    ASSERT_NO_FATAL_FAILURE(checkEachIndex());
    VTColumnInfo info;
    info.names[0] = info.names[1] = WString(name);
    info.type = TypeDomainPattern{kNumberTypeId};
    ASSERT_TRUE(columns->addColumn(info, id));
    model_.columns.emplace_back(name, gone);
    model_.typed.insert(gone);
    for (IndexModel::Index& index : model_.indexes) {
      if (std::ranges::count(index.key, gone) > 0) model_.fill(index);
    }
  }

  /// The rows of a copy in the other order, or a load of another kind, which loads nothing.
  void loadRows() {
    const auto rows = as_interface<IValueTableBase>(table_);
    if (pick(2) == 0) {
      rows->loadFrom(as_interface<IValueTableBaseRO>(table_).get(), static_cast<VTLoadTypes>(1));
    } else {
      const Value source = call_method(table_, u"Copy");
      call_method(source, u"Sort", {u"N Desc"});
      rows->loadFrom(as_interface<IValueTableBaseRO>(source).get(), kVTLoadValues);
      std::ranges::sort(model_.rows, std::ranges::greater(), &IndexModel::Row::number);
    }
    model_.fillAll();
  }

  /// Rows cut off the end, or new ones without cells.
  void resizeRows() {
    const size_t count = pick(model_.rows.size() + 3);
    as_interface<IValueTableBase>(table_)->setRowCount(static_cast<uint32_t>(count));
    for (size_t at = model_.rows.size(); at < count; ++at) {
      const int32_t number = model_.rowsMade++;
      set_property(rowAt(at), u"N", number);
      model_.rows.push_back(IndexModel::Row{number, {}});
    }
    model_.rows.resize(count);
    model_.fillAll();
  }

  void clearIndexes() {
    if (pick(3) != 0) return;
    call_method(get_property(table_, u"Indexes"), u"Clear");
    model_.indexes.clear();
  }

  /// Every column goes, with every row, and the indexes stay without key columns; then the columns come again.
  void clearColumns() {
    if (pick(3) != 0) return;
    const Value columns = get_property(table_, u"Columns");
    call_method(columns, u"Clear");
    model_.rows.clear();
    while (!model_.columns.empty()) model_.deleteColumn(model_.columns.front().second);
    for (IndexModel::Index& index : model_.indexes) index = IndexModel::Index();
    for (const char16_t* name : {u"N", u"A", u"B", u"C"}) {
      call_method(columns, u"Add", {Value(WString(name))});
      model_.addColumn(name);
    }
  }

  /// A column moves to another place, or to its own; the indexes hold column numbers and stay as they are.
  void moveColumn() {
    const size_t at = pick(model_.columns.size());
    const size_t to = pick(model_.columns.size());
    call_method(get_property(table_, u"Columns"), u"Move",
                {static_cast<int32_t>(at), static_cast<int32_t>(to) - static_cast<int32_t>(at)});
    const auto column = model_.columns[at];
    model_.columns.erase(model_.columns.begin() + static_cast<ptrdiff_t>(at));
    model_.columns.insert(model_.columns.begin() + static_cast<ptrdiff_t>(to), column);
  }

  /// A column that no key names comes in at some place, moving those after it.
  void insertColumn() {
    const size_t at = pick(model_.columns.size() + 1);
    std::u16string name = u"X";
    for (const char digit : std::to_string(model_.columnsMade)) name += static_cast<char16_t>(digit);
    call_method(get_property(table_, u"Columns"), u"Insert", {static_cast<int32_t>(at), Value(WString(name))});
    model_.addColumn(name, at);
  }

  /// The last columns are cut off through the value-table interface, as deleted ones, and those with names come back
  /// at the end under new numbers. The rows' numbers stay.
  void cutColumns() {
    const size_t count = std::min<size_t>(1 + pick(2), model_.columns.size() - 1);
    const auto first = model_.columns.end() - static_cast<ptrdiff_t>(count);
    if (std::any_of(first, model_.columns.end(), [](const auto& column) { return column.first == u"N"; })) return;
    const std::vector<std::pair<std::u16string, int32_t>> gone(first, model_.columns.end());
    as_interface<IValueTableColumns>(table_)->setColumnCount(static_cast<uint32_t>(model_.columns.size() - count));
    for (const auto& column : gone) model_.cutColumn(column.second);
    for (const auto& column : gone) {
      if (column.first.empty()) continue;
      call_method(get_property(table_, u"Columns"), u"Add", {Value(WString(column.first))});
      model_.addColumn(column.first);
    }
  }

  /// Columns without names come at the end through the value-table interface.
  void growColumns() {
    const size_t count = 1 + pick(2);
    as_interface<IValueTableColumns>(table_)->setColumnCount(static_cast<uint32_t>(model_.columns.size() + count));
    for (size_t i = 0; i < count; ++i) model_.addColumn(u"");
  }

  void addSomeIndex() { addIndex(kKeys[pick(kKeys.size())]); }

  void addIndex(const std::vector<std::u16string_view>& names) {
    std::u16string text;
    for (const std::u16string_view name : names) text += (text.empty() ? u"" : u", ") + std::u16string(name);
    call_method(get_property(table_, u"Indexes"), u"Add", {Value(WString(text))});
    model_.addIndex(names);
  }

  void deleteIndex() {
    if (model_.indexes.empty()) return;
    const size_t at = pick(model_.indexes.size());
    call_method(get_property(table_, u"Indexes"), u"Delete", {static_cast<int32_t>(at)});
    model_.indexes.erase(model_.indexes.begin() + static_cast<ptrdiff_t>(at));
  }

  std::mt19937 random_;
  Value table_;
  IndexModel model_;
};

TEST_F(IndexesModelTest, IndexesFollowAPlainModelOfTheirRulesThroughEveryChange) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    start(seed);
    ASSERT_NO_FATAL_FAILURE(check());
    for (int step = 0; step < 200; ++step) {
      SCOPED_TRACE(step);
      change();
      ASSERT_NO_FATAL_FAILURE(check());
    }
  }
}

}  // namespace
}  // namespace vorn::test
