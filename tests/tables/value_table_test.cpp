/*
 * Works value tables mostly as a script would, calling methods and setting properties by name, and
 * through their interfaces where a script can't reach. Results are compared as text: a row is its
 * cells with spaces between, rows are parted by commas, and "?" stands for an undefined value. A
 * refused call is compared with the expected refusal, and the table is often shown again
 * afterwards to prove that it didn't change. Later tests cover subscribers, row choice by a
 * registered service, walks, columns, stored bodies and failing allocations.
 */
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/base/com/implements.h>
#include <vorn/base/io/failures.h>
#include <vorn/collections/structure.h>
#include <vorn/errors/exception_object.h>
#include <vorn/errors/exceptions.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>
#include <vorn/script/connection_point.h>
#include <vorn/script/context_info.h>
#include <vorn/script/enumerator.h>
#include <vorn/tables/value_table.h>

#include "support/allocation_watch.h"
#include "support/process_test.h"
#include "support/raised.h"
#include "support/refusals.h"
#include "support/script.h"
#include "support/stored_values.h"
#include "tables/member_numbers.h"
#include "tables/script_tables.h"
#include "tables/subscriber.h"

namespace vorn::test {
namespace {

class ValueTableTest : public ProcessTest {
 protected:
  /// The table of the Sort examples: (b, 1), (a, 2), (a, 3) in Name, Qty.
  static Value names_and_quantities() { return table_of({u"Name", u"Qty"}, {{u"b", 1}, {u"a", 2}, {u"a", 3}}); }
};

TEST_F(ValueTableTest, SortTakesColumnsWithDirections) {
  // Column names and direction words are read in any case, the direction also in Russian. An
  // unknown second word means ascending, and an empty piece between commas is skipped. When a
  // column is named twice the first mention decides, so "Qty Desc, Qty" sorts downwards.
  const struct {
    const char16_t* keys;
    const char* rows;
  } cases[] = {
      {u"Name, Qty Desc", "a 3, a 2, b 1"}, {u"Name DESC, Qty", "b 1, a 2, a 3"},
      {u"name убыв,,qty", "b 1, a 2, a 3"}, {u"Name Whatever, Qty Asc", "a 2, a 3, b 1"},
      {u"Qty Desc, Qty", "a 3, a 2, b 1"},
  };
  for (const auto& [keys, rows] : cases) {
    SCOPED_TRACE(utf8(keys));
    const Value table = names_and_quantities();
    call_method(table, u"Sort", {Value(WString(keys))});
    EXPECT_EQ(shown(table), rows);
  }

  const Value table = names_and_quantities();
  // Three words in one piece, or a piece of blanks alone, make the text itself wrong. An unknown
  // column raises a different error, checked next.
  for (const char16_t* keys : {u"Name Up Down", u" , ", u"", u"Name, , Qty"}) {
    EXPECT_EQ(refusal_of_call(table, u"Sort", {Value(WString(keys))}), wrong_value(0)) << utf8(keys);
  }
  EXPECT_EQ(refusal_of_call(table, u"Sort", {u"Price"}), text_of("IDS_VT_COLUMNCODE_ERROR"));
  // Only spaces part the words of a key.
  EXPECT_EQ(refusal_of_call(table, u"Sort", {u"Name\tDesc"}), text_of("IDS_VT_COLUMNCODE_ERROR"));
  // Refusals count arguments from 0, so this one is about the second, which must be a comparer and
  // not a text.
  EXPECT_EQ(refusal_of_call(table, u"Sort", {u"Name", u"order"}), wrong_type(1));
  // The order left by the last sort that worked: none of the refused ones touched it.
  EXPECT_EQ(shown(table), "b 1, a 2, a 3");
}

TEST_F(ValueTableTest, RowPositionsAreCheckedAsTheExactNumber) {
  const Value table = names_and_quantities();
  const Value other = names_and_quantities();
  // This is 2 to the power 32, whose low 32 bits are 0. Cut to 32 bits before the check, it would
  // name the first row.
  const Value big = Numeric::parse("4294967296");
  const Refusal badIndex = collect_error_bad_index();
  const Refusal badOffset = collect_error_bad_offset();

  EXPECT_EQ(refusal_of_call(table, u"Delete", {3}), badIndex);
  EXPECT_EQ(refusal_of_call(table, u"Delete", {big}), badIndex);
  EXPECT_EQ(refusal_of_call(table, u"Delete", {-1}), badIndex);
  // A row of another table is told apart from a bad index and from a value of the wrong type by
  // its own text.
  EXPECT_EQ(refusal_of_call(table, u"Delete", {call_method(other, u"Get", {0})}),
            wrong_value(0, load_own_wstring("IDS_VT_UNKNOWN_ROW_ERROR")));
  EXPECT_EQ(refusal_of_call(table, u"Delete", {construct(u"Structure")}), wrong_type(0));
  EXPECT_EQ(refusal_of_call(table, u"Get", {-0.5}), badIndex);
  EXPECT_EQ(refusal_of_call(table, u"Get", {big}), badIndex);
  EXPECT_EQ(refusal_of_call(table, u"Get", {u"first"}), wrong_type(0));
  EXPECT_EQ(refusal_of_call(table, u"Move", {0, -1}), badOffset);
  EXPECT_EQ(refusal_of_call(table, u"Move", {-1, 1}), badIndex);
  // One more than 2 to the power 32: cut to 32 bits it would be 1, a move that is allowed.
  EXPECT_EQ(refusal_of_call(table, u"Move", {0, Numeric::parse("4294967297")}), badOffset);
  // The exact sum is -0.2, below the first row, so the move is refused although both integer parts
  // are 0.
  EXPECT_EQ(refusal_of_call(table, u"Move", {0.5, -0.7}), badOffset);
  EXPECT_EQ(shown(table), "b 1, a 2, a 3");

  EXPECT_EQ(shown(call_method(table, u"Get", {0.9})), "b 1");
  // The last row, given as an object, moves up by two places to the front.
  call_method(table, u"Move", {call_method(table, u"Get", {2}), -2});
  EXPECT_EQ(shown(table), "a 3, b 1, a 2");
  call_method(table, u"Delete", {call_method(table, u"Get", {1})});
  // The integer part is taken: 1.5 deletes row 1, and only "a 3" is left.
  call_method(table, u"Delete", {1.5});
  EXPECT_EQ(shown(table), "a 3");

  // Any position outside the rows appends; Insert and Delete take the integer part alone, so -0.5 is the first place.
  const std::pair<Value, const char16_t*> inserts[] = {
      {1000000, u"million"}, {big, u"big"}, {-1, u"minus one"}, {-0.5, u"minus half"}, {0, u"zero"}};
  // Each insert works on the table the one before it left. The first three positions lie outside
  // the rows and append in turn; -0.5 then takes the first place, and 0 goes in front of that.
  for (const auto& [index, label] : inserts) call_method(call_method(table, u"Insert", {index}), u"Set", {0, label});
  EXPECT_EQ(shown(table), "zero ?, minus half ?, a 3, million ?, big ?, minus one ?");
  call_method(table, u"Delete", {-0.5});
  EXPECT_EQ(shown(table), "minus half ?, a 3, million ?, big ?, minus one ?");
  EXPECT_EQ(shown(call_method(table, u"IndexOf", {call_method(table, u"Get", {1})})), "1");
  // IndexOf answers -1 for another table's row but refuses a number, which can't be a row at all.
  EXPECT_EQ(shown(call_method(table, u"IndexOf", {call_method(other, u"Get", {1})})), "-1");
  EXPECT_EQ(refusal_of_call(table, u"IndexOf", {1}), wrong_type(0));
}

TEST_F(ValueTableTest, EveryPositionReadsItsNumberByOneRule) {
  // The rows hold 0, 1, 2 in A and 10, 11, 12 in B; the indexes are on A, on B and on both.
  const auto fresh = [] {
    const Value table = table_of({u"A", u"B"}, {{0, 10}, {1, 11}, {2, 12}});
    for (const char16_t* key : {u"A", u"B", u"A, B"}) {
      call_method(get_property(table, u"Indexes"), u"Add", {Value(WString(key))});
    }
    return table;
  };
  // Reads a script number back as an index, for comparison with the expected position.
  const auto number = [](const Value& value) {
    Numeric read;
    value.getNumeric(read);
    return static_cast<uint32_t>(read);
  };
  // Can't clash with a real answer: the tables here have at most three rows, columns or indexes.
  constexpr uint32_t kTaken = 0xFFFFFFFF;
  /// Where an operation acted, given a position, or kTaken when it does not show where; nothing when it refused.
  using Act = std::function<std::optional<uint32_t>(const Value& table, const Value& position)>;
  // The wrapped call returns its result through `at`, because refusal_of hands back only the
  // refusal. A refusal becomes an empty optional, so one comparison covers both outcomes.
  const auto refused_or = [](auto act) -> std::optional<uint32_t> {
    std::optional<uint32_t> at;
    if (refusal_of([&] { at = act(); })) return std::nullopt;
    return at;
  };
  // Finds which item was deleted as the first place where the two lists differ: "A", "B", "A, B"
  // against "A", "A, B" differ at 1. When the last item went, the shorter list ends there and that
  // place is returned.
  const auto gone = [](const std::vector<std::string>& before, const std::vector<std::string>& after) {
    for (uint32_t i = 0; i < before.size(); ++i) {
      if (i >= after.size() || before[i] != after[i]) return i;
    }
    return static_cast<uint32_t>(before.size());
  };
  const auto names = [](const Value& collection) {
    std::vector<std::string> shownItems;
    for (const Value& item : items_of(collection)) shownItems.push_back(shown(item));
    return shownItems;
  };
  // One entry per operation that takes a position, each reporting where it acted, so that the loop
  // below can put the same positions to them all.
  const struct {
    const char* operation;
    uint32_t count;
    // An inserting operation appends when the position lies outside, where the others refuse.
    bool inserts;
    /// Whether the operation reads the integer part alone, so that a fraction above -1 names the first place.
    bool whole;
    Act act;
  } operations[] = {
      {"rows' Get", 3, false, false,
       [&](const Value& table, const Value& at) {
         // Column A holds each row's own number, so the cell read is the row's position.
         return refused_or([&] { return number(call_method(call_method(table, u"Get", {at}), u"Get", {0})); });
       }},
      {"rows' Delete", 3, false, true,
       [&](const Value& table, const Value& at) {
         return refused_or([&] {
           call_method(table, u"Delete", {at});
           const uint32_t deleted = gone({"0 10", "1 11", "2 12"}, names(table));
           // The indexes have followed.
           EXPECT_TRUE(call_method(table, u"Find", {Value(deleted), u"A"}).equals(Value()));
           return deleted;
         });
       }},
      {"rows' Insert", 3, true, true,
       [&](const Value& table, const Value& at) {
         // The new row is marked with 9 in A and then looked up, which shows where it landed and
         // that the index on A knows it.
         return refused_or([&] {
           call_method(call_method(table, u"Insert", {at}), u"Set", {0, 9});
           return number(call_method(table, u"IndexOf", {call_method(table, u"Find", {9, u"A"})}));
         });
       }},
      // A move by no place shows only whether it took the position.
      {"rows' Move", 3, false, false,
       [&](const Value& table, const Value& at) {
         return refused_or([&] {
           call_method(table, u"Move", {at, 0});
           EXPECT_EQ(names(table), (std::vector<std::string>{"0 10", "1 11", "2 12"}));
           return kTaken;
         });
       }},
      {"a row's Get", 2, false, false,
       [&](const Value& table, const Value& at) {
         // Row 0 holds 0 and 10, so dividing by 10 gives the column's position.
         return refused_or([&] { return number(call_method(call_method(table, u"Get", {0}), u"Get", {at})) / 10; });
       }},
      {"Total", 2, false, true,
       [&](const Value& table, const Value& at) {
         // The columns add up to 3 and 33, so dividing by 33 gives 0 for A and 1 for B.
         return refused_or([&] { return number(call_method(table, u"Total", {at})) / 33; });
       }},
      {"columns' Get", 2, false, false,
       [&](const Value& table, const Value& at) {
         return refused_or([&] {
           const std::string name =
               shown(get_property(call_method(get_property(table, u"Columns"), u"Get", {at}), u"Name"));
           return name == "A" ? 0U : 1U;
         });
       }},
      {"columns' Insert", 2, true, true,
       [&](const Value& table, const Value& at) {
         return refused_or([&] {
           const Value columns = get_property(table, u"Columns");
           // The name N is new to the table, so finding it again gives the place of the inserted
           // column.
           call_method(columns, u"Insert", {at, u"N"});
           return number(call_method(columns, u"IndexOf", {call_method(columns, u"Find", {u"N"})}));
         });
       }},
      {"columns' Delete", 2, false, true,
       [&](const Value& table, const Value& at) {
         return refused_or([&] {
           const Value columns = get_property(table, u"Columns");
           call_method(columns, u"Delete", {at});
           // If the first column is B afterwards, A at position 0 was deleted; otherwise it was
           // the one at 1.
           return shown(get_property(call_method(columns, u"Get", {0}), u"Name")) == "B" ? 0U : 1U;
         });
       }},
      {"Indexes' Delete", 3, false, true,
       [&](const Value& table, const Value& at) {
         return refused_or([&] {
           const Value indexes = get_property(table, u"Indexes");
           call_method(indexes, u"Delete", {at});
           return gone({"A", "B", "A, B"}, names(indexes));
         });
       }},
  };
  for (const auto& [operation, count, inserts, whole, act] : operations) {
    SCOPED_TRACE(operation);
    // A number names its integer part. Where a position is read as the exact number, one below 0 names none, however
    // little below it lies; where the integer part alone is read, a fraction above -1 names the first place.
    const std::pair<Value, std::optional<uint32_t>> cases[] = {
        {Value(-1), std::nullopt},
        {Value(Numeric::parse("-0.5")), whole ? std::optional<uint32_t>(0) : std::nullopt},
        {Value(Numeric::parse("-1.5")), std::nullopt},
        {Value(Numeric::parse("-0.0")), 0},
        {Value(Numeric::parse("0.5")), 0},
        {Value(Numeric(count) - Numeric::parse("0.5")), count - 1},
        {Value(count), std::nullopt},
        {Value(Numeric::parse("4294967296")), std::nullopt},
        {Value(Numeric::parse("100000000000000000000.5")), std::nullopt},
    };
    for (const auto& [position, expected] : cases) {
      SCOPED_TRACE(shown(position));
      std::optional<uint32_t> acted = act(fresh(), position);
      // An operation that can't show its place is given the expected one, but only where one is
      // expected. Accepting a bad position therefore still fails.
      if (acted == kTaken && expected) acted = expected;
      // For an insert, a position that names nothing means the end: -1 on three rows expects place
      // 3.
      EXPECT_EQ(acted, inserts ? expected.value_or(count) : expected);
    }
  }
}

TEST_F(ValueTableTest, RowsOfLinesBelowATopLevelLineAreNoRowsOfTheTable) {
  const Value table = names_and_quantities();
  // The editing interface of the user interface may put lines under a line of a table.
  const auto edit = as_interface<IOxDataSourceEdit>(table);
  const InterfacePtr<IOxBookmark> parent = as_interface<IVTRow>(call_method(table, u"Get", {0}))->bookmark();
  // The last argument is the parent's bookmark, so the line goes under row 0 and not beside it.
  const InterfacePtr<IOxBookmark> added = edit->addLine(nullptr, IOxDataSourceEdit::kAfter, nullptr, parent.get());
  const Value below(query<IOxBookmarkRow>(added)->row());

  const Refusal unknownRow = wrong_value(0, load_own_wstring("IDS_VT_UNKNOWN_ROW_ERROR"));
  EXPECT_EQ(shown(call_method(table, u"IndexOf", {below})), "-1");
  // The row exists and belongs to this very table, yet it is refused like a foreign one, since
  // positions count top-level rows only.
  EXPECT_EQ(refusal_of_call(table, u"Delete", {below}), unknownRow);
  EXPECT_EQ(refusal_of_call(table, u"Move", {below, 1}), unknownRow);
  EXPECT_EQ(shown(table), "b 1, a 2, a 3");
}

/// A table, or the top level of a tree, with the rows 1 x, 2 y and 3 z in the columns A and B.
Value three_rows(bool tree) {
  if (!tree) return table_of({u"A", u"B"}, {{1, u"x"}, {2, u"y"}, {3, u"z"}});
  const Value made = construct(u"ValueTree");
  const Value columns = get_property(made, u"Columns");
  for (const char16_t* name : {u"A", u"B"}) call_method(columns, u"Add", {name});
  // For a tree the level is returned and not the tree itself. It has the row methods that a table
  // has.
  const Value level = get_property(made, u"Rows");
  for (const auto& [a, b] : {std::pair{1, u"x"}, {2, u"y"}, {3, u"z"}}) {
    const Value row = call_method(level, u"Add");
    call_method(row, u"Set", {0, a});
    call_method(row, u"Set", {1, b});
  }
  return level;
}

TEST_F(ValueTableTest, TablesAndTreeLevelsDifferOnlyWhereTheirRowsDo) {
  // Turns a refusal into text, so that a result and a refusal can stand in the same field of a
  // case.
  const auto refused = [](const Refusal& refusal) { return "refused: " + utf8(*refusal); };
  // An expected text is the call's result, a bar and the rows afterwards, or the refusal. In the
  // Sort case the level keeps the tab, so the word isn't known as a direction and the order stays
  // ascending. In the Move case the table adds 1.5 and 1.5 to 3, which is past the last row; the
  // level cuts both to 1 and moves row 1 to 2.
  const struct {
    const char16_t* method;
    std::vector<Value> args;
    std::string table;
    std::string level;
  } cases[] = {
      // Names in a column list or a sort text are trimmed in a table only.
      {u"Find", {2, u"A, B"}, "2 y | 1 x, 2 y, 3 z", refused(text_of("IDS_VT_COLUMNCODE_ERROR"))},
      {u"Sort", {u"A DESC\t"}, "? | 3 z, 2 y, 1 x", "? | 1 x, 2 y, 3 z"},
      // A table moves by the exact numbers, a level by their integer parts.
      {u"Move", {1.5, 1.5}, refused(collect_error_bad_offset()), "? | 1 x, 3 z, 2 y"},
      // A table reads every argument before it checks them, a level checks each before it reads the next.
      {u"Move", {5, u"one"}, refused(wrong_type(1)), refused(collect_error_bad_index())},
      {u"Sort", {u",", 5}, refused(wrong_type(1)), refused(wrong_value(0))},
  };
  for (const auto& [method, args, table, level] : cases) {
    SCOPED_TRACE(utf8(method) + " " + table);
    for (const bool tree : {false, true}) {
      // Built for each case and kind, since the sorts and moves change the rows.
      const Value rows = three_rows(tree);
      Value result;
      const Refusal refusal = refusal_of([&] { result = call_method(rows, method, ArgumentList(args)); });
      EXPECT_EQ(refusal ? refused(refusal) : shown(result) + " | " + shown(rows), tree ? level : table);
    }
  }

  // A table takes a tree's row for a row of another table; a level takes no table's row for a row.
  const Value table = three_rows(false);
  const Value level = three_rows(true);
  EXPECT_EQ(shown(call_method(table, u"IndexOf", {call_method(level, u"Get", {0})})), "-1");
  // The two kinds of row aren't treated alike: the table above answers -1, while the level refuses
  // the value's type.
  EXPECT_EQ(refusal_of_call(level, u"IndexOf", {call_method(table, u"Get", {0})}), wrong_type(0));
  EXPECT_EQ(refusal_of_call(level, u"Delete", {call_method(table, u"Get", {0})}), wrong_type(0));
}

TEST_F(ValueTableTest, ARowThatLeftIsNoLongerAmongTheRows) {
  for (const bool tree : {false, true}) {
    SCOPED_TRACE(tree ? "level" : "table");
    const Value rows = three_rows(tree);
    const Value gone = call_method(rows, u"Get", {0});
    call_method(rows, u"Delete", {0});
    EXPECT_EQ(shown(call_method(rows, u"IndexOf", {gone})), "-1");
    // A deleted row raises the bad index error, not the unknown row text that another table's row
    // gets. The rows that are left must not move.
    EXPECT_EQ(refusal_of_call(rows, u"Delete", {gone}), collect_error_bad_index());
    EXPECT_EQ(refusal_of_call(rows, u"Move", {gone, 1}), collect_error_bad_index());
    EXPECT_EQ(shown(rows), "2 y, 3 z");
  }
}

TEST_F(ValueTableTest, FindSearchesTheListedColumnsOrAll) {
  const Value table = table_of({u"A", u"B", u"C"}, {{1, 2, 5}, {5, 3, 4}, {4, 5, 6}});
  // Without a column list all columns are searched, and the first row has its 5 in C. With A and B
  // alone that row holds 1 and 2, so the second row is found.
  EXPECT_EQ(shown(call_method(table, u"Find", {5})), "1 2 5");
  EXPECT_EQ(shown(call_method(table, u"Find", {5, u""})), "1 2 5");
  EXPECT_EQ(shown(call_method(table, u"Find", {5, u"A,,B"})), "5 3 4");
  EXPECT_EQ(shown(call_method(table, u"Find", {7})), "?");
  // A piece of white space alone names no column.
  for (const char16_t* columns : {u"A, D", u"A, ,B", u" "}) {
    EXPECT_EQ(refusal_of_call(table, u"Find", {5, columns}), text_of("IDS_VT_COLUMNCODE_ERROR")) << utf8(columns);
  }
  // The name is matched in any case: 2 + 3 + 5 is 10. Position 2 is column C: 5 + 4 + 6 is 15.
  EXPECT_EQ(shown(call_method(table, u"Total", {u"b"})), "10");
  EXPECT_EQ(shown(call_method(table, u"Total", {2})), "15");
  EXPECT_EQ(refusal_of_call(table, u"Total", {u"D"}), wrong_value(0, load_own_wstring("IDS_VT_UNKNOWN_COLUMN_ERROR")));
  // A column is named by text or by number; a Boolean is neither and isn't converted.
  EXPECT_EQ(refusal_of_call(table, u"Total", {true}), wrong_type(0));
}

TEST_F(ValueTableTest, FindRowsMatchesEveryEntryOfTheFilter) {
  const Value table = names_and_quantities();
  // Each entry pairs a column's name with the value that a row must hold there.
  const Value filter = construct(u"Structure", {u"Name", u"a"});
  EXPECT_EQ(shown(call_method(table, u"FindRows", {filter})), "a 2, a 3");
  // A second entry narrows the result: of the two rows with "a" only the one with 3 is left.
  call_method(filter, u"Insert", {u"Qty", 3});
  EXPECT_EQ(shown(call_method(table, u"FindRows", {filter})), "a 3");
  // A name that is no column is an error, not a filter without matches.
  EXPECT_EQ(refusal_of_call(table, u"FindRows", {construct(u"Structure", {u"Price"})}),
            text_of("IDS_VT_COLUMNCODE_ERROR"));
  EXPECT_EQ(refusal_of_call(table, u"FindRows", {construct(u"Map")}), wrong_type(0));
}

TEST_F(ValueTableTest, CopyTakesTheChosenRowsAndColumns) {
  const Value table = names_and_quantities();
  const Value whole = call_method(table, u"Copy");
  // The table is changed after the copy was made, and the copy must keep its "b".
  call_method(call_method(table, u"Get", {0}), u"Set", {0, u"c"});
  EXPECT_EQ(shown(whole), "b 1, a 2, a 3");

  // An undefined first argument stands for all rows, which leaves room to choose columns alone.
  EXPECT_EQ(shown(call_method(table, u"Copy", {Value(), u"Qty"})), "1, 2, 3");
  // The columns come in the order of the list, so Qty stands before Name in the copy.
  EXPECT_EQ(shown(call_method(table, u"Copy", {construct(u"Structure", {u"Name", u"a"}), u"Qty, Name"})), "2 a, 3 a");
  const Value rows = construct(u"Array");
  call_method(rows, u"Add", {call_method(table, u"Get", {2})});
  // The array may hold rows of another table, and the copy takes them in the order of the array.
  call_method(rows, u"Add", {call_method(names_and_quantities(), u"Get", {0})});
  EXPECT_EQ(shown(call_method(table, u"Copy", {rows})), "a 3, b 1");

  const Value copied = call_method(table, u"Copy", {Value(), u"Qty"});
  EXPECT_EQ(shown(call_method(get_property(copied, u"Columns"), u"Count")), "1");
  // Copying columns takes no rows along, and without a list it takes all the columns.
  EXPECT_EQ(shown(call_method(table, u"CopyColumns", {u"Name"})), "");
  EXPECT_EQ(shown(call_method(get_property(call_method(table, u"CopyColumns"), u"Columns"), u"Count")), "2");

  // A name listed twice is refused here, even in another case, since both would become columns of
  // the copy.
  EXPECT_EQ(refusal_of_call(table, u"Copy", {Value(), u"Name, name"}), text_of("IDS_VT_COLUMNS_NOT_UNIQUE"));
  EXPECT_EQ(refusal_of_call(table, u"CopyColumns", {u"Qty,Qty"}), text_of("IDS_VT_COLUMNS_NOT_UNIQUE"));
  EXPECT_EQ(refusal_of_call(table, u"Copy", {1}), wrong_type(0));
  call_method(rows, u"Add", {1});
  // An array is the right type, so an item that is no row is reported as a wrong value.
  EXPECT_EQ(refusal_of_call(table, u"Copy", {rows}), wrong_value(0));
}

TEST_F(ValueTableTest, GroupByFoldsRowsAndKeepsOnlyTheListedColumns) {
  const Value table = table_of({u"A", u"B", u"C"}, {{1, 2, 10}, {1, 3, 20}, {2, 2, 30}});
  // The refusal is tried on a copy, and the table itself stays ready for the grouping below.
  const Value intersecting = call_method(table, u"Copy");
  const Refusal refusal = refusal_of_call(intersecting, u"GroupBy", {u"A, B", u"B"});
  ASSERT_TRUE(refusal);
  // The message names the column that stands in both lists, so it differs from the bare text in
  // the resources.
  EXPECT_NE(refusal->find(u"B"), WString::npos);
  EXPECT_NE(refusal, text_of("IDS_VT_GROUPBY_INTERSECT_ERROR"));

  // A named twice for grouping counts once. The two rows with 1 fold into one with 10 + 20 = 30,
  // and B, which is in neither list, goes.
  call_method(table, u"GroupBy", {u"A, A", u"C"});
  EXPECT_EQ(shown(table), "1 30, 2 30");
  EXPECT_EQ(shown(call_method(get_property(table, u"Columns"), u"Count")), "2");
}

TEST_F(ValueTableTest, SubscribersHearEveryChangeWhileNotificationsAreUnlocked) {
  const Value table = table_of({u"Name"});
  const auto subscriber = make<Subscriber>();
  const uint32_t cookie = advise(table._getIValue(), IOxDataSourceSink::kIid, subscriber.get());
  // Cookies start at 1.
  EXPECT_EQ(cookie, 1U);

  const Value row = call_method(table, u"Add");
  set_property(row, u"Name", u"a");
  call_method(table, u"Delete", {row});
  // The only row is deleted by now, yet the fill is still told, as one change of all data and not
  // cell by cell.
  call_method(table, u"FillValues", {0});
  EXPECT_EQ(subscriber->heard, (std::vector<std::string>{"lineAdded", "cellChanged", "lineDeleted", "dataChanged"}));

  const auto lock = as_interface<INotificationLock>(table);
  // The notifications stay locked until they are unlocked through the returned holder, which the
  // caller then has to delete.
  INotificationLock** holder = lock->lock();
  call_method(table, u"Add");
  (*holder)->lockNotification(false);
  delete holder;
  call_method(table, u"Clear");
  // Four before the lock and one for Clear: the row added under the lock was never told, not even
  // after unlocking.
  EXPECT_EQ(subscriber->heard.size(), 5U);
  EXPECT_EQ(subscriber->heard.back(), "dataChanged");
  // A copy starts without subscribers.
  call_method(call_method(table, u"Copy"), u"Add");
  EXPECT_EQ(subscriber->heard.size(), 5U);

  // `row` was deleted from the table above. Methods and properties alike refuse with one text
  // instead of answering from a line that is gone.
  for (const auto& refusal : {refusal_of_call(row, u"Get", {0}), refusal_of_call(row, u"Owner", {}),
                              refusal_of([&] { get_property(row, u"Name"); })}) {
    EXPECT_EQ(refusal, text_of("IDS_ERR_DELETED_ROW"));
  }
}

/// Follows the editing of lines too, and may unsubscribe itself when a line is added.
class EditingSubscriber final : public Implements<EditingSubscriber, IOxDataSourceSink, IOxDataSourceEditSink> {
 public:
  std::vector<std::string> heard;
  // Not owned. The test holds the connection point for as long as the subscriber may use it.
  IConnectionPoint* leaveFrom = nullptr;
  uint32_t cookie = 0;

  void lineAdded(IOxBookmark*) override {
    heard.emplace_back("lineAdded");
    // Leaves from inside the notification, so the table's list of subscribers changes while it is
    // being gone through.
    if (leaveFrom) leaveFrom->Unadvise(cookie);
  }
  void lineDeleted(IOxBookmark*) override {}
  void lineChanged(IOxBookmark*) override {}
  void cellChanged(IOxBookmark*, int32_t) override {}
  void dataChanged() override {}
  void columnAdded(int32_t) override {}
  void columnDeleted(int32_t) override {}
  void columnChanged(int32_t) override {}
  void columnsChanged() override {}
  void lineEditStarted(IOxBookmark*) override { heard.emplace_back("lineEditStarted"); }
  void lineEditFinished(IOxBookmark*, bool) override { heard.emplace_back("lineEditFinished"); }
};

TEST_F(ValueTableTest, SubscribersTakeTheFirstFreeSlot) {
  const Value table = table_of({u"A"});
  const auto container = as_interface<IConnectionPointContainer>(table);
  InterfacePtr<IConnectionPoint> point;
  // There is no connection point for the editing notifications. A subscriber to the data source
  // hears them as well if it has that interface, as the end of this test shows.
  EXPECT_EQ(container->FindConnectionPoint(IOxDataSourceEditSink::kIid, point.put()), CONNECT_E_NOCONNECTION);
  ASSERT_EQ(container->FindConnectionPoint(IOxDataSourceSink::kIid, point.put()), S_OK);

  std::vector<InterfacePtr<EditingSubscriber>> subscribers;
  // Five subscribers get the cookies 1 to 5 in order. Each remembers its own for leaving later.
  for (uint32_t expected = 1; expected <= 5; ++expected) {
    uint32_t cookie = 0;
    subscribers.push_back(make<EditingSubscriber>());
    EXPECT_EQ(point->Advise(static_cast<IOxDataSourceSink*>(subscribers.back().get()), &cookie), S_OK);
    EXPECT_EQ(cookie, expected);
    subscribers.back()->cookie = cookie;
  }
  // Leaves slot 2 free. Leaving a second time, or with cookie 0, finds no connection.
  EXPECT_EQ(point->Unadvise(2), S_OK);
  EXPECT_EQ(point->Unadvise(2), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(point->Unadvise(0), CONNECT_E_NOCONNECTION);
  uint32_t cookie = 0;
  // The freed slot is taken before the list grows, so this one gets 2 and the next gets 6.
  EXPECT_EQ(point->Advise(static_cast<IOxDataSourceSink*>(subscribers[1].get()), &cookie), S_OK);
  EXPECT_EQ(cookie, 2U);
  // The pointer made here goes at the end of the statement, so the table must keep the subscriber
  // alive itself.
  EXPECT_EQ(point->Advise(make<Subscriber>().get(), &cookie), S_OK);
  EXPECT_EQ(cookie, 6U);

  // One that leaves while it is told is not told again; the others still hear that change.
  subscribers[0]->leaveFrom = point.get();
  const auto source = as_interface<IOxDataSourceEdit>(table);
  // Tells "lineAdded" and then "lineEditStarted". The first subscriber leaves during the former,
  // so it misses the latter and everything after it.
  const InterfacePtr<IOxBookmark> line = source->addLine(nullptr, IOxDataSourceEdit::kAfter, nullptr, nullptr);
  source->finishEditLine(line.get());
  call_method(table, u"Add");
  EXPECT_EQ(subscribers[0]->heard, (std::vector<std::string>{"lineAdded"}));
  EXPECT_EQ(subscribers[4]->heard,
            (std::vector<std::string>{"lineAdded", "lineEditStarted", "lineEditFinished", "lineAdded"}));
}

TEST_F(ValueTableTest, TheTypeIsOneObjectAndTheTablesAreMany) {
  SCOM_ClassBundle* process = current_process();
  void* type = nullptr;
  ASSERT_TRUE(process->createInstance(kValueTableTypeId, IType::kIid, &type));
  // createInstance hands over a reference through a plain pointer. Adopting takes that reference
  // without adding another, which would never be released.
  const auto first = InterfacePtr<IType>::adopt(static_cast<IType*>(type));
  const auto second = create_instance<IType>(kValueTableTypeId);
  // The type is shared by all who ask for it, while each createIValue below makes a table of its
  // own.
  EXPECT_EQ(first.get(), second.get());
  const InterfacePtr<IValue> a = first->createIValue();
  const InterfacePtr<IValue> b = first->createIValue();
  EXPECT_NE(a.get(), b.get());
  EXPECT_TRUE(query<IValueTableChain>(a));
  EXPECT_EQ(first->getTypeCode(), TypeCode::Object);
  EXPECT_EQ(WString::viewOf(first->getTypeString(1)), u"ТаблицаЗначений");
  // The type has no name for language number 2, and says so with null.
  EXPECT_EQ(first->getTypeString(2), nullptr);
  EXPECT_FALSE(first->hasCtor(1));

  const InterfacePtr<IValueTableChain> made = create_value_table();
  ASSERT_TRUE(made);
  EXPECT_EQ(made->getRowCount(), 0U);
}

TEST_F(ValueTableTest, ACursorReadsTheLinesWithoutRows) {
  // A table without lines gives no cursor at all, so a cursor that exists stands on a line from
  // the start.
  EXPECT_FALSE(as_interface<IVTRowCursorSource>(table_of({u"A"}))->rowCursor());
  const Value table = names_and_quantities();
  const auto cursor = as_interface<IVTRowCursorSource>(table)->rowCursor();
  ASSERT_TRUE(cursor);
  const int32_t qty = as_interface<IValueTableBaseRO>(table)->columnID(u"Qty");
  std::string read;
  Value cell;
  // The first line is read before the first step, hence the check at the end. Skipping to `next`
  // at once would lose the 1.
  do {
    ASSERT_TRUE(cursor->getValue(qty, cell));
    read += shown(cell);
  } while (cursor->next());
  EXPECT_EQ(read, "123");
  // Past the last line a read fails, for a column that exists as well as for one that doesn't.
  EXPECT_FALSE(cursor->getValue(qty, cell));
  EXPECT_FALSE(cursor->getValue(99, cell));
}

TEST_F(ValueTableTest, FillValuesWritesEveryListedCell) {
  const Value table = table_of({u"A", u"B"}, {{1, 2}, {3, 4}});
  // Only B is listed, so A keeps its values. The call below has no list and fills both columns.
  call_method(table, u"FillValues", {0, u"B"});
  EXPECT_EQ(shown(table), "1 0, 3 0");
  call_method(table, u"FillValues", {u"x"});
  EXPECT_EQ(shown(table), "x x, x x");
}

TEST_F(ValueTableTest, ChooseRowChecksItsArgumentsAndNeedsAService) {
  const Value table = names_and_quantities();
  // Without a registered service there is nobody to ask, and the answer is undefined and not an
  // error.
  EXPECT_EQ(shown(call_method(table, u"ChooseRow")), "?");
  EXPECT_EQ(shown(call_method(table, u"ChooseRow", {u"Pick", 2})), "?");
  // The arguments are checked even though no service could use them, so mistakes show on any
  // installation.
  EXPECT_EQ(refusal_of_call(table, u"ChooseRow", {Value(), 3}), collect_error_bad_index());
  EXPECT_EQ(refusal_of_call(table, u"ChooseRow", {Value(), -1}), collect_error_bad_index());
  EXPECT_EQ(refusal_of_call(table, u"ChooseRow", {Value(), call_method(names_and_quantities(), u"Get", {0})}),
            wrong_value(1, load_own_wstring("IDS_VT_UNKNOWN_ROW_ERROR")));
  EXPECT_EQ(shown(call_method(table_of({u"A"}), u"ChooseRow")), "?");
}

constexpr GUID kRowChoiceDoubleId = "5c7a1801-0000-4000-8000-0000000000c5"_guid;

/// Chooses the initial row, or the last one, and remembers its title.
class RowChoiceDouble final : public Implements<RowChoiceDouble, IRowChoice> {
 public:
  // Static, because the table makes the service object itself and the test never gets hold of it.
  static inline WString lastTitle;

  void chooseRow(GenericValue& result, IValueTableBaseRO* table, IVTRow* initialRow, const WString* title) override {
    lastTitle = title ? *title : u"(none)";
    // Taking the last row when none is given makes a missing initial row visible in the result.
    result.assign(initialRow ? InterfacePtr<IVTRowRO>(initialRow) : table->row(table->getRowCount() - 1));
  }
};

// Enters the class under its ID. It serves row choice only in tests that also register the ID in
// the category.
const ClassEntry<RowChoiceDouble> kRowChoiceDoubleClass{kRowChoiceDoubleId};

/// A class that lists itself as a row-choice service but gives no such interface.
constexpr GUID kFalseRowChoiceId = "5c7a1801-0000-4000-8000-0000000000c4"_guid;
// Subscriber doesn't implement IRowChoice, so the object can't be had as a service.
const ClassEntry<Subscriber> kFalseRowChoiceClass{kFalseRowChoiceId};

TEST_F(ValueTableTest, ChooseRowAsksTheFirstRowChoiceService) {
  registrar().registerCategory(kRowChoiceDoubleId, kRowChoiceCategory);
  const Value table = names_and_quantities();
  // An omitted row means the first one: the service gets row 0 and gives "b 1", where a missing
  // row would have given "a 3". An omitted title reaches it as null.
  EXPECT_EQ(shown(call_method(table, u"ChooseRow")), "b 1");
  EXPECT_EQ(RowChoiceDouble::lastTitle, u"(none)");
  EXPECT_EQ(shown(call_method(table, u"ChooseRow", {u"Pick", call_method(table, u"Get", {2})})), "a 3");
  EXPECT_EQ(RowChoiceDouble::lastTitle, u"Pick");
  // The position is cut to its integer part, so 1.5 offers row 1.
  EXPECT_EQ(shown(call_method(table, u"ChooseRow", {Value(), 1.5})), "a 2");
  EXPECT_EQ(shown(call_method(table_of({u"A"}, {{1}, {2}}), u"ChooseRow")), "1");
  // A table without rows has nothing to choose from and answers undefined, although a service is
  // registered.
  EXPECT_EQ(shown(call_method(table_of({u"A"}), u"ChooseRow")), "?");
}

TEST_F(ValueTableTest, ChooseRowGivesNothingWhenTheFirstServiceCannotBeMade) {
  // The order of the two registrations is the point: the first entry fails, and the working second
  // one must not be tried in its place.
  registrar().registerCategory(kFalseRowChoiceId, kRowChoiceCategory);
  registrar().registerCategory(kRowChoiceDoubleId, kRowChoiceCategory);
  EXPECT_EQ(shown(call_method(names_and_quantities(), u"ChooseRow")), "?");
}

TEST_F(ValueTableTest, ObjectsOfNoTableAnswerEmpty) {
  // The types can make a row, a column and a collection on their own, tied to no table. Each must
  // answer with empty results instead of reaching for one.
  const InterfacePtr<IValue> row = create_instance<IType>(kValueTableRowTypeId)->createIValue();
  const InterfacePtr<IValue> column = create_instance<IType>(kValueTableColumnTypeId)->createIValue();
  const InterfacePtr<IValue> columns = create_instance<IType>(kValueTableColumnCollectionTypeId)->createIValue();
  EXPECT_EQ(row->hashCode(), 0);
  EXPECT_EQ(column->hashCode(), 0);
  EXPECT_EQ(columns->hashCode(), 0);
  // Two rows without a table aren't equal, even though both have hash 0.
  EXPECT_FALSE(row->isEqual(create_instance<IType>(kValueTableRowTypeId)->createIValue().get()));
  Arguments none;
  Value out;
  const auto rowContext = query<IContext_>(row);
  const auto columnsContext = query<IContext_>(columns);
  // The call reports failure through its return value and raises nothing.
  EXPECT_FALSE(rowContext->call(method_number(*rowContext, u"Owner"), &out, none));
  EXPECT_FALSE(columnsContext->call(method_number(*columnsContext, u"Count"), &out, none));
  EXPECT_EQ(rowContext->getNProps(), 0);
  EXPECT_EQ(query<IVTRowRO>(row)->index(), 0xFFFFFFFFU);
  EXPECT_FALSE(query<IVTRowRO>(row)->setValueAt(0, Value(1)));
  EXPECT_TRUE(query<IVTColumnRO>(column)->name(0).empty());
  EXPECT_EQ(query<IValueCollection>(columns)->count(), 0U);
  EXPECT_EQ(shown(Value(row)), "");

  // A column of rows starts each cell with such a row.
  const Value table = table_of({});
  // The type of a column decides the starting value of its cells, and for rows that is a row of no
  // table, not undefined.
  call_method(get_property(table, u"Columns"), u"Add", {u"Link", construct(u"TypeDescription", {u"ValueTableRow"})});
  const Value cell = get_property(call_method(table, u"Add"), u"Link");
  EXPECT_TRUE(as_interface<IVTRowRO>(cell));
  EXPECT_EQ(cell.hashCode(), 0);
}

TEST_F(ValueTableTest, RowsReadAndWriteCellsByNameAndPosition) {
  const Value table = names_and_quantities();
  const Value row = call_method(table, u"Get", {1});
  // Properties are the columns' names, found in any case.
  set_property(row, u"qty", 7);
  EXPECT_EQ(shown(get_property(row, u"Qty")), "7");
  EXPECT_EQ(shown(call_method(row, u"Get", {1.7})), "7");
  EXPECT_EQ(refusal_of_call(row, u"Get", {2}), collect_error_bad_index());
  // Rows read a cell's position as the exact number, so -0.5 is refused here too, while 1.7 above
  // is cut to 1.
  EXPECT_EQ(refusal_of_call(row, u"Get", {-0.5}), collect_error_bad_index());
  EXPECT_EQ(refusal_of_call(row, u"Set", {u"first", 1}), wrong_type(0));
  // Without a value, Set empties the cell.
  call_method(row, u"Set", {1});
  EXPECT_EQ(shown(row), "a ?");
  EXPECT_TRUE(call_method(row, u"Owner").equals(table));

  // The same line may be given as a new row object. Equality and hash follow the line, so both
  // count as one row.
  const Value again = call_method(table, u"Get", {1});
  EXPECT_TRUE(again.equals(row));
  EXPECT_EQ(again.hashCode(), row.hashCode());
  EXPECT_FALSE(call_method(table, u"Get", {0}).equals(row));

  // A walk over a row's cells sees a column added meanwhile.
  InterfacePtr<IEnumValue> cells;
  // The walk starts with two columns. The third, added after its first step, is still reached, so
  // the count isn't fixed at the start.
  as_interface<IEnumValueSource>(row)->createEnumerator(cells.put());
  Value cell;
  ASSERT_TRUE(cells->next(cell));
  call_method(get_property(table, u"Columns"), u"Add", {u"Price"});
  EXPECT_TRUE(cells->next(cell));
  EXPECT_TRUE(cells->next(cell));
  EXPECT_FALSE(cells->next(cell));

  const auto three = as_interface<IVTRowRO>(call_method(table_of({u"A", u"B", u"C"}, {{1, 2, 3}}), u"Get", {0}));
  const auto five = as_interface<IVTRowRO>(call_method(table_of({u"A", u"B", u"C", u"D", u"E"}, {{}}), u"Get", {0}));
  // The source has three cells and the target five: the first three are copied and the other two
  // stay undefined.
  five->copyValues(three.get());
  EXPECT_EQ(shown(Value(five)), "1 2 3 ? ?");
}

TEST_F(ValueTableTest, RowsOfTablesAndTreesFindRussianNamesInAnyCaseThroughColumnChanges) {
  for (const std::u16string_view type : {u"ValueTable", u"ValueTree"}) {
    SCOPED_TRACE(utf8(WString(type)));
    const Value owner = construct(type);
    // A tree keeps its rows in a level of their own, while a table holds them itself. The rest of
    // the test is the same for both.
    const Value rows = type == u"ValueTree" ? get_property(owner, u"Rows") : owner;
    const Value columns = get_property(owner, u"Columns");
    for (const auto name : {u"Цена", u"Код", u"Итог"}) call_method(columns, u"Add", {name});
    const Value row = call_method(rows, u"Add");
    const auto context = as_interface<IContext_>(row);
    const int32_t fixed = type == u"ValueTree" ? 2 : 0;  // Parent and Rows come first in a tree
    // Written in upper case and read in lower case, so Cyrillic letters have to be folded as well
    // as Latin ones.
    set_property(row, u"ЦЕНА", 5);
    set_property(row, u"итоГ", 7);
    EXPECT_EQ(shown(get_property(row, u"цена")), "5");

    // The column in the middle goes: the later one keeps its cell under its name.
    call_method(columns, u"Delete", {u"КОД"});
    // One of three columns is gone, and the property numbers close up: the last column moves to
    // the place after the first.
    EXPECT_EQ(context->getNProps(), fixed + 2);
    EXPECT_EQ(std::u16string_view(context->getPropName(fixed + 1, 1)), u"Итог");
    EXPECT_EQ(shown(get_property(row, u"ИТОГ")), "7");
    EXPECT_EQ(context->findProp(u"код"), kNoMember);

    // A new name replaces the old one; another column's name, in any case, is refused.
    const Value total = call_method(columns, u"Find", {u"итог"});
    // Renaming changes the name the row knows the cell by, while the 7 in it stays.
    set_property(total, u"Name", u"Сумма");
    EXPECT_EQ(shown(get_property(row, u"сУММА")), "7");
    EXPECT_EQ(context->findProp(u"Итог"), kNoMember);
    EXPECT_EQ(refusal_of([&] { set_property(total, u"Name", u"цЕНА"); }), text_of("IDS_VT_COLUMNCODE_ERROR"));
    // The refused rename leaves the column under its former name and number.
    EXPECT_EQ(context->findProp(u"сумма"), fixed + 1);
    EXPECT_TRUE(call_method(columns, u"Find", {u"ЦЕНА"}).equals(call_method(columns, u"Get", {0})));
  }
}

TEST_F(ValueTableTest, AnEndedWalkStaysEnded) {
  const Value table = names_and_quantities();
  const Value row = call_method(table, u"Get", {0});
  const Value columns = get_property(table, u"Columns");
  // Each walk with its length and its first item.
  const std::tuple<Value, uint32_t, Value> walks[] = {
      {table, 3, row}, {row, 2, Value(u"b")}, {columns, 2, call_method(columns, u"Get", {0})}};
  for (const auto& [source, length, first] : walks) {
    InterfacePtr<IEnumValue> walk;
    as_interface<IEnumValueSource>(source)->createEnumerator(walk.put());
    // Leaves one item to go. The skip that follows is longer than that: it fails and uses up the
    // walk. Added to the position in 32 bits, 0xFFFFFFFF would wrap round to a step back, for
    // instance from 2 to 1.
    EXPECT_TRUE(walk->skip(length - 1));
    EXPECT_FALSE(walk->skip(0xFFFFFFFF));
    Value item;
    // Once ended, the walk gives nothing more until it is reset, after which it begins at the
    // first item again.
    EXPECT_FALSE(walk->next(item));
    EXPECT_FALSE(walk->skip(1));
    EXPECT_TRUE(walk->reset());
    EXPECT_TRUE(walk->next(item));
    EXPECT_TRUE(item.equals(first)) << shown(source);
  }
}

TEST_F(ValueTableTest, AWalkOverRowsLeavesTheRowsThatAreKept) {
  const Value table = names_and_quantities();
  InterfacePtr<IEnumValue> rows;
  as_interface<IEnumValueSource>(table)->createEnumerator(rows.put());
  Value row;
  ASSERT_TRUE(rows->next(row));
  // Keeps the first row while the walk goes on. The step after it must give another object, or
  // `first` would turn into "a 2".
  const Value first = row;
  ASSERT_TRUE(rows->next(row));
  EXPECT_EQ(shown(row), "a 2");
  EXPECT_EQ(shown(first), "b 1");

  // The second row is held by the walk and `row` alone when the walk goes on.
  call_method(table, u"Delete", {0});
  call_method(table, u"Add");
  ASSERT_TRUE(rows->next(row));
  // The walk goes by position. Two rows were given, so index 2 comes next, and after the delete
  // and the add that is the new row; "a 3" has slipped to index 1 and is passed over.
  EXPECT_EQ(as_interface<IVTRowRO>(row)->index(), 2U);
  EXPECT_EQ(shown(row), "? ?");
  EXPECT_TRUE(call_method(row, u"Owner").equals(table));
  // This row's line was deleted in the middle of the walk, and the row must say so and not show a
  // neighbour.
  EXPECT_EQ(refusal_of_call(first, u"Get", {0}), text_of("IDS_ERR_DELETED_ROW"));
  EXPECT_FALSE(rows->next(row));
  EXPECT_TRUE(rows->reset());
  ASSERT_TRUE(rows->next(row));
  EXPECT_EQ(shown(row), "a 2");
}

TEST_F(ValueTableTest, ColumnsAreAddedAndMovedAtCheckedPositions) {
  const Value table = table_of({u"A", u"B"});
  const Value columns = get_property(table, u"Columns");
  // Lists the names in column order, each followed by a space, which is why the expected texts end
  // in one.
  const auto names = [&] {
    std::string text;
    for (const Value& column : items_of(columns)) text += utf8(to_string(get_property(column, u"Name"))) + ' ';
    return text;
  };

  // Refused because A is there already, in another case. "1x" is refused with the same text
  // because it begins with a digit and can't be a name.
  EXPECT_EQ(refusal_of_call(columns, u"Add", {u"a"}), text_of("IDS_VT_COLUMNCODE_ERROR"));
  EXPECT_EQ(refusal_of_call(columns, u"Add", {u"1x"}), text_of("IDS_VT_COLUMNCODE_ERROR"));
  EXPECT_EQ(refusal_of_call(columns, u"Add", {u"C", 1}), wrong_type(1));
  // The first three positions lie outside the columns and append C, D and E in turn. F at 0 then
  // comes first.
  call_method(columns, u"Insert", {100, u"C"});
  call_method(columns, u"Insert", {-1, u"D"});
  call_method(columns, u"Insert", {Numeric::parse("4294967296"), u"E"});
  call_method(columns, u"Insert", {0, u"F"});
  EXPECT_EQ(names(), "F A B C D E ");

  const Value a = get_property(columns, u"A");
  call_method(columns, u"Move", {a, 5});  // to the count: nothing moves
  EXPECT_EQ(names(), "F A B C D E ");
  // A stands at 1 of six columns. Moving by 6 leads to 7, past the count, and by -2 to -1, before
  // the start. The large number would be 1 if cut to 32 bits.
  EXPECT_EQ(refusal_of_call(columns, u"Move", {a, 6}), collect_error_bad_offset());
  EXPECT_EQ(refusal_of_call(columns, u"Move", {a, -2}), collect_error_bad_offset());
  EXPECT_EQ(refusal_of_call(columns, u"Move", {a, Numeric::parse("4294967297")}), collect_error_bad_offset());
  // A column may be given by its name as well. E goes from 5 to 0.
  call_method(columns, u"Move", {u"E", -5});
  EXPECT_EQ(names(), "E F A B C D ");

  EXPECT_EQ(shown(call_method(columns, u"IndexOf", {a})), "2");
  // A column of the same name in another table isn't this one, so it isn't found.
  EXPECT_EQ(shown(call_method(columns, u"IndexOf", {get_property(get_property(table_of({u"A"}), u"Columns"), u"A")})),
            "-1");
  EXPECT_EQ(refusal_of_call(columns, u"IndexOf", {1}), wrong_type(0));
  EXPECT_EQ(shown(get_property(call_method(columns, u"Get", {1.9}), u"Name")), "F");
  EXPECT_EQ(refusal_of_call(columns, u"Get", {6}), collect_error_bad_index());
  EXPECT_EQ(refusal_of_call(columns, u"Get", {-0.5}), collect_error_bad_index());
  EXPECT_EQ(refusal_of_call(columns, u"Delete", {u"Z"}),
            wrong_value(0, load_own_wstring("IDS_VT_UNKNOWN_COLUMN_ERROR")));
  EXPECT_EQ(refusal_of_call(columns, u"Delete", {true}), wrong_type(0));
  // Removes E by its name in lower case. F then stands at 0 and goes next.
  call_method(columns, u"Delete", {u"e"});
  call_method(columns, u"Delete", {0});
  EXPECT_EQ(names(), "A B C D ");
  EXPECT_EQ(shown(call_method(columns, u"Find", {u"c"})), utf8(to_string(call_method(columns, u"Get", {2}))));
  EXPECT_EQ(shown(call_method(columns, u"Find", {u"Z"})), "?");
}

TEST_F(ValueTableTest, AColumnFollowsItsColumnUntilItLeaves) {
  const Value table = table_of({u"A"});
  const Value columns = get_property(table, u"Columns");
  // A column may be added without a name. Its name then reads as an empty text.
  const Value column = call_method(columns, u"Add");
  EXPECT_EQ(shown(get_property(column, u"Name")), "");
  EXPECT_EQ(shown(call_method(columns, u"Find", {u""})), "?");
  set_property(column, u"Name", u"B");
  // Setting the name it already has isn't a clash with itself, unlike the name of the other column
  // below.
  set_property(column, u"Name", u"B");
  set_property(column, u"Title", u"Second");
  set_property(column, u"Width", 12.7);
  EXPECT_EQ(refusal_of([&] { set_property(column, u"Name", u"a"); }), text_of("IDS_VT_COLUMNCODE_ERROR"));
  EXPECT_EQ(shown(get_property(column, u"Title")), "Second");
  // The width is a whole number, so 12.7 is cut to 12.
  EXPECT_EQ(shown(get_property(column, u"Width")), "12");
  EXPECT_TRUE(get_property(columns, u"b").equals(column));
  EXPECT_EQ(get_property(columns, u"b").hashCode(), column.hashCode());

  // Each read may give another collection object. Those of one table are equal and share a hash;
  // that of an equal table isn't equal.
  const Value again = get_property(table, u"Columns");
  EXPECT_TRUE(again.equals(columns));
  EXPECT_EQ(again.hashCode(), columns.hashCode());
  EXPECT_FALSE(get_property(table_of({u"A"}), u"Columns").equals(columns));

  // The script still holds the column when it leaves the table. From then on it reads as empty,
  // has no index and drops what is written to it, without raising an error.
  call_method(columns, u"Clear");
  EXPECT_EQ(shown(get_property(column, u"Name")), "");
  EXPECT_EQ(shown(get_property(column, u"Width")), "0");
  set_property(column, u"Title", u"Gone");
  EXPECT_EQ(shown(get_property(column, u"Title")), "");
  EXPECT_EQ(as_interface<IVTColumnRO>(column)->index(), 0xFFFFFFFFU);
}

TEST_F(ValueTableTest, AColumnCollectionDescribesItsNamedColumns) {
  const Value columns = get_property(table_of({u"Name", u"Qty"}), u"Columns");
  const auto described = as_interface<IContextDefExt>(columns);
  ASSERT_TRUE(described);
  ContextValueInfo info;
  // The columns are the collection's properties, numbered from 0, so number 1 is Qty.
  described->getPropInfo(1, info);
  EXPECT_EQ(info.englishName, u"Qty");
  EXPECT_FALSE(info.noType);
  EXPECT_TRUE(described->isCollection());
  const auto context = as_interface<IContext_>(columns);
  // The descriptions can be asked for with a null pointer when only the returned number is wanted.
  // A method without parameters, such as Count, has no variant.
  EXPECT_EQ(described->getMethodParamInfos(method_number(*context, u"Add"), 0, nullptr), 1);
  EXPECT_EQ(described->getMethodParamInfos(method_number(*context, u"Count"), 0, nullptr), kNoVariant);
}

TEST_F(ValueTableTest, TheTypeDescribesItsMembers) {
  const auto definition = as_interface<IContext_>(construct(u"ТаблицаЗначений"))->getIContextDef();
  ASSERT_NE(definition, nullptr);
  const int32_t find = method_number(*definition, u"Find");
  const int32_t copy = method_number(*definition, u"Copy");
  // Members are found by their Russian and English names in any case, and both lead to one number.
  EXPECT_EQ(definition->findMethod(u"найти"), find);
  EXPECT_EQ(definition->findMethod(u"FIND"), find);
  EXPECT_EQ(definition->findProp(u"индексы"), prop_number(*definition, u"Indexes"));
  EXPECT_EQ(definition->findMethod(u"Nope"), kNoMember);
  EXPECT_EQ(definition->getMethodName(method_number(*definition, u"Insert"), 2), nullptr);

  Value out;
  EXPECT_TRUE(definition->getParamDefValue(find, 1, &out));
  EXPECT_EQ(shown(out), "");
  // The default is row 0, which is why ChooseRow without arguments offers the first row.
  EXPECT_TRUE(definition->getParamDefValue(method_number(*definition, u"ChooseRow"), 1, &out));
  EXPECT_EQ(shown(out), "0");
  // Copy has no parameter of this number, so there is no default to give.
  EXPECT_FALSE(definition->getParamDefValue(copy, 2, &out));

  const auto described = query<IContextDefExt>(definition);
  ASSERT_TRUE(described);
  ContextVariantInfo variant;
  // A variant number beyond those the method has is answered like a method without any.
  EXPECT_EQ(described->getMethodParamInfos(copy, 5, &variant), kNoVariant);
  EXPECT_EQ(described->getMethodParamInfos(copy, 0, nullptr), 2);
  EXPECT_EQ(described->getMethodParamInfos(method_number(*definition, u"Count"), 0, &variant), kNoVariant);
  EXPECT_TRUE(described->isCollection());
}

/// The names, titles and widths of a table's columns, such as "A:T:5 B::0", and then its rows.
std::string described(const Value& table) {
  std::string text;
  for (const Value& column : items_of(get_property(table, u"Columns"))) {
    for (const char16_t* property : {u"Name", u"Title"}) text += utf8(to_string(get_property(column, property))) + ':';
    text += shown(get_property(column, u"Width")) + ' ';
  }
  return text + "| " + shown(table);
}

TEST_F(ValueTableTest, AStoredTableComesBackWhole) {
  // Pins the exact stored text of an empty table, so that a change in what is written shows here
  // and not only when older data is read.
  EXPECT_EQ(on_one_line(serialized(construct(u"ValueTable"))),
            u"{\"#\",acf6192e-81ca-46ef-93a6-5a6968b78663,{9,{0},{2,0,{1,0},-1,-1},{0,0}}}");

  const Value table = names_and_quantities();
  const Value columns = get_property(table, u"Columns");
  // Gives the stored table a typed column with a title and a width. The next lines add a nameless
  // column, change the column order and delete the first row, so that neither columns nor lines
  // are stored as they were first made.
  const Value price = call_method(columns, u"Add", {u"Price", construct(u"TypeDescription", {u"Number"}), u"Cost", 9});
  call_method(columns, u"Add");
  call_method(columns, u"Move", {u"Qty", -1});
  call_method(table, u"Delete", {0});
  const Value read = stored_and_read(table);
  // Order, titles and widths return. The Number column gives 0 in rows that were never written
  // there, and the untyped nameless one stays undefined.
  EXPECT_EQ(described(read), "Qty::0 Name::0 Price:Cost:9 ::0 | 2 a 0 ?, 3 a 0 ?");
  EXPECT_TRUE(get_property(get_property(get_property(read, u"Columns"), u"Price"), u"ValueType")
                  .equals(get_property(price, u"ValueType")));

  // The line IDs are read back, and new lines take others.
  const auto readRows = as_interface<IValueTableBaseRO>(read);
  EXPECT_EQ(readRows->row(0)->id(), as_interface<IValueTableBaseRO>(table)->row(0)->id());
  // A new line must not take an ID that was read back, or two lines would share one.
  EXPECT_NE(as_interface<IVTRowRO>(call_method(read, u"Add"))->id(), readRows->row(0)->id());
}

TEST_F(ValueTableTest, ABodyReadIntoATableReplacesItsColumnsAndLines) {
  const Value table = names_and_quantities();
  const auto rows = as_interface<IValueTableBaseRO>(table);
  // Made before the body is written, to show later that reading ends the life of old bookmarks.
  const InterfacePtr<IOxBookmark> kept = rows->rowBookmarkAt(1);
  const std::string body =
      write_binary([&](IOutPersistenceStorage* out) { as_interface<IPersistentObject>(table)->write(out); });
  // The table now differs from the stored body, so the first row can only come back through the
  // read.
  call_method(table, u"Delete", {0});

  const auto subscriber = make<Subscriber>();
  // Joins after the delete, so only the read is heard.
  advise(table._getIValue(), IOxDataSourceSink::kIid, subscriber.get());
  read_binary(body, [&](IInPersistenceStorage* in) { as_interface<IPersistentObject>(table)->read(in); });
  EXPECT_EQ(described(table), "Name::0 Qty::0 | b 1, a 2, a 3");
  // The read is told as whole changes of columns and data, twice over, and never line by line.
  EXPECT_EQ(subscriber->heard,
            (std::vector<std::string>{"columnsChanged", "dataChanged", "columnsChanged", "dataChanged"}));

  // The bookmarks of the lines before the read name nothing now; those of the lines read name them.
  Value cell;
  // The table again has a row at that place with the same cells, but the bookmark was for the
  // earlier line and must not pass to this one.
  EXPECT_FALSE(as_interface<IOxDataSource>(table)->getCellValue(kept.get(), rows->columnID(u"Name"), cell));
  EXPECT_TRUE(
      as_interface<IOxDataSource>(table)->getCellValue(rows->rowBookmarkAt(1).get(), rows->columnID(u"Name"), cell));
  EXPECT_EQ(shown(cell), "a");
}

TEST_F(ValueTableTest, OlderBodiesGiveWhatTheyHold) {
  const std::u16string_view engine = u"{2,1,0,3,{1,1,{2,0,1,{\"N\",7},0}},3,0}";
  // Each body gives a table with only what it holds. The two with a 5 after the title give a
  // column of width 5, the other columns get width 0, and the extra entry at the end of the last
  // body leaves no trace.
  const struct {
    WString body;
    const char* table;
  } cases[] = {
      {u"{0,1,2}", "| "},
      {u"{1,5,6,{1,{3,1,0,\"A\",{\"Pattern\"},\"T\"}}}", "A:T:0 | "},
      {u"{4,{1,{3,0,\"A\",{\"Pattern\",{\"N\"}},\"T\"}}," + WString(engine) + u"}", "A:T:0 | "},
      {u"{5,{0,{1,{3,0,\"A\",{\"Pattern\",{\"N\"}},\"T\"}}," + WString(engine) + u"}}", "A:T:0 | 7"},
      {u"{7,{1,{3,\"A\",{\"Pattern\",{\"N\"}},\"T\"}}," + WString(engine) + u"}", "A:T:0 | 7"},
      {u"{8,{1,{3,\"A\",{\"Pattern\",{\"N\"}},\"T\",5}}," + WString(engine) + u"}", "A:T:5 | 7"},
      {u"{12,{1,{3,\"A\",{\"Pattern\",{\"N\"}},\"T\",5}}," + WString(engine) + u",{0,0},\"later\"}", "A:T:5 | 7"},
  };
  for (const auto& [body, expected] : cases) {
    SCOPED_TRACE(utf8(body));
    // A table without columns may have rows, which go as well.
    const Value rowsOnly = construct(u"ValueTable");
    call_method(rowsOnly, u"Add");
    // Each body is read into a table with columns and into one with only a row. The result must be
    // the same, so nothing of the former content may stay.
    for (const Value& table : {names_and_quantities(), rowsOnly}) {
      read_text(body, [&](IInPersistenceStorage* in) { as_interface<IPersistentObject>(table)->read(in); });
      EXPECT_EQ(described(table), expected);
    }
  }
}

TEST_F(ValueTableTest, ABodyWhoseColumnsDisagreeIsRefusedAndLeavesTheTableWhole) {
  const std::u16string_view engine = u"{2,2,0,3,1,4,{1,1,{2,0,2,{\"N\",7},{\"N\",8},0}},4,0}";
  // In each case the read fails but leaves one column with its cell, A with 7 or B with 8. A
  // column is never left without its cells, nor cells without their column.
  const struct {
    const char16_t* columns;
    const char* table;
  } cases[] = {
      {u"{2,{3,\"A\",{\"Pattern\"},\"\",0},{5,\"B\",{\"Pattern\"},\"\",0}}", "A::0 | 7"},
      {u"{1,{4,\"B\",{\"Pattern\"},\"\",0}}", "B::0 | 8"},
      {u"{2,{3,\"A\",{\"Pattern\"},\"\",0},{3,\"B\",{\"Pattern\"},\"\",0}}", "A::0 | 7"},
  };
  for (const auto& [columns, expected] : cases) {
    SCOPED_TRACE(utf8(columns));
    const Value table = names_and_quantities();
    const WString body = u"{9," + WString(columns) + u"," + WString(engine) + u",{0,0}}";
    // The failure has to reach the caller even though part of the body could be used.
    EXPECT_THROW(read_text(body, [&](IInPersistenceStorage* in) { as_interface<IPersistentObject>(table)->read(in); }),
                 ListStreamException);
    EXPECT_EQ(described(table), expected);
    // After the failure the table must still take a row and a value in its first column.
    call_method(call_method(table, u"Add"), u"Set", {0, 1});
  }

  // A body cut short keeps no column without its record.
  const Value table = names_and_quantities();
  EXPECT_THROW(read_text(u"{9,{2,{3,\"A\",{\"Pattern\"},\"\",0}",
                         [&](IInPersistenceStorage* in) { as_interface<IPersistentObject>(table)->read(in); }),
               ListStreamException);
  // The former content is gone and nothing of the broken body is kept, so the table is empty but
  // consistent.
  EXPECT_EQ(described(table), "| ");
}

TEST_F(ValueTableTest, FailingAnyAllocationLeaksNothingAndLeavesTheTableUsable) {
  // Leaves the table in the caller's variable, so that its state can be checked after a failure in
  // the middle. The calls cover filling, sorting, copying, grouping, writing and reading.
  const auto work = [](Value& table) {
    table = table_of({u"A", u"B"}, {{2, u"x"}, {1, u"y"}, {2, u"z"}});
    call_method(table, u"Add");
    call_method(table, u"Sort", {u"A Desc, B"});
    const Value copy = call_method(table, u"Copy");
    call_method(copy, u"GroupBy", {u"A", u"B"});
    call_method(table, u"Copy", {Value(), u"B"});
    return stored_and_read(table);
  };
  {
    Value table;
    // Run once without failures first, to know that the work itself is right: A descending, then
    // B, with the undefined row last.
    EXPECT_EQ(shown(work(table)), "2 x, 2 z, 1 y, ? ?");
  }
  sweep_allocation_failures<Value>([&](Value& table) { work(table); },
                                   [](const Value& table, bool refused) {
                                     // A run that wasn't refused needs no check here, and an
                                     // undefined value means that the failure came before the
                                     // table was made.
                                     if (!refused || is_undefined_value(table)) return;
                                     const auto rows = as_interface<IValueTableBaseRO>(table);
                                     // Where the rows stopped growing depends on the allocation
                                     // that failed, so their number isn't checked, only that each
                                     // row that is there knows its own index.
                                     for (uint32_t i = 0; i < rows->getRowCount(); ++i) {
                                       ASSERT_EQ(rows->row(i)->index(), i);
                                     }
                                     // Reads each row once more. The text isn't compared, since it
                                     // depends on where the work stopped.
                                     static_cast<void>(shown(table));
                                   });
}

}  // namespace
}  // namespace vorn::test
