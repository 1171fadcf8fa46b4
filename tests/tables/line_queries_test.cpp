/*
 * Checks how a value table sorts, finds, totals and groups its lines, including lines nested under
 * other lines. Tests put a few literal rows into the fixture's table, run a query on it and read
 * back cells or line ids, since sorting and grouping change the table in place. Queries name
 * columns by ID, while cells are read by position, so columnID() translates between the two. The
 * last test builds its expected groups with a simple linear search and compares them with the
 * table's answer over random rows.
 */
#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vorn/base/com/implements.h>
#include <vorn/collections/array.h>
#include <vorn/tables/value_table_vorn.h>
#include <vorn/values/binary_data.h>
#include <vorn/values/type.h>

#include "support/process_test.h"
#include "support/type_patterns.h"

namespace vorn::test {
namespace {

class QueriesTest : public ProcessTest {
 protected:
  SharedPtr<ValueTableVorn> table{new ValueTableVorn(4)};

  // One line for each row of cells, in a table of as many untyped columns as the first row has.
  void fill(const std::vector<std::vector<Value>>& rows) {
    while (table->getColumnCount() < rows.front().size()) table->addColumn(-1);
    // Lines are appended, so a second call adds to those already there, and columns added
    // beforehand keep their type and come first. The rows must not be empty, because front() is
    // read above.
    for (const auto& row : rows) {
      ValueTableLine* line = table->add().line();
      for (uint32_t c = 0; c < row.size(); ++c) line->setAt(c, row[c]);
    }
  }

  // Takes the column's position, not its ID, and returns the top-level cells in their present
  // order; children are left out.
  std::vector<Value> column(uint32_t index) {
    std::vector<Value> cells;
    for (uint32_t i = 0; i < table->size(); ++i) cells.push_back(table->lineAt(i)->getAt(index));
    return cells;
  }

  // An id stays with its line when the line moves, so {0, 2, 1} means that the second and third
  // lines added have changed places.
  std::vector<int32_t> ids() {
    std::vector<int32_t> found;
    for (uint32_t i = 0; i < table->size(); ++i) found.push_back(table->lineAt(i)->id());
    return found;
  }
};

// The size check comes first, so that expected[i] is never read past its end. Equality is asked of
// the actual cell, with the expected value as the argument.
MATCHER_P(HoldsValues, expected, "") {
  if (arg.size() != expected.size()) return false;
  for (size_t i = 0; i < arg.size(); ++i) {
    if (!arg[i].equals(expected[i])) return false;
  }
  return true;
}

TEST_F(QueriesTest, ValuesOfDifferentTypesSortByTypeThenValue) {
  fill({{Value(10)}, {Value()}, {Value(u"x")}, {Value(2)}, {Value(true)}, {Value(false)}});
  const VTSortParam key(table->columnID(0), 0);
  table->sort({&key, 1}, false);
  // The types come in the order empty, boolean, number, text. Within the numbers 2 precedes 10,
  // which a comparison as text would reverse.
  EXPECT_THAT(column(0),
              HoldsValues(std::vector<Value>{Value(), Value(false), Value(true), Value(2), Value(10), Value(u"x")}));
}

TEST_F(QueriesTest, NumbersSortByValueWhateverTheirLength) {
  const char* const texts[] = {
      "3",           "-2.5",       "1234567890123", "0",           "0.0000000001", "-0.000000001",
      "2.999999999", "1000000000", "-1234567890.5", "3.0000000001"};
  std::vector<std::vector<Value>> rows;
  for (const char* text : texts) rows.push_back({Value(Numeric::parse(text))});
  fill(rows);
  const VTSortParam key(table->columnID(0), 0);
  table->sort({&key, 1}, false);
  std::vector<Value> sorted;
  // The neighbours 2.999999999, 3 and 3.0000000001 come out wrong if fractions are cut or rounded,
  // and 1234567890123 does not fit in 32 bits.
  for (const char* text : {"-1234567890.5", "-2.5", "-0.000000001", "0", "0.0000000001", "2.999999999", "3",
                           "3.0000000001", "1000000000", "1234567890123"}) {
    sorted.emplace_back(Numeric::parse(text));
  }
  EXPECT_THAT(column(0), HoldsValues(sorted));
}

TEST_F(QueriesTest, TextSortsIgnoringCaseAndTrailingSpaces) {
  fill({{Value(u"b"), Value(1)}, {Value(u"A"), Value(2)}, {Value(u"a "), Value(3)}});
  // The second key sorts descending. "A" and "a " tie on the first key, so the numbers decide and
  // 3 comes before 2; "b" with 1 stays last.
  const VTSortParam keys[] = {{table->columnID(0), 0}, {table->columnID(1), 1}};
  table->sort(keys, false);
  EXPECT_THAT(column(1), HoldsValues(std::vector<Value>{Value(3), Value(2), Value(1)}));
}

TEST_F(QueriesTest, BinaryDataSortsByContentsAndBesideOtherObjectsByText) {
  // The length comes from strlen, so the bytes passed in must not contain a zero.
  const auto binary = [](const char* bytes) {
    return Value(query<IValue>(create_binary_data_val(bytes, std::strlen(bytes))).get());
  };
  const Value array(query<IValue>(create_value_array()).get());
  // FE is a prefix of FE 01 and must sort before it, which the numbers 2 and 3 in the second
  // column show.
  fill({{binary("\xFF"), Value(0)}, {array, Value(1)}, {binary("\xFE"), Value(2)}, {binary("\xFE\x01"), Value(3)}});
  const VTSortParam key(table->columnID(0), 0);
  table->sort({&key, 1}, false);
  // An Array's text sorts before the hexadecimal digits "FE" and "FF" of these BinaryData values.
  EXPECT_THAT(column(1), HoldsValues(std::vector<Value>{Value(1), Value(2), Value(3), Value(0)}));
}

TEST_F(QueriesTest, UnknownSortKeysAreSkipped) {
  fill({{Value(3)}, {Value(1)}, {Value(2)}});
  const VTSortParam unknown(99, 0);
  table->sort({&unknown, 1}, false);
  EXPECT_EQ(ids(), (std::vector<int32_t>{0, 1, 2}));
  // The known key after the unknown one must still count: descending, the cells become 3, 2, 1,
  // which are the ids 0, 2, 1.
  const VTSortParam keys[] = {{99, 0}, {table->columnID(0), 1}};
  table->sort(keys, false);
  EXPECT_EQ(ids(), (std::vector<int32_t>{0, 2, 1}));
}

TEST_F(QueriesTest, ARecursiveSortOrdersEveryChildrenList) {
  fill({{Value(2)}, {Value(1)}});
  // The page is held by pointer across both sorts, although its parent, the line with 2, moves to
  // second place in the first of them.
  ValueTablePage* children = table->lineAt(0)->children();
  for (int v : {5, 4, 6}) children->add().line()->setAt(0, Value(v));
  const VTSortParam key(table->columnID(0), 0);
  table->sort({&key, 1}, false);
  // Without recursion the children keep the order in which they were added, so 5 is still first.
  EXPECT_TRUE(children->lineAt(0)->getAt(0).equals(5));
  table->sort({&key, 1}, true);
  EXPECT_TRUE(children->lineAt(0)->getAt(0).equals(4));
  EXPECT_TRUE(table->lineAt(0)->getAt(0).equals(1));
}

// Answers at random, and throws after a number of calls.
class WildComparer final : public Implements<WildComparer, ICompareValues> {
 public:
  // A negative number means that it never throws. Otherwise that many calls are answered and the
  // next one throws, so 0 fails on the very first comparison.
  explicit WildComparer(int throwAfter) : throwAfter_(throwAfter) {}
  int32_t compare(IValue*, IValue*) override {
    if (throwAfter_ >= 0 && calls_++ == throwAfter_) throw std::runtime_error("comparer");
    // The remainder 0, 1 or 2 becomes -1, 0 or 1, with no regard to the values, so the answers
    // need not form any consistent order.
    return static_cast<int32_t>(random_() % 3) - 1;
  }

 private:
  // The fixed seed makes every new comparer give the same sequence of answers.
  std::mt19937 random_{7};
  int throwAfter_;
  int calls_ = 0;
};

TEST_F(QueriesTest, AComparerThatAnswersAtRandomOrThrowsKeepsEveryLine) {
  for (int i = 0; i < 300; ++i) fill({{Value(i)}});
  const VTSortParam key(table->columnID(0), 0);
  // Each pass sorts the order that the previous one left. The sort has to make more than 1500
  // comparisons for these 300 lines, or the last pass would not throw.
  for (const int throwAfter : {-1, 0, 500, 1500}) {
    InterfacePtr<ICompareValues> comparer = make<WildComparer>(throwAfter);
    if (throwAfter < 0) {
      table->sort({&key, 1}, false, comparer.get());
    } else {
      EXPECT_THROW(table->sort({&key, 1}, false, comparer.get()), std::runtime_error);
    }
    std::vector<int32_t> found = ids();
    std::sort(found.begin(), found.end());
    // Sorted ids that run from 0 to 299 show that no line was lost or doubled. The loop after it
    // checks that each line's own index agrees with its place, even after an interrupted sort.
    for (int32_t i = 0; i < 300; ++i) ASSERT_EQ(found[i], i);
    for (uint32_t i = 0; i < 300; ++i) ASSERT_EQ(table->lineAt(i)->index(), i);
  }
}

TEST_F(QueriesTest, FindMindsCaseAndTypeAndSkipsColumnsThatCannotHoldTheValue) {
  // Added before fill(), so this typed column is the first one and fill() adds only the untyped
  // second.
  table->addColumn(-1, pattern_of(uR"({"S",10,1})"));
  fill({{Value(u"5"), Value(u"ABC")}, {Value(u"x"), Value(5)}});
  // The text "5" in the first line is no match for the number 5, so the second line is found.
  EXPECT_EQ(table->find(Value(5), {}, false).hash(), 1);
  EXPECT_TRUE(table->find(Value(u"abc"), {}, false).valid());
  // Two kinds of failure are told apart: a search without a match gives a valid iterator whose
  // line is null, while an unknown column gives an invalid iterator.
  EXPECT_EQ(table->find(Value(u"abc"), {}, false).line(), nullptr);
  const int32_t unknown = 99;
  EXPECT_FALSE(table->find(Value(5), {&unknown, 1}, false).valid());
  const int32_t typed = table->columnID(0);
  LineIterator none = table->find(Value(5), {&typed, 1}, false);
  EXPECT_TRUE(none.valid());
  EXPECT_EQ(none.line(), nullptr);
}

TEST_F(QueriesTest, ARecursiveFindReturnsAChildBeforeLaterLines) {
  fill({{Value(1)}, {Value(2)}});
  LineIterator child = table->lineAt(0)->children()->add();
  child.line()->setAt(0, Value(2));
  EXPECT_EQ(table->find(Value(2), {}, true).line(), child.line());
  // The iterator belongs to the page on which the line was found, here the children of the first
  // line and not the table itself.
  EXPECT_EQ(table->find(Value(2), {}, true).page(), table->lineAt(0)->children());
  EXPECT_EQ(table->find(Value(2), {}, false).hash(), 1);
}

TEST_F(QueriesTest, FindByConditionsNeedsEveryOne) {
  const int32_t number = table->addColumn(-1, pattern_of(uR"({"N",5,0,0})")).id();
  fill({{Value(1), Value(u"a")}, {Value(2), Value(u"a")}, {Value(1), Value(u"b")}});
  const int32_t text = table->columnID(1);
  const VTFindParam both[] = {{number, Value(1)}, {text, Value(u"a")}};
  // The second line fails on the number and the third on the text, which leaves the first.
  ASSERT_EQ(table->find(both, false).size(), 1u);
  EXPECT_EQ(table->find(both, false)[0].hash(), 0);
  const VTFindParam typeless[] = {{number, Value(u"x")}};
  EXPECT_TRUE(table->find(typeless, false).empty());
  const VTFindParam unknown[] = {{99, Value()}};
  // A condition on an unknown column with an empty value rules out no line.
  EXPECT_EQ(table->find(unknown, false).size(), 3u);
}

TEST_F(QueriesTest, TotalsAddTheNumbersThatTheColumnAllows) {
  // The table has neither columns nor lines yet, and the total is the number 0, not an empty
  // value.
  EXPECT_TRUE(table->total(0, false).equals(0));
  fill({{Value(1)}, {Value(u"5")}, {Value()}, {Value(Numeric::parse("2.5"))}});
  // Only 1 and 2.5 are added; the text "5" is not converted.
  EXPECT_TRUE(table->total(table->columnID(0), false).equals(Numeric::parse("3.5")));
  EXPECT_TRUE(table->total(99, false).equals(0));
  table->setTypeDomainPatternAt(0, pattern_of(uR"({"S"},{"D"})"));
  // Once the column's types include no number, the total is an empty value instead of 0.
  EXPECT_TRUE(table->total(table->columnID(0), false).equals(Value()));
}

TEST_F(QueriesTest, ARecursiveTotalSkipsChildrenOfAParentWithoutANumber) {
  fill({{Value(1)}, {Value()}});
  for (uint32_t i = 0; i < 2; ++i) table->lineAt(i)->children()->add().line()->setAt(0, Value(10));
  // The first parent gives 1 + 10. The second parent's cell is empty, so its child's 10 is left
  // out; counting it would give 21.
  EXPECT_TRUE(table->total(table->columnID(0), true).equals(11));
  EXPECT_TRUE(table->total(table->columnID(0), false).equals(1));
}

TEST_F(QueriesTest, GroupingFoldsLinesIntoTheFirstOfEachGroup) {
  fill({{Value(u"A"), Value(1)}, {Value(u"B"), Value(2)}, {Value(u"A"), Value(3)}});
  const int32_t group = table->columnID(0);
  const int32_t sum = table->columnID(1);
  table->groupBy({&group, 1}, {&sum, 1});
  EXPECT_EQ(ids(), (std::vector<int32_t>{0, 1}));
  EXPECT_THAT(column(0), HoldsValues(std::vector<Value>{Value(u"A"), Value(u"B")}));
  EXPECT_THAT(column(1), HoldsValues(std::vector<Value>{Value(4), Value(2)}));
  // The third line's 3 is now part of the first line's 4, so grouping leaves the grand total
  // unchanged.
  EXPECT_TRUE(table->total(sum, false).equals(6));
}

TEST_F(QueriesTest, GroupingSumsEachTotalColumnOfEachGroup) {
  fill({{Value(u"A"), Value(1), Value(10)},
        {Value(u"B"), Value(2), Value(20)},
        {Value(u"A"), Value(u"x"), Value(30)},
        {Value(u"B"), Value(4), Value(40)},
        {Value(u"A"), Value(Numeric::parse("0.5")), Value(50)},
        {Value(u"C"), Value(7), Value(u"y")}});
  // The type is set after fill() because the column does not exist before. Group C's only cell
  // here was the text "y", and its sum must be 0.
  table->setTypeDomainPatternAt(2, pattern_of(uR"({"N",5,0,0})"));
  const int32_t group = table->columnID(0);
  const int32_t sums[] = {table->columnID(1), table->columnID(2)};
  table->groupBy({&group, 1}, sums);
  EXPECT_THAT(column(0), HoldsValues(std::vector<Value>{Value(u"A"), Value(u"B"), Value(u"C")}));
  // The text "x" adds nothing to group A, so its sum is 1 + 0.5.
  EXPECT_THAT(column(1), HoldsValues(std::vector<Value>{Value(Numeric::parse("1.5")), Value(6), Value(7)}));
  EXPECT_THAT(column(2), HoldsValues(std::vector<Value>{Value(90), Value(60), Value(0)}));
}

TEST_F(QueriesTest, GroupingWithoutGroupColumnsFoldsEverythingAndStringsCountAsZero) {
  fill({{Value(u"x")}, {Value(2)}, {Value(u"y")}, {Value(3)}});
  const int32_t sum = table->columnID(0);
  table->groupBy({}, {&sum, 1});
  // The surviving line held the text "x", which the sum 2 + 3 replaces.
  EXPECT_THAT(column(0), HoldsValues(std::vector<Value>{Value(5)}));
}

TEST_F(QueriesTest, GroupingKeepsNumbersThatDifferOnlyInTheirFraction) {
  for (int i = 0; i < 50; ++i)
    fill({{Value(Numeric::parse("1.1")), Value(1)}, {Value(Numeric::parse("1.2")), Value(1)}});
  const int32_t group = table->columnID(0);
  const int32_t sum = table->columnID(1);
  table->groupBy({&group, 1}, {&sum, 1});
  // The keys 1.1 and 1.2 alternate over 100 lines. Grouping by the integer part alone would leave
  // a single line with 100.
  EXPECT_THAT(column(1), HoldsValues(std::vector<Value>{Value(50), Value(50)}));
  EXPECT_EQ(table->lineAt(1)->index(), 1u);
}

/// A text of another class that reports the String type: a String of its text is equal to it, but it is equal only to
/// itself.
struct StrictText final : Implements<StrictText, IValue> {
  explicit StrictText(WString text) : text(std::move(text)) {}

  IType* getIType() override { return Type(TypeCode::String).getIType(); }
  const void* getDataPtr() override { return &text; }
  bool getBoolean(bool& /*out*/) override { return false; }
  bool getNumeric(Numeric& /*out*/) override { return false; }
  bool getString(WString& out) override { return out = text, true; }
  bool getDate(Date& /*out*/) override { return false; }
  bool isEqual(IValue* other) override { return other == this; }
  int32_t hashCode() override { return 0; }

  const WString text;
};

// The later line's cell is asked whether it equals the leader's, and here it says no.
TEST_F(QueriesTest, GroupingAsksTheLaterLinesCells) {
  const Value strict(make<StrictText>(WString(u"A")).get());
  // Establishes that the answer depends on which side is asked: the plain String accepts the
  // strict text. Were the leader's cell asked, both lines would fold into one with the sum 3.
  ASSERT_TRUE(Value(u"A").equals(strict));
  fill({{Value(u"A"), Value(1)}, {strict, Value(2)}});
  const int32_t group = table->columnID(0);
  const int32_t sum = table->columnID(1);
  table->groupBy({&group, 1}, {&sum, 1});
  EXPECT_EQ(ids(), (std::vector<int32_t>{0, 1}));
  EXPECT_THAT(column(1), HoldsValues(std::vector<Value>{Value(1), Value(2)}));
}

TEST_F(QueriesTest, GroupingFollowsAPlainListOfGroupsOverRandomCells) {
  std::mt19937 random(23);
  // Numbers that share an integer part, numbers and texts that look alike, and numbers too long for a double; each
  // cell a value of its own.
  const std::vector<std::string> kinds = {
      "N0.1", "N0.2", "N1", "N-1", "S1", "U", "N100000000000000000000", "N100000000000000000000.5"};
  // The first character picks the type: N a number, S a text, anything else an empty value. "N1"
  // and "S1" thus give the number 1 and the text "1", which must not share a group.
  const auto cell = [&](size_t kind) {
    const std::string& text = kinds[kind];
    if (text[0] == 'N') return Value(Numeric::parse(text.substr(1)));
    return text[0] == 'S' ? Value(WString(std::u16string(text.begin() + 1, text.end()))) : Value();
  };
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    // fill() appends, so every round needs a new table to start without the previous round's
    // lines.
    table = SharedPtr<ValueTableVorn>(new ValueTableVorn(4));
    // The groups in the order of their first lines, each with its cells and its sum.
    std::vector<std::pair<std::pair<size_t, size_t>, int>> groups;
    std::vector<std::vector<Value>> rows;
    for (int i = 0; i < 60; ++i) {
      // The braces fix the order of the two random calls, so the seed gives the same rows
      // everywhere.
      const std::pair<size_t, size_t> key{random() % kinds.size(), random() % kinds.size()};
      const int amount = static_cast<int>(random() % 10);
      rows.push_back({cell(key.first), cell(key.second), Value(amount)});
      // Comparing indexes into kinds is enough, because no two kinds are equal values. A new key
      // goes to the end, which keeps the groups in the order of their first lines.
      const auto group = std::ranges::find(groups, key, &std::pair<std::pair<size_t, size_t>, int>::first);
      if (group == groups.end()) {
        groups.emplace_back(key, amount);
      } else {
        group->second += amount;
      }
    }
    fill(rows);
    const int32_t keys[] = {table->columnID(0), table->columnID(1)};
    const int32_t sum = table->columnID(2);
    table->groupBy(keys, {&sum, 1});
    std::vector<Value> first;
    std::vector<Value> second;
    std::vector<Value> sums;
    for (const auto& [key, total] : groups) {
      first.push_back(cell(key.first));
      second.push_back(cell(key.second));
      sums.emplace_back(total);
    }
    EXPECT_THAT(column(0), HoldsValues(first));
    EXPECT_THAT(column(1), HoldsValues(second));
    EXPECT_THAT(column(2), HoldsValues(sums));
  }
}

}  // namespace
}  // namespace vorn::test
