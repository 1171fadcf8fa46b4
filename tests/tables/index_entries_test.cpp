#include "tables/indexes/index_entries.h"

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/errors/exceptions.h>
#include <vorn/tables/value_table_vorn.h>

#include "support/process_test.h"

namespace vorn::test {
namespace {

using IndexEntriesTest = ProcessTest;

/// A line and the cells it entered under.
struct Entered {
  const ValueTableLine* line;
  std::pair<int32_t, int32_t> key;
};

/// The cell of a key number: a quarter of it, so that the cells share their integer part.
Value cell_of(int32_t key) { return Value(Numeric(key) / Numeric(4)); }

IndexEntries::KeyValues key_values(std::pair<int32_t, int32_t> key) {
  return {cell_of(key.first), cell_of(key.second)};
}

/// Checks that every key's group lists the model's lines of that key, in the order they entered.
void expect_same(const IndexEntries& entries, const std::vector<Entered>& model) {
  ASSERT_EQ(entries.size(), model.size());
  for (int32_t a = 0; a < 3; ++a) {
    for (int32_t b = 0; b < 3; ++b) {
      std::vector<const ValueTableLine*> expected;
      for (const Entered& each : model) {
        if (each.key == std::pair(a, b)) expected.push_back(each.line);
      }
      const IndexEntries::KeyValues values = key_values({a, b});
      const IndexEntries::Group* group = entries.groupOf(values);
      std::vector<const ValueTableLine*> listed;
      if (group) {
        ASSERT_FALSE(group->lines.empty()) << "an empty group stays";
        for (const LineIterator& line : group->lines) listed.push_back(line.line());
      }
      ASSERT_EQ(listed, expected) << a << ", " << b;
    }
  }
}

TEST_F(IndexEntriesTest, GroupsFollowAPlainListOfEnteredLinesOverRandomSteps) {
  const SharedPtr<ValueTableVorn> table(new ValueTableVorn());
  const int32_t first = table->addColumn(-1).id();
  table->addColumn(-1);
  const int32_t second = table->addColumn(-1).id();
  std::mt19937 random(11);
  const auto cell = [&] { return static_cast<int32_t>(random() % 3); };
  std::vector<LineIterator> lines;
  // The cells of each line in the two key columns.
  std::vector<std::pair<int32_t, int32_t>> keys;
  for (int i = 0; i < 16; ++i) {
    keys.emplace_back(cell(), cell());
    const Value cells[] = {cell_of(keys.back().first), cell_of(cell()), cell_of(keys.back().second)};
    lines.push_back(table->add(cells));
  }
  SharedPtr<IndexEntries> entries = SharedPtr<IndexEntries>::make(ColumnIDs{first, second}, IndexFill::current);
  std::vector<Entered> model;
  const auto entered = [&](const ValueTableLine* line) {
    return std::ranges::find(model, line, &Entered::line) != model.end();
  };
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    const size_t at = random() % lines.size();
    const LineIterator& line = lines[at];
    const uint32_t choice = random() % 20;
    if (choice < 8) {
      if (entered(line.line())) {
        EXPECT_THROW(entries->addLine(table.get(), line), IllegalStateException);
      } else {
        entries->addLine(table.get(), line);
        model.push_back({line.line(), keys[at]});
      }
    } else if (choice < 14) {
      entries->removeLine(line);
      std::erase_if(model, [&](const Entered& each) { return each.line == line.line(); });
    } else if (choice < 17) {
      // The entries keep the cells that a line entered under, and it still leaves by its place.
      const bool inFirst = random() % 2 == 0;
      int32_t& key = inFirst ? keys[at].first : keys[at].second;
      key = cell();
      line.line()->set(inFirst ? first : second, cell_of(key));
    } else if (choice < 18) {
      SharedPtr<IndexEntries> copy = entries->copy();
      entries->leaveOut(IndexFill::forgotten);
      EXPECT_EQ(entries->size(), 0U);
      entries = std::move(copy);
    } else if (choice < 19) {
      entries->rebuild(table.get(), nullptr);
      EXPECT_TRUE(entries->current());
      model.clear();
      for (size_t i = 0; i < lines.size(); ++i) model.push_back({lines[i].line(), keys[i]});
    } else {
      entries->leaveOut(IndexFill::current);
      model.clear();
    }
    expect_same(*entries, model);
  }
}

TEST_F(IndexEntriesTest, PendingEntriesPutTheLinesEnteredSinceTheirTimeLastInTheOrderTheyEntered) {
  const SharedPtr<ValueTableVorn> table(new ValueTableVorn());
  const int32_t column = table->addColumn(-1).id();
  const Value zero[] = {Value(0)};
  std::vector<LineIterator> lines;
  for (int i = 0; i < 5; ++i) lines.push_back(table->add(zero));
  IndexJournal journal;
  journal.entered(lines[3]);
  const uint64_t since = journal.now();
  journal.entered(lines[4]);
  journal.entered(lines[1]);
  IndexEntries entries(ColumnIDs{column}, IndexFill::pending, since);
  entries.rebuild(table.get(), &journal);
  const IndexEntries::KeyValues key{Value(0)};
  const IndexEntries::Group* group = entries.groupOf(key);
  ASSERT_NE(group, nullptr);
  std::vector<const ValueTableLine*> listed;
  for (const LineIterator& line : group->lines) listed.push_back(line.line());
  EXPECT_EQ(listed, (std::vector<const ValueTableLine*>{lines[0].line(), lines[2].line(), lines[3].line(),
                                                        lines[4].line(), lines[1].line()}));
}

TEST_F(IndexEntriesTest, NumbersEqualByValueFindOneGroupAndFractionsHashApart) {
  const SharedPtr<ValueTableVorn> table(new ValueTableVorn());
  const int32_t column = table->addColumn(-1).id();
  struct Case {
    const char* entered;
    const char* sought;
    bool found;
  };
  const Case cases[] = {
      {"1.0", "1.00", true},
      {"0", "-0.000", true},
      {"-2.5", "-2.50", true},
      {"0.1", "0.2", false},
      {"0.25", "0.5", false},
      {"3", "-3", false},
      {"0.00000000000000000001", "0", false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.entered + std::string(" / ") + each.sought);
    const Value cell[] = {Value(Numeric::parse(each.entered))};
    IndexEntries entries(ColumnIDs{column}, IndexFill::current);
    entries.addLine(table.get(), table->add(cell));
    const IndexEntries::KeyValues sought{Value(Numeric::parse(each.sought))};
    EXPECT_EQ(entries.groupOf(sought) != nullptr, each.found);
    const IndexEntries::KeyValues key{cell[0]};
    // Fractions that share an integer part would otherwise share a hash and be told apart one by one.
    if (!each.found) {
      EXPECT_NE(IndexEntries::hashOf(key), IndexEntries::hashOf(sought));
    }
  }
}

// Two columns that add up to one total, as a part and its remainder do, and keys that swap their cells: each key is a
// hash of its own, so that the table need not tell the keys apart one by one.
TEST_F(IndexEntriesTest, KeysHashByEveryCellAndItsPlace) {
  constexpr int32_t kTotal = 4000;
  std::vector<int32_t> hashes;
  for (int32_t part = 0; part <= kTotal; ++part) {
    hashes.push_back(IndexEntries::hashOf(IndexEntries::KeyValues{Value(part), Value(kTotal - part)}));
  }
  std::ranges::sort(hashes);
  const auto distinct = std::distance(hashes.begin(), std::unique(hashes.begin(), hashes.end()));
  EXPECT_GE(distinct, kTotal - 1) << "at most a chance collision in 32 bits";

  for (const auto& [a, b] : {std::pair{Value(1), Value(2)}, {Value(u"x"), Value(u"y")}, {Value(0), Value(u"0")}}) {
    EXPECT_NE(IndexEntries::hashOf(IndexEntries::KeyValues{a, b}), IndexEntries::hashOf(IndexEntries::KeyValues{b, a}));
  }
  // One value is a key of its own, and not the first value of a longer one.
  EXPECT_NE(IndexEntries::hashOf(IndexEntries::KeyValues{Value(7)}),
            IndexEntries::hashOf(IndexEntries::KeyValues{Value(7), Value()}));
}

// A key reads Undefined in a column that the table lacks, and in a cell that holds Undefined: both are keys like any
// other, whichever columns come and go while the lines stand entered.
TEST_F(IndexEntriesTest, UndefinedCellsAndColumnsThatComeAndGoKeyLinesByTheirCellsAtEntry) {
  const SharedPtr<ValueTableVorn> table(new ValueTableVorn());
  const int32_t a = table->addColumn(-1).id();
  const int32_t b = table->addColumn(-1).id();
  constexpr int32_t kAbsent = 40;
  IndexEntries entries(ColumnIDs{a, b, kAbsent}, IndexFill::current);
  const auto enter = [&](std::vector<Value> cells) {
    const LineIterator line = table->add(cells);
    entries.addLine(table.get(), line);
    return line.line();
  };
  const auto lines_of = [&](std::vector<Value> key) {
    std::vector<const ValueTableLine*> lines;
    if (const IndexEntries::Group* group = entries.groupOf(key)) {
      for (const LineIterator& line : group->lines) lines.push_back(line.line());
    }
    return lines;
  };
  using Lines = std::vector<const ValueTableLine*>;
  const Value u;
  const ValueTableLine* both = enter({Value(1), Value(2)});
  const ValueTableLine* first = enter({Value(1)});
  const ValueTableLine* second = enter({u, Value(1)});
  const ValueTableLine* neither = enter({});
  EXPECT_EQ(lines_of({Value(1), Value(2), u}), Lines{both});
  EXPECT_EQ(lines_of({Value(1), u, u}), Lines{first});
  EXPECT_EQ(lines_of({u, Value(1), u}), Lines{second});
  EXPECT_EQ(lines_of({u, u, u}), Lines{neither});
  EXPECT_EQ(lines_of({Value(1), Value(2), Value(3)}), Lines{});
  EXPECT_EQ(lines_of({Value(1), Value(2)}), Lines{}) << "a key of fewer columns";

  // The column comes, and lines that enter now read its cells; those entered before keep their key.
  // Cells stand at the columns' value positions: the new column takes the last one.
  table->insertColumn(0, kAbsent);
  const ValueTableLine* third = enter({Value(1), Value(2), Value(3)});
  const ValueTableLine* blank = enter({Value(1), Value(2), u});
  EXPECT_EQ(lines_of({Value(1), Value(2), Value(3)}), Lines{third});
  EXPECT_EQ(lines_of({Value(1), Value(2), u}), (Lines{both, blank}));
  // Moved, it is still read by its ID; gone, it reads Undefined again.
  table->moveColumn(kAbsent, 1);
  const ValueTableLine* moved = enter({Value(1), Value(2), Value(3)});
  EXPECT_EQ(lines_of({Value(1), Value(2), Value(3)}), (Lines{third, moved}));
  table->removeColumn(kAbsent);
  const ValueTableLine* after = enter({Value(1), Value(2)});
  EXPECT_EQ(lines_of({Value(1), Value(2), u}), (Lines{both, blank, after}));
  const SharedPtr<IndexEntries> copy = entries.copy();
  ASSERT_TRUE(copy->groupOf(std::vector<Value>{Value(1), Value(2), u}));
  EXPECT_EQ(copy->groupOf(std::vector<Value>{Value(1), Value(2), u})->lines.size(), 3U);
}

}  // namespace
}  // namespace vorn::test
