/*
 * Times value tables against Qt containers, ICU sorting, SQLite grouping and a Boost hash index,
 * and then against themselves. The first part fills both sides from the same Rows formulas, so
 * that they hold equal data, and checks results where a wrong answer could look fast. The second
 * part drives tables through script calls by name and compares one template at two sizes, or with
 * crowded and random keys. Preparation stands before the loop or between PauseTiming and
 * ResumeTiming; what is released inside a timed pass counts as work.
 */
#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <deque>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/unordered_map.hpp>
#include <sqlite3.h>
#include <unicode/ucol.h>

#include <vorn/base/com/implements.h>
#include <vorn/base/io/persistence.h>
#include <vorn/collections/value_collection.h>
#include <vorn/errors/exception_object.h>
#include <vorn/script/context.h>
#include <vorn/script/enumerator.h>
#include <vorn/streams/memory_file.h>
#include <vorn/tables/indexes.h>
#include <vorn/tables/value_table.h>
#include <vorn/tables/value_table_base.h>
#include <vorn/text/printf.h>

#include "comparison.h"
#include "crowded_keys.h"
#include "support/list_storage.h"
#include "support/script.h"
#include "support/test_process.h"

namespace vorn::bench {
namespace {

constexpr uint32_t kRowCount = 1'000'000;
constexpr uint32_t kCellCount = 4;
constexpr uint32_t kInsertCount = 200'000;
constexpr uint32_t kInsertAt = 1000;
// Both grouping benchmarks throw unless they end with exactly this many groups, so Rows must
// produce every one of its distinct texts.
constexpr uint32_t kGroupCount = 1000;

/// "C0", "C1" and so on.
std::vector<std::u16string> names_of_columns(uint32_t count) {
  std::vector<std::u16string> texts;
  for (uint32_t i = 0; i < count; ++i) {
    WString name;
    string_printf(name, u"C%u", i);
    // The view points into name, which dies with this turn of the loop; the stored string is a
    // copy of its own.
    texts.emplace_back(name.view());
  }
  return texts;
}

/// "Item 0", "Item 1" and so on, as `count` distinct texts.
std::vector<std::u16string> names(uint32_t count) {
  std::vector<std::u16string> texts;
  texts.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    WString name;
    string_printf(name, u"Item %u", i);
    texts.emplace_back(name.view());
  }
  return texts;
}

/// The rows of the work, the same for both sides: a text, an integer, a fraction and a flag.
struct Rows {
  explicit Rows(uint32_t distinct) : texts(names(distinct)) {}

  // The multiplier scatters neighbouring rows over the texts: with 1000 texts, rows 0, 1 and 2
  // take the texts 0, 919 and 838. It shares no factor with 1000, so the first thousand rows
  // already use every text once, which the check on the number of groups relies on. For high rows
  // the product passes 32 bits and wraps, which is well defined for unsigned numbers and equal on
  // both sides.
  const std::u16string& text(uint32_t row) const { return texts[(row * 7919U) % texts.size()]; }
  // Gives 0 to 1000002 in scattered order: row 10 gives 1047290 % 1000003 = 47287. The product is
  // unsigned, so it wraps for higher rows without harm to the range.
  static int32_t integer(uint32_t row) { return static_cast<int32_t>((row * 104729U) % 1'000'003U); }
  // Gives eighths from 0 to 122, starting again every 977 rows. A double holds eighths exactly, so
  // no rounding enters the data.
  static double fraction(uint32_t row) { return static_cast<double>(row % 977U) / 8.0; }
  static bool flag(uint32_t row) { return row % 3U == 0; }

  std::vector<std::u16string> texts;
};

// The cells stand in the same order as in peer_row(): text, integer, fraction, flag. Benchmarks on
// both sides read a cell by its position, so the two functions must change together.
std::vector<Value> our_row(const Rows& rows, uint32_t row) {
  return {Value(WString(rows.text(row))), Value(Rows::integer(row)), Value(Numeric(Rows::fraction(row))),
          Value(Rows::flag(row))};
}

QVariantList peer_row(const Rows& rows, uint32_t row) {
  return {QVariant(QStringView(rows.text(row)).toString()), QVariant(Rows::integer(row)), QVariant(Rows::fraction(row)),
          QVariant(Rows::flag(row))};
}

class Row final : public Implements<Row, IVTRow> {
 public:
  // Keeps a reference to the table and an iterator to the line, but no copy of the cells, so a Row
  // must not outlive its table. Reads and writes go through source_ to the table itself.
  Row(ValueTableDS& source, const LineIterator& line) : source_(source), line_(line) {}

  int32_t id() override { return line_.line()->id(); }
  uint32_t index() override { return line_.line()->index(); }
  uint32_t columnCount() override { return source_.table().getColumnCount(); }
  // Returns a reference and not a copy, so reading a cell through a row does not duplicate its
  // value.
  const Value& getValue(const int32_t& columnID) override { return source_.baseGetValue(line_, columnID); }
  const Value& getValueAt(uint32_t position) override { return source_.baseGetValueAt(line_, position); }
  InterfacePtr<IOxBookmark> bookmark() override { return source_.getBookmark(line_); }
  InterfacePtr<IValueTableBaseRO> owner() override { return {}; }
  bool setValue(const int32_t& columnID, const GenericValue& value) override {
    return source_.baseSetValue(line_, columnID, value);
  }
  bool setValueAt(uint32_t position, const GenericValue& value) override {
    return source_.baseSetValueAt(line_, position, value);
  }
  void copyValues(IVTRowRO*) override {}

 private:
  ValueTableDS& source_;
  LineIterator line_;
};

/// A table without subscribers.
class Table final : public Implements<Table, ValueTableChainOf<Table, IValueTableColumns>>, public ValueTableBase {
 public:
  // With nobody to tell, the notifications do nothing and notifyNecessary() answers false, which
  // keeps the cost of subscribers out of the append and read timing.
  void notifyAddLine(IOxBookmark*) override {}
  void notifyDeleteLine(IOxBookmark*) override {}
  void notifyChangeLine(IOxBookmark*) override {}
  void notifyChangeCell(IOxBookmark*, int32_t) override {}
  void notifyChangeAll() override {}
  void notifyAddColumn(int32_t) override {}
  void notifyDeleteColumn(int32_t) override {}
  void notifyChangeColumn(int32_t) override {}
  void notifyChangeColumns() override {}
  void notifyStartEditLine(IOxBookmark*) override {}
  void notifyFinishEditLine(IOxBookmark*, bool) override {}
  bool notifyNecessary() override { return false; }
  // Makes a new Row for each call, bound to this table by reference.
  InterfacePtr<IVTRowRO> createRow(const LineIterator& line) override { return make<Row>(*this, line); }
  InterfacePtr<IVTColumnRO> createColumn(const int32_t&) override { return {}; }
  IValueTableBaseRO* tableInterface() override { return this; }
};

void append_read_ours(benchmark::State& state) {
  const test::TestProcess process;
  const Rows rows(kRowCount);
  std::vector<std::vector<Value>> cells;
  // All values are made before the loop, so the timed part puts existing values into the table and
  // does not format or build any. The peer prepares its cells in the same way.
  for (uint32_t i = 0; i < kRowCount; ++i) cells.push_back(our_row(rows, i));
  for (auto _ : state) {
    const InterfacePtr<IValueTableColumns> table = make<Table>();
    // The columns come first, because the rows are then filled by column position, 0 to 3.
    for (uint32_t c = 0; c < kCellCount; ++c) table->addColumn({}, -1);
    for (const std::vector<Value>& row : cells) {
      const InterfacePtr<IVTRowRO> added = table->addRow();
      for (uint32_t c = 0; c < kCellCount; ++c) added->setValueAt(c, row[c]);
    }
    for (uint32_t i = 0; i < kRowCount; ++i) {
      // Taking the address of the result makes the read happen without copying the value.
      for (uint32_t c = 0; c < kCellCount; ++c) benchmark::DoNotOptimize(&table->getValueAt(i, c));
    }
  }
}

void append_read_peer(benchmark::State& state) {
  const Rows rows(kRowCount);
  std::vector<QVariantList> cells;
  for (uint32_t i = 0; i < kRowCount; ++i) cells.push_back(peer_row(rows, i));
  for (auto _ : state) {
    QList<QVariantList> table;
    for (const QVariantList& row : cells) {
      QVariantList added;
      // The row is built cell by cell, as the other side sets its cells one at a time, and is then
      // moved into the table so that the finished list is not copied again.
      for (uint32_t c = 0; c < kCellCount; ++c) added.append(row[c]);
      table.append(std::move(added));
    }
    for (qsizetype i = 0; i < table.size(); ++i) {
      for (uint32_t c = 0; c < kCellCount; ++c) benchmark::DoNotOptimize(table.at(i).value(c));
    }
  }
}

void insert_one_spot_ours(benchmark::State& state) {
  const test::TestProcess process;
  const Rows rows(kInsertCount);
  std::vector<std::vector<Value>> cells;
  for (uint32_t i = 0; i < kInsertCount; ++i) cells.push_back(our_row(rows, i));
  for (auto _ : state) {
    const SharedPtr<ValueTableVorn> table(new ValueTableVorn());
    for (uint32_t c = 0; c < kCellCount; ++c) table->addColumn(-1);
    // The table starts with the first 1000 rows, and then all 200000 rows, these included, go in
    // at position 1000. Each insert pushes the earlier ones back by one, and a pass ends with
    // 201000 rows.
    for (uint32_t i = 0; i < kInsertAt; ++i) table->add(cells[i]);
    for (const std::vector<Value>& row : cells) {
      table->insert(kInsertAt, row);
      // Reading the line at the insert position after every insert makes finding a line by its
      // position part of the work, so that it cannot be put off until all rows are in.
      benchmark::DoNotOptimize(&table->lineAt(kInsertAt)->getAt(0));
    }
  }
}

void insert_one_spot_peer(benchmark::State& state) {
  const Rows rows(kInsertCount);
  std::vector<QVariantList> cells;
  for (uint32_t i = 0; i < kInsertCount; ++i) cells.push_back(peer_row(rows, i));
  for (auto _ : state) {
    // A deque moves the shorter side on an insert, so here at most the 1000 rows in front have to
    // move. A vector would have to move every row behind the position, up to 200000 of them.
    std::deque<QVariantList> table(cells.begin(), cells.begin() + kInsertAt);
    for (const QVariantList& row : cells) {
      table.insert(table.begin() + kInsertAt, row);
      benchmark::DoNotOptimize(table[kInsertAt].value(0));
    }
  }
}

/// A table of a text column and a number column, from `rows`.
SharedPtr<ValueTableVorn> two_columns(const Rows& rows, bool fractions) {
  SharedPtr<ValueTableVorn> table(new ValueTableVorn());
  table->addColumn(-1);
  table->addColumn(-1);
  for (uint32_t i = 0; i < kRowCount; ++i) {
    // The text is column 0 and the number column 1. Sorting asks for fractions and grouping for
    // integers, which it sums.
    const Value cells[] = {Value(WString(rows.text(i))),
                           fractions ? Value(Numeric(Rows::fraction(i))) : Value(Rows::integer(i))};
    table->add(cells);
  }
  return table;
}

void sort_ours(benchmark::State& state) {
  const test::TestProcess process;
  // 250000 texts for a million rows: texts repeat about four times on average, so the second sort
  // key has ties to decide.
  const Rows rows(kRowCount / 4);
  const SharedPtr<ValueTableVorn> source = two_columns(rows, true);
  const VTSortParam keys[] = {{source->columnID(0), 0}, {source->columnID(1), 0}};
  // Lives outside the loop so that the assignment in the paused part releases the copy of the pass
  // before.
  SharedPtr<ValueTableVorn> table;
  for (auto _ : state) {
    // Copying the lines, and destroying the last copy, are no part of the work.
    state.PauseTiming();
    // The sort works in place, so each pass needs a fresh unsorted copy; sorting the result of the
    // last pass again would be different work.
    table = SharedPtr<ValueTableVorn>(new ValueTableVorn(*source));
    state.ResumeTiming();
    table->sort(keys, false);
    benchmark::DoNotOptimize(table->lineAt(0));
  }
}

void sort_peer(benchmark::State& state) {
  const Rows rows(kRowCount / 4);
  UErrorCode status = U_ZERO_ERROR;
  UCollator* collator = ucol_open("en_US", &status);
  if (U_FAILURE(status)) throw std::runtime_error("no collator");
  // Secondary strength tells base letters and accents apart but ignores case.
  ucol_setStrength(collator, UCOL_SECONDARY);
  std::vector<double> numbers(kRowCount);
  for (uint32_t i = 0; i < kRowCount; ++i) numbers[i] = Rows::fraction(i);
  for (auto _ : state) {
    // Making the sort keys belongs to the timed work, while the numbers were prepared before the
    // loop.
    std::vector<std::string> keys(kRowCount);
    for (uint32_t i = 0; i < kRowCount; ++i) {
      const std::u16string& text = rows.text(i);
      const auto units = reinterpret_cast<const UChar*>(text.data());
      const auto length = static_cast<int32_t>(text.size());
      // The first call has no buffer and returns the length the key needs, its closing zero
      // included; the second call fills the string, which by then has that size.
      keys[i].resize(static_cast<size_t>(ucol_getSortKey(collator, units, length, nullptr, 0)));
      ucol_getSortKey(collator, units, length, reinterpret_cast<uint8_t*>(keys[i].data()),
                      static_cast<int32_t>(keys[i].size()));
    }
    std::vector<uint32_t> order(kRowCount);
    std::iota(order.begin(), order.end(), 0U);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
      // std::string compares its chars as unsigned bytes, which is the order that ICU sort keys
      // are made for. Equal texts fall back on the number, like the second key of the other side.
      const int c = keys[a].compare(keys[b]);
      return c != 0 ? c < 0 : numbers[a] < numbers[b];
    });
    // Only row numbers are sorted, while keys and numbers stay where they are. The use of the
    // result keeps the sort from being optimized away.
    benchmark::DoNotOptimize(order.data());
  }
  ucol_close(collator);
}

void group_ours(benchmark::State& state) {
  const test::TestProcess process;
  const Rows rows(kGroupCount);
  const SharedPtr<ValueTableVorn> source = two_columns(rows, false);
  const int32_t group[] = {source->columnID(0)};
  const int32_t total[] = {source->columnID(1)};
  SharedPtr<ValueTableVorn> table;
  for (auto _ : state) {
    state.PauseTiming();
    // Grouping replaces the rows of the table with the groups, so every pass starts from a new
    // copy of the million rows, made while the clock is stopped.
    table = SharedPtr<ValueTableVorn>(new ValueTableVorn(*source));
    state.ResumeTiming();
    table->groupBy(group, total);
    if (table->size() != kGroupCount) throw std::logic_error("wrong groups");
  }
}

// Throws on any result but the expected one. A step that inserts a row ends with SQLITE_DONE and
// not SQLITE_OK, so such calls name their result.
void check(int result, int expected = SQLITE_OK) {
  if (result != expected) throw std::runtime_error("sqlite " + std::to_string(result));
}

void group_peer(benchmark::State& state) {
  const Rows rows(kGroupCount);
  sqlite3* db = nullptr;
  check(sqlite3_open(":memory:", &db));
  check(sqlite3_exec(db, "CREATE TABLE t (g TEXT, n INTEGER)", nullptr, nullptr, nullptr));
  // One transaction holds all the inserts, which spares a commit for each row. Filling the table
  // is done before the timed loop.
  check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?)", -1, &insert, nullptr));
  for (uint32_t i = 0; i < kRowCount; ++i) {
    const std::u16string& text = rows.text(i);
    // The length is in bytes, so the number of UTF-16 units is doubled. The text belongs to rows,
    // which outlives the statement, so SQLite need not copy it for the binding.
    sqlite3_bind_text16(insert, 1, text.data(), static_cast<int>(text.size() * 2), SQLITE_STATIC);
    sqlite3_bind_int(insert, 2, Rows::integer(i));
    check(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
  sqlite3_stmt* select = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT g, SUM(n) FROM t GROUP BY g", -1, &select, nullptr));
  for (auto _ : state) {
    uint32_t groups = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
      // Both columns of each group are read, so the peer also delivers its results and does not
      // merely count them.
      benchmark::DoNotOptimize(sqlite3_column_text16(select, 0));
      benchmark::DoNotOptimize(sqlite3_column_int64(select, 1));
      ++groups;
    }
    // Takes the statement back to its start, so the next pass runs the whole query again.
    sqlite3_reset(select);
    if (groups != kGroupCount) throw std::logic_error("wrong groups");
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
}

constexpr uint32_t kStoredRowCount = 100'000;

/// A script table of `count` rows, its columns named C0 to C3.
InterfacePtr<IValueTableChain> script_table(const Rows& rows, uint32_t count) {
  InterfacePtr<IValueTableChain> table = create_value_table();
  for (uint32_t c = 0; c < kCellCount; ++c) {
    VTColumnInfo info;
    string_printf(info.names[0], u"C%u", c);
    // Both name slots get the same text, so the column has one name whichever of them is used.
    info.names[1] = info.names[0];
    table->addColumn(info, -1);
  }
  for (uint32_t i = 0; i < count; ++i) {
    // The temporary values live for one turn of the loop, so this way of filling does not hold a
    // second copy of all cells in memory.
    const std::vector<Value> cells = our_row(rows, i);
    const InterfacePtr<IVTRowRO> row = table->addRow();
    for (uint32_t c = 0; c < kCellCount; ++c) row->setValueAt(c, cells[c]);
  }
  return table;
}

QList<QVariantList> peer_table(const Rows& rows, uint32_t count) {
  QList<QVariantList> table;
  for (uint32_t i = 0; i < count; ++i) table.append(peer_row(rows, i));
  return table;
}

void for_each_ours(benchmark::State& state) {
  const test::TestProcess process;
  const InterfacePtr<IValueTableChain> table = script_table(Rows(kGroupCount), kRowCount);
  for (auto _ : state) {
    InterfacePtr<IEnumValue> rows;
    // The enumerator comes back through the pointer's output slot. A new one is made in each pass,
    // since the loop below runs it to its end.
    query<IEnumValueSource>(table)->createEnumerator(rows.put());
    Value row;
    Value cell;
    while (rows->next(row)) {
      // Each row arrives as a script value, so the timed work includes getting its context
      // interface before property 1 is read. The peer's counterpart is at(1) on each row.
      query<IContext_>(row._getIValue())->getPropVal(1, cell);
      benchmark::DoNotOptimize(cell);
    }
  }
}

void for_each_peer(benchmark::State& state) {
  const QList<QVariantList> table = peer_table(Rows(kGroupCount), kRowCount);
  for (auto _ : state) {
    for (const QVariantList& row : table) benchmark::DoNotOptimize(row.at(1));
  }
}

void store_ours(benchmark::State& state) {
  const test::TestProcess process;
  // Built once; each pass writes this same table into a new memory file and reads a new copy back.
  const Value table(script_table(Rows(kGroupCount), kStoredRowCount));
  for (auto _ : state) {
    const InterfacePtr<IFileEx> file = create_memory_file();
    ListOutStream out(file.get());
    test::OutListStorage writing(out);
    table.serialize(&writing);
    // The writer is closed before the file is rewound, so the list is complete when reading
    // starts. Without the seek, reading would begin at the end of what was written.
    out.close();

    file->seek(0, SeekOrigin::Begin);
    ListInStream in(file.get());
    test::InListStorage reading(in);
    Value copy;
    GenericValue::deserialize(&reading, copy);
    benchmark::DoNotOptimize(copy);
  }
}

// Does the same round trip with QDataStream: the whole nested list goes into a byte array, and a
// second stream builds a separate copy from it.
void store_peer(benchmark::State& state) {
  const QList<QVariantList> table = peer_table(Rows(kGroupCount), kStoredRowCount);
  for (auto _ : state) {
    QByteArray bytes;
    QDataStream out(&bytes, QDataStream::WriteOnly);
    out << table;

    QList<QVariantList> copy;
    QDataStream in(bytes);
    in >> copy;
    benchmark::DoNotOptimize(copy);
  }
}

constexpr uint32_t kFindCount = 100'000;

/// The texts that the searches look for: those of every tenth row.
std::vector<std::u16string> searched_texts(const Rows& rows) {
  std::vector<std::u16string> texts;
  // The step is 1000000 / 100000 = 10, so the last text is that of row 999990. Every text comes
  // from a row of the table, so a search that finds nothing is an error.
  for (uint32_t i = 0; i < kFindCount; ++i) texts.push_back(rows.text(i * (kRowCount / kFindCount)));
  return texts;
}

void indexed_find_ours(benchmark::State& state) {
  const test::TestProcess process;
  const Rows rows(kRowCount);
  const InterfacePtr<IValueTableChain> table = script_table(rows, kRowCount);
  const WString names[] = {WString(u"C0")};
  // The index is added before the loop, so the timed part holds only searches.
  query<IVTIndexAccess>(table)->indexManager()->add(names);
  // The search names its column by id, the same single column that the index covers.
  const int32_t columns[] = {table->columnID(0U)};
  std::vector<Value> keys;
  for (const std::u16string& text : searched_texts(rows)) keys.emplace_back(WString(text));
  for (auto _ : state) {
    for (const Value& key : keys) {
      const InterfacePtr<IVTRowRO> row = table->findValue(key, columns, false);
      // A failed search would be quick and would spoil the comparison, so it ends the benchmark.
      if (!row) throw std::logic_error("a searched row is missing");
      benchmark::DoNotOptimize(row.get());
    }
  }
}

void indexed_find_peer(benchmark::State& state) {
  const Rows rows(kRowCount);
  const QList<QVariantList> table = peer_table(rows, kRowCount);
  const auto hash = [](const QString& text) { return static_cast<size_t>(qHash(text)); };
  // A multimap, because texts can repeat among the rows: each row keeps an entry of its own, from
  // its text to its row number.
  boost::unordered_multimap<QString, int, decltype(hash)> index(0, hash);
  for (int i = 0; i < table.size(); ++i) index.emplace(table[i][0].toString(), i);
  std::vector<QString> keys;
  for (const std::u16string& text : searched_texts(rows)) keys.push_back(QStringView(text).toString());
  for (auto _ : state) {
    for (const QString& key : keys) {
      // Returns one of the entries with this text, which is enough, as the other side also asks
      // for a single row.
      const auto found = index.find(key);
      if (found == index.end()) throw std::logic_error("a searched row is missing");
      benchmark::DoNotOptimize(found->second);
    }
  }
}

constexpr uint32_t kColumnCount = 500;
// The larger run of each growth pair: sixteen times 500 makes 8000 columns.
constexpr uint32_t kGrowth = 16;
/// Rows of the indexed searches that grow.
constexpr uint32_t kIndexedCount = 500;

/// "C0", "C1" and so on, as names of columns.
std::vector<Value> column_names(uint32_t count) {
  // The values are made ahead of the timed loops, so formatting and converting names is not
  // measured there.
  std::vector<Value> names;
  for (const std::u16string& name : names_of_columns(count)) names.emplace_back(WString(name));
  return names;
}

/// A table of one row, given `count` columns one at a time through the script's column collection.
Value table_of_columns(const std::vector<Value>& names) {
  const Value table = test::construct(u"ValueTable");
  // The row is added before the columns, so each new column meets a row that exists already.
  test::call_method(table, u"Add");
  const Value columns = test::get_property(table, u"Columns");
  for (const Value& name : names) test::call_method(columns, u"Add", {name});
  return table;
}

template <uint32_t kCount>
void add_columns(benchmark::State& state) {
  const test::TestProcess process;
  const std::vector<Value> names = column_names(kCount);
  // The whole life of the table is timed: making it, adding the columns one by one and releasing
  // it at the end of the statement.
  for (auto _ : state) benchmark::DoNotOptimize(table_of_columns(names));
}

enum class Deleted { last, first };

/// Deletes every column, from the last one back or from the first one on.
template <uint32_t kCount, Deleted kDeleted>
void delete_columns(benchmark::State& state) {
  const test::TestProcess process;
  const std::vector<Value> names = column_names(kCount);
  for (auto _ : state) {
    // Deleting uses the columns up, so every pass needs a new table, made while the clock is
    // stopped.
    state.PauseTiming();
    const Value table = table_of_columns(names);
    const Value columns = test::get_property(table, u"Columns");
    state.ResumeTiming();
    // The condition tests and then lowers the index, so for 500 columns the body sees 499 down to
    // 0. When deleting from the front, the index merely counts the turns and position 0 is passed
    // each time.
    for (auto index = static_cast<int32_t>(kCount); index-- > 0;) {
      test::call_method(columns, u"Delete", {Value(kDeleted == Deleted::first ? 0 : index)});
    }
  }
}

/// Reads every cell of the one row by its column's name, as a script reads the properties of a row.
template <uint32_t kCount>
void read_by_name(benchmark::State& state) {
  const test::TestProcess process;
  const std::vector<std::u16string> names = names_of_columns(kCount);
  std::vector<Value> cells;
  for (const std::u16string& name : names) cells.emplace_back(WString(name));
  const Value table = table_of_columns(cells);
  // The row is fetched once before the loop, so each timed step is one property read through the
  // name. The cells were not given values, since finding the column is what matters.
  const Value row = test::call_method(table, u"Get", {Value(0)});
  for (auto _ : state) {
    for (const std::u16string& name : names) benchmark::DoNotOptimize(test::get_property(row, name));
  }
}

/// Names unnamed columns from the last to the first, finding each by its new name at once.
template <uint32_t kCount>
void name_backwards(benchmark::State& state) {
  const test::TestProcess process;
  const std::vector<Value> names = column_names(kCount);
  for (auto _ : state) {
    state.PauseTiming();
    // Default-made values stand in for the names, so the columns start without names of their own.
    const Value table = table_of_columns(std::vector<Value>(kCount));
    const Value columns = test::get_property(table, u"Columns");
    state.ResumeTiming();
    for (auto index = static_cast<int32_t>(kCount); index-- > 0;) {
      const Value& name = names[static_cast<size_t>(index)];
      test::set_property(test::call_method(columns, u"Get", {Value(index)}), u"Name", name);
      // Searching straight after each renaming keeps the table from putting off its bookkeeping
      // until the end. If names were indexed anew in full after each change, 500 columns would
      // cost 500 such rebuilds, and the work would grow with the square of the count.
      benchmark::DoNotOptimize(test::call_method(columns, u"Find", {name}));
    }
  }
}

/// Adds rows whose indexed numbers all lie between 0 and 1, then finds each row by its number. The table goes
/// untimed.
template <uint32_t kCount>
void indexed_fractions(benchmark::State& state) {
  const test::TestProcess process;
  std::vector<Value> numbers;
  // For 500 rows the numbers are 0, 0.002, 0.004 and so on to 0.998. They are all distinct but
  // share the whole part 0, so a hash of the whole part alone would put them all together.
  for (uint32_t i = 0; i < kCount; ++i) numbers.emplace_back(Numeric(i) / Numeric(kCount));
  Value table;
  for (auto _ : state) {
    state.PauseTiming();
    // Drops the table of the pass before while the clock is stopped; a plain assignment further
    // down would release it in timed code.
    table = Value();
    state.ResumeTiming();
    table = test::construct(u"ValueTable");
    test::call_method(test::get_property(table, u"Columns"), u"Add", {Value(WString(u"Rate"))});
    // The index is there before the first row, so adding a row and setting its number both happen
    // on an indexed table.
    test::call_method(test::get_property(table, u"Indexes"), u"Add", {Value(WString(u"Rate"))});
    for (const Value& number : numbers) test::set_property(test::call_method(table, u"Add"), u"Rate", number);
    const Value column(WString(u"Rate"));
    for (const Value& number : numbers) {
      // A row that is found comes back as an object, so any other type of result means that the
      // search failed.
      if (test::call_method(table, u"Find", {number, column}).type().getTypeCode() != TypeCode::Object) {
        throw std::logic_error("a searched row is missing");
      }
    }
  }
}

/// Deletes alike indexes from the first one on.
template <uint32_t kCount>
void delete_first_indexes(benchmark::State& state) {
  const test::TestProcess process;
  // One column, C0, is all the indexes need, since they all have the same key.
  const Value table = table_of_columns(column_names(1));
  const Value indexes = test::get_property(table, u"Indexes");
  const Value key(WString(u"C0"));
  for (auto _ : state) {
    state.PauseTiming();
    // Each pass starts with no indexes, because the timed part of the pass before deleted as many
    // as were added here.
    for (uint32_t i = 0; i < kCount; ++i) test::call_method(indexes, u"Add", {key});
    state.ResumeTiming();
    // Position 0 is deleted each time, so the remaining indexes move up and the next one is first.
    // If each deletion had to shift or search all that remain, the work would grow with the square
    // of the count.
    for (uint32_t left = kCount; left > 0; --left) test::call_method(indexes, u"Delete", {Value(0)});
  }
}

/// Keys of the tables that crowd their keys: rows at the start of each timed pass, then the work.
constexpr uint32_t kCrowdedCount = 32'000;

/// A script table with columns of these names, and one row for each key, whose cells in the columns are the key's.
Value table_of_keys(std::initializer_list<std::u16string_view> columns, const std::vector<std::vector<Value>>& keys,
                    std::u16string_view indexed = {}) {
  Value table = test::construct(u"ValueTable");
  const Value columnList = test::get_property(table, u"Columns");
  for (const std::u16string_view column : columns) test::call_method(columnList, u"Add", {Value(column)});
  // Added before the rows, so the index takes part in every row that follows. An empty name, the
  // default, leaves the table without an index, as crowded_groups() wants it.
  if (!indexed.empty()) test::call_method(test::get_property(table, u"Indexes"), u"Add", {Value(indexed)});
  for (const std::vector<Value>& key : keys) {
    const Value row = test::call_method(table, u"Add");
    auto column = columns.begin();
    // Cells and columns are walked together, so a key may not have more cells than there are
    // columns.
    for (const Value& cell : key) test::set_property(row, *column++, cell);
  }
  return table;
}

std::vector<std::vector<Value>> one_column_keys(uint32_t count, Keys keys) {
  std::vector<std::vector<Value>> rows;
  // Each key is moved into a row of one cell, the shape that table_of_keys() takes.
  for (Value& key : keys_of(count, keys)) rows.push_back({std::move(key)});
  return rows;
}

/// Adds a row for each key to a table indexed by its one column, then finds each row by its key. Releasing the table
/// goes untimed.
template <uint32_t kCount, Keys kKeys>
void crowded_index(benchmark::State& state) {
  const test::TestProcess process;
  const std::vector<std::vector<Value>> keys = one_column_keys(kCount, kKeys);
  // Limits the search to the indexed column.
  const Value column(WString(u"Key"));
  Value table;
  for (auto _ : state) {
    state.PauseTiming();
    // Releases the last table before the clock starts again; building the new one and searching it
    // are both timed.
    table = Value();
    state.ResumeTiming();
    table = table_of_keys({u"Key"}, keys, u"Key");
    for (const std::vector<Value>& key : keys) {
      if (test::call_method(table, u"Find", {key[0], column}).type().getTypeCode() != TypeCode::Object) {
        throw std::logic_error("a searched row is missing");
      }
    }
  }
}

/// Pairs of whole numbers: a part and its remainder, whose sum is the same in every row; or random pairs.
std::vector<std::vector<Value>> two_column_keys(uint32_t count, Keys keys) {
  // Seeded with the count, so runs of one size get the same random pairs.
  std::mt19937 random(count);
  std::vector<std::vector<Value>> rows;
  for (uint32_t i = 0; i < count; ++i) {
    // For 32000 crowded rows the pairs are (0, 32000), (1, 31999) and so on, all with the sum
    // 32000. A hash that merely added the parts would give every row the same value, although no
    // two pairs are equal.
    const auto part = static_cast<int32_t>(keys == Keys::crowded ? i : random() % 1'000'000'000);
    rows.push_back({Value(part), Value(static_cast<int32_t>(keys == Keys::crowded ? count - i : random() % 1'000))});
  }
  return rows;
}

/// The same through an index on two columns, each row found by FindRows with a filter of both.
template <uint32_t kCount, Keys kKeys>
void crowded_pair_index(benchmark::State& state) {
  const test::TestProcess process;
  const std::vector<std::vector<Value>> keys = two_column_keys(kCount, kKeys);
  // One filter structure for each row, built before the loop so that making them is not timed.
  std::vector<Value> filters;
  for (const std::vector<Value>& key : keys)
    filters.push_back(test::construct(u"Structure", {u"A, B", key[0], key[1]}));
  Value table;
  for (auto _ : state) {
    state.PauseTiming();
    table = Value();
    state.ResumeTiming();
    table = table_of_keys({u"A", u"B"}, keys, u"A, B");
    for (const Value& filter : filters) {
      // FindRows gives back a collection, so a missing row shows as a count of 0 and not as a
      // result of another type.
      if (test::call_method(test::call_method(table, u"FindRows", {filter}), u"Count").equals(Value(0))) {
        throw std::logic_error("a searched row is missing");
      }
    }
  }
}

/// Groups a table by a column whose keys are all distinct, summing another. Making and releasing the table go
/// untimed.
template <uint32_t kCount, Keys kKeys>
void crowded_groups(benchmark::State& state) {
  const test::TestProcess process;
  std::vector<std::vector<Value>> keys = one_column_keys(kCount, kKeys);
  // Gives every key a second cell, 1, for the Amount column that the grouping sums.
  for (std::vector<Value>& key : keys) key.emplace_back(1);
  const Value grouped(WString(u"Key"));
  const Value summed(WString(u"Amount"));
  Value table;
  for (auto _ : state) {
    state.PauseTiming();
    table = Value();
    // Made while the clock is stopped, since grouping changes the table in place and each pass
    // needs the full set of rows.
    table = table_of_keys({u"Key", u"Amount"}, keys);
    state.ResumeTiming();
    test::call_method(table, u"GroupBy", {grouped, summed});
  }
  // Looks at the table of the last pass, after the timing has ended, so the check adds nothing to
  // the measured work.
  if (test::call_method(table, u"Count").equals(Value(0))) state.SkipWithError("No group was left.");
}

/// A whole number as a stored text has it.
WString decimal(int64_t value) {
  // Makes plain digits without group separators, since the result is spliced into stored text:
  // 1000000 stays "1000000".
  const std::string digits = std::to_string(value);
  return WString(std::u16string(digits.begin(), digits.end()));
}

/// A stored table of `kLines` rows with an index on its column A and `kAbsent` columns that the table lacks.
template <uint32_t kLines, uint32_t kAbsent>
WString body_with_absent_key_columns() {
  const Value table = test::construct(u"ValueTable");
  test::call_method(test::get_property(table, u"Columns"), u"Add", {Value(WString(u"A"))});
  for (uint32_t i = 0; i < kLines; ++i) test::set_property(test::call_method(table, u"Add"), u"A", Value(i));
  // Brought onto one line so that the ending can be compared and cut off as one fixed text,
  // whatever line breaks the writer made.
  const WString written = test::on_one_line(
      test::write_text([&](IOutPersistenceStorage* out) { query<IPersistentObject>(table._getIValue())->write(out); }));
  constexpr std::u16string_view kNoIndexes = u"{0,0}}";
  // The splice below rests on this exact ending. If the stored form changes or the table does hold
  // an index, the benchmark stops here and does not go on with a damaged text.
  if (!written.view().ends_with(kNoIndexes)) throw std::logic_error("the stored table holds indexes");
  const int32_t columnA = query<IValueTableBaseRO>(table._getIValue())->columnID(u"A");
  WString body(written.view().substr(0, written.size() - kNoIndexes.size()));
  // Puts one index in place of none. With two absent columns and an id of 1 for column A, the new
  // ending is {0,1,{0,3,1,1000000,1000001}}}: the 3 counts the key columns, the real one comes
  // first, and the three braces close the index, the list of indexes and the table.
  body += u"{0,1,{0," + decimal(kAbsent + 1) + u"," + decimal(columnA);
  // The made-up ids must not include the id of column A, or that key column would not be absent.
  constexpr uint32_t kFirstAbsent = 1'000'000;
  for (uint32_t i = 0; i < kAbsent; ++i) body += u"," + decimal(kFirstAbsent + i);
  return body + u"}}}";
}

/// Reads the table and fills its index, which names many columns that the table lacks.
template <uint32_t kLines, uint32_t kAbsent>
void fill_with_absent_key_columns(benchmark::State& state) {
  const test::TestProcess process;
  const WString body = body_with_absent_key_columns<kLines, kAbsent>();
  for (auto _ : state) {
    // Every pass reads into a new table, so no index is left over from the pass before.
    const Value table = test::construct(u"ValueTable");
    test::read_text(body.view(),
                    [&](IInPersistenceStorage* in) { query<IPersistentObject>(table._getIValue())->read(in); });
    const Value indexes = test::get_property(table, u"Indexes");
    const auto index = query<IVTIndex>(query<IValueCollection>(indexes._getIValue())->get(0)._getIValue());
    // Called explicitly so that filling the index is part of each pass, whether or not reading the
    // table has filled it already.
    index->rebuild();
    benchmark::DoNotOptimize(index.get());
  }
}

// Both sides of the comparisons in this group do the same task on equal data, first with our
// tables and then with another library.
const Comparison kAppendRead{"table/append-read", 1.0, append_read_ours, append_read_peer};
const Comparison kInsertOneSpot{"table/insert-one-spot", 1.0, insert_one_spot_ours, insert_one_spot_peer};
const Comparison kSort{"table/sort", 1.0, sort_ours, sort_peer};
const Comparison kGroup{"table/group", 0.5, group_ours, group_peer};
const Comparison kForEach{"table/for-each", 2.0, for_each_ours, for_each_peer};
const Comparison kStore{"table/store", 1.5, store_ours, store_peer};
const Comparison kIndexedFind{"table/indexed-find", 2.0, indexed_find_ours, indexed_find_peer};
// The peer of each growth row is the same work at a sixteenth of the size.
const Comparison kAddColumnsGrowth{"table-columns/add-growth16", 20.0, add_columns<kGrowth * kColumnCount>,
                                   add_columns<kColumnCount>};
const Comparison kDeleteColumnsGrowth{"table-columns/delete-last-growth16", 20.0,
                                      delete_columns<kGrowth * kColumnCount, Deleted::last>,
                                      delete_columns<kColumnCount, Deleted::last>};
const Comparison kReadByNameGrowth{"table-columns/read-by-name-growth16", 20.0, read_by_name<kGrowth * kColumnCount>,
                                   read_by_name<kColumnCount>};
const Comparison kDeleteFirstColumnsGrowth{"table-columns/delete-first-growth16", 20.0,
                                           delete_columns<kGrowth * kColumnCount, Deleted::first>,
                                           delete_columns<kColumnCount, Deleted::first>};
const Comparison kNameBackwardsGrowth{"table-columns/name-backwards-growth16", 20.0,
                                      name_backwards<kGrowth * kColumnCount>, name_backwards<kColumnCount>};
// 8000 rows against 500; all the numbers lie between 0 and 1 at both sizes.
const Comparison kIndexedFractionsGrowth{"table-indexes/fractions-growth16", 20.0,
                                         indexed_fractions<kGrowth * kIndexedCount>, indexed_fractions<kIndexedCount>};
// Keys crowded together under a hash without a secret, against random ones; and the same keys at a sixteenth.
const Comparison kCrowdedIndex{"table-indexes/crowded-keys", 2.0, crowded_index<kCrowdedCount, Keys::crowded>,
                               crowded_index<kCrowdedCount, Keys::random>};
// Both sides use crowded keys here, 32000 against 2000, so this row shows how the cost rises with
// the count, while the one before compares kinds of keys at one size.
const Comparison kCrowdedIndexGrowth{"table-indexes/crowded-keys-growth16", 20.0,
                                     crowded_index<kCrowdedCount, Keys::crowded>,
                                     crowded_index<kCrowdedCount / kGrowth, Keys::crowded>};
const Comparison kCrowdedPairs{"table-indexes/crowded-pairs", 2.0, crowded_pair_index<kCrowdedCount, Keys::crowded>,
                               crowded_pair_index<kCrowdedCount, Keys::random>};
const Comparison kCrowdedPairsGrowth{"table-indexes/crowded-pairs-growth16", 20.0,
                                     crowded_pair_index<kCrowdedCount, Keys::crowded>,
                                     crowded_pair_index<kCrowdedCount / kGrowth, Keys::crowded>};
const Comparison kCrowdedGroups{"table/crowded-groups", 2.0, crowded_groups<kCrowdedCount, Keys::crowded>,
                                crowded_groups<kCrowdedCount, Keys::random>};
const Comparison kCrowdedGroupsGrowth{"table/crowded-groups-growth16", 20.0,
                                      crowded_groups<kCrowdedCount, Keys::crowded>,
                                      crowded_groups<kCrowdedCount / kGrowth, Keys::crowded>};
// 8000 indexes against 500, each time deleted from the front until none is left.
const Comparison kDeleteFirstIndexesGrowth{"table-indexes/delete-first-growth16", 20.0,
                                           delete_first_indexes<kGrowth * kColumnCount>,
                                           delete_first_indexes<kColumnCount>};
// Lines and absent key columns both grow: a fill that walked every key column in every line would grow 256-fold.
const Comparison kFillAbsentColumnsGrowth{"table-indexes/fill-absent-columns-growth16", 20.0,
                                          fill_with_absent_key_columns<4 * kIndexedCount, 4 * kIndexedCount>,
                                          fill_with_absent_key_columns<kIndexedCount / 4, kIndexedCount / 4>};

}  // namespace
}  // namespace vorn::bench
