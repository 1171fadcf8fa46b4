#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/base/io/persistence.h>
#include <vorn/collections/value_collection.h>
#include <vorn/errors/exception_object.h>
#include <vorn/tables/indexes.h>
#include <vorn/tables/rows.h>
#include <vorn/tables/value_table.h>

#include "support/allocation_watch.h"
#include "support/list_storage.h"
#include "support/process_test.h"
#include "support/script.h"
#include "tables/script_tables.h"

namespace vorn::test {
namespace {

constexpr int kLineCount = 1000;
constexpr int kUnknownColumn = 1'000'000;

/// A number as a stored text has it.
WString number(int value) {
  const std::string digits = std::to_string(value);
  return WString(std::u16string(digits.begin(), digits.end()));
}

/// The largest number of bytes held at once, and the time.
struct Cost {
  double bytesPerUnit = 0;
  double nanosecondsPerUnit = 0;
};

/// The index lists that a stored body can hold, each of `entries` key columns in all.
enum class IndexList { sameKey, unknownColumns, repeatedColumn, columnAndUnknownColumns };

class StoredBodyCostTest : public ProcessTest {
 protected:
  /// A body of a table with columns A and B over many lines, and an index list of this kind.
  static WString body_of(IndexList kind, int entries) {
    static const WString lines = [] {
      Value table = table_of({u"A", u"B"});
      for (int i = 0; i < kLineCount; ++i) {
        const Value row = call_method(table, u"Add");
        call_method(row, u"Set", {0, i});
        call_method(row, u"Set", {1, i % 7});
      }
      return on_one_line(
          write_text([&](IOutPersistenceStorage* out) { as_interface<IPersistentObject>(table)->write(out); }));
    }();
    constexpr std::u16string_view kNoIndexes = u"{0,0}}";
    EXPECT_TRUE(lines.view().ends_with(kNoIndexes));
    WString body(lines.view().substr(0, lines.size() - kNoIndexes.size()));
    const std::u16string_view columnA = u"0";
    switch (kind) {
      case IndexList::sameKey:
        body += u"{0," + number(entries);
        for (int i = 0; i < entries; ++i) body += u",{0,1," + WString(columnA) + u"}";
        break;
      case IndexList::unknownColumns:
      case IndexList::repeatedColumn:
      case IndexList::columnAndUnknownColumns:
        body += u"{0,1,{0," + number(entries);
        for (int i = 0; i < entries; ++i) {
          body += u",";
          const bool a = kind == IndexList::repeatedColumn || (kind == IndexList::columnAndUnknownColumns && i == 0);
          body += a ? WString(columnA) : number(kUnknownColumn + i);
        }
        body += u"}";
        break;
    }
    return body + u"}}";
  }

  /// A body of a table of many columns, A the first, over many lines that hold a cell of A, with an index on A and
  /// one on each pair of columns.
  static WString pairs_body(int columns) {
    WString body = u"{9,{" + number(columns);
    for (int c = 0; c < columns; ++c) {
      const WString name = c == 0 ? WString(u"A") : u"C" + number(c);
      body += u",{" + number(c) + u",\"" + name + u"\",{\"Pattern\"},\"\",0}";
    }
    body += u"},{2," + number(columns);
    for (int c = 0; c < columns; ++c) body += u"," + number(c) + u"," + number(c);
    body += u",{1," + number(kLineCount);
    for (int l = 0; l < kLineCount; ++l) body += u",{2," + number(l) + u",1,{\"N\"," + number(l) + u"},0}";
    body += u"}," + number(columns - 1) + u"," + number(kLineCount - 1) + u"},";
    WString indexes = u",{0,1,0}";
    int count = 1;
    for (int a = 0; a < columns; ++a) {
      for (int b = a + 1; b < columns; ++b, ++count) indexes += u",{0,2," + number(a) + u"," + number(b) + u"}";
    }
    return body + u"{0," + number(count) + indexes + u"}}";
  }

  /// A body of version 4, which holds only the column descriptions, of columns C1 to C`columns` in descending ID order.
  static WString old_columns_body(int columns) {
    WString body = u"{4,{" + number(columns);
    for (int c = columns; c > 0; --c) body += u",{" + number(c) + u",0,\"C" + number(c) + u"\",{\"Pattern\"},\"\"}";
    return body + u"}}";
  }

  /// What reading a body, then changing and searching the table once, costs for each unit of the body.
  static Cost read_cost(const WString& body) {
    const Value table = construct(u"ValueTable");
    const AllocationWatch watch;
    const auto start = std::chrono::steady_clock::now();
    read_text(body, [&](IInPersistenceStorage* in) { as_interface<IPersistentObject>(table)->read(in); });
    // The first change and search after reading fill the indexes.
    call_method(call_method(table, u"Add"), u"Set", {0, -1});
    EXPECT_EQ(as_interface<IVTRowRO>(call_method(table, u"Find", {-1, u"A"}))->index(), uint32_t{kLineCount});
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    const auto units = static_cast<double>(body.size());
    return {static_cast<double>(watch.peak()) / units, took.count() / units};
  }
};

TEST_F(StoredBodyCostTest, ReadingCostsInProportionToTheBodyWhateverItsIndexesAsk) {
  for (const IndexList kind : {IndexList::sameKey, IndexList::unknownColumns, IndexList::repeatedColumn}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const Cost small = read_cost(body_of(kind, 10));
    for (const int entries : {1000, 100'000}) {
      SCOPED_TRACE(entries);
      const Cost cost = read_cost(body_of(kind, entries));
      // Lines and indexes cost about alike for each unit of the body; growth with the lines × the indexes would
      // pass these bounds a hundredfold.
      EXPECT_LT(cost.bytesPerUnit, 3 * small.bytesPerUnit);
      EXPECT_LT(cost.nanosecondsPerUnit, 10 * small.nanosecondsPerUnit);
    }
  }
}

TEST_F(StoredBodyCostTest, AnIndexThatNamesManyColumnsThatTheTableLacksCostsWhatItsOtherColumnsNeed) {
  const auto nanoseconds_per_line = [](int entries) {
    const WString body = body_of(IndexList::columnAndUnknownColumns, entries);
    const Value table = construct(u"ValueTable");
    read_text(body, [&](IInPersistenceStorage* in) { as_interface<IPersistentObject>(table)->read(in); });
    const auto written = [&] {
      return on_one_line(
          write_text([&](IOutPersistenceStorage* out) { as_interface<IPersistentObject>(table)->write(out); }));
    };
    EXPECT_EQ(written(), body);
    const auto index = as_interface<IVTIndex>(as_interface<IValueCollection>(get_property(table, u"Indexes"))->get(0));
    const halvo::Vector<int32_t> key = index->keyColumns();
    EXPECT_EQ(key.size(), static_cast<size_t>(entries));
    // A, and an Undefined cell in each column that is gone.
    const auto rows_with = [&](const Value& a) {
      std::vector<VTFindParam> conditions;
      for (const int32_t id : key) conditions.push_back({id, id == key.front() ? a : Value()});
      std::vector<uint32_t> found;
      for (const Value& row : items_of(Value(index->findRows(conditions)))) {
        found.push_back(as_interface<IVTRowRO>(row)->index());
      }
      return found;
    };

    const auto start = std::chrono::steady_clock::now();
    // Filled from the lines; every change of A then reaches the index line by line.
    index->rebuild();
    for (int i = 0; i < kLineCount; i += 2) call_method(call_method(table, u"Get", {i}), u"Set", {0, -1});
    call_method(table, u"Move", {1, 2});
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(rows_with(Value(5)), std::vector<uint32_t>{5});
    EXPECT_EQ(rows_with(Value(-1)).size(), static_cast<size_t>(kLineCount / 2));
    EXPECT_EQ(rows_with(Value(3)), std::vector<uint32_t>{2});
    return took.count() / kLineCount;
  };
  const double few = nanoseconds_per_line(2);
  // Every line's work grows with the columns that it has, not with those named: a key that the lines walked would
  // pass this bound a thousandfold.
  EXPECT_LT(nanoseconds_per_line(100'000), 10 * few + 1'000);
}

TEST_F(StoredBodyCostTest, AChangeAfterReadingFillsNoIndexThatNobodySearches) {
  const Cost small = read_cost(pairs_body(8));
  // Two thousand indexes over the lines, of which the search fills one.
  const Cost cost = read_cost(pairs_body(64));
  EXPECT_LT(cost.bytesPerUnit, 3 * small.bytesPerUnit);
  EXPECT_LT(cost.nanosecondsPerUnit, 10 * small.nanosecondsPerUnit);
}

TEST_F(StoredBodyCostTest, ColumnsOfAnOldBodyCostInProportionToTheBodyInAnyIDOrder) {
  const auto nanoseconds_per_unit = [](int columns) {
    const WString body = old_columns_body(columns);
    const Value table = construct(u"ValueTable");
    const auto start = std::chrono::steady_clock::now();
    read_text(body, [&](IInPersistenceStorage* in) { as_interface<IPersistentObject>(table)->read(in); });
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    const auto chain = as_interface<IValueTableBaseRO>(table);
    EXPECT_EQ(chain->columnCount(), static_cast<uint32_t>(columns));
    EXPECT_EQ(chain->columnID(u"c1"), 1);
    EXPECT_EQ(chain->columnID(u"C" + number(columns)), columns);
    return took.count() / static_cast<double>(body.size());
  };
  const double small = nanoseconds_per_unit(100);
  // Growth with the columns × the columns before each would pass this bound tenfold.
  EXPECT_LT(nanoseconds_per_unit(20'000), 10 * small);
}

}  // namespace
}  // namespace vorn::test
