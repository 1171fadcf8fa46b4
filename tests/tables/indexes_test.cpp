/*
 * Checks that the indexes of a value table follow what happens to its rows, columns and storage,
 * through the script methods and through the C++ interfaces behind them. A typical test builds a
 * small table, adds indexes by lists of column names, makes changes and then compares what
 * FindRows and Find give; the order of the rows found tells when a row last entered its group.
 * Some tests subscribe a listener that searches from within each notification, which shows whether
 * the indexes were up to date when the change was told. The broader tests replay random changes on
 * two tables side by side, or make one allocation after another fail.
 */
#include <algorithm>
#include <array>
#include <functional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/base/com/implements.h>
#include <vorn/base/io/persistence.h>
#include <vorn/collections/value_collection.h>
#include <vorn/errors/exceptions.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>
#include <vorn/script/connection_point.h>
#include <vorn/script/context_info.h>
#include <vorn/script/enumerator.h>
#include <vorn/tables/indexes.h>
#include <vorn/tables/value_table.h>
#include <vorn/tables/value_table_ds.h>
#include <vorn/tables/value_table_line.h>
#include <vorn/tables/value_table_page.h>

#include "support/allocation_watch.h"
#include "support/list_storage.h"
#include "support/process_test.h"
#include "support/raised.h"
#include "support/refusals.h"
#include "support/script.h"
#include "support/stored_values.h"
#include "tables/member_numbers.h"
#include "tables/script_tables.h"

namespace vorn::test {
namespace {

/// A Structure of these keys and values, given in turn.
Value filter_of(const std::vector<Value>& pairs) {
  Value filter = construct(u"Structure");
  // Pairs are taken while a whole one is left, so an odd last element is dropped rather than read
  // past. An empty list gives an empty Structure, which FindRows takes as a search without
  // conditions.
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) call_method(filter, u"Insert", {pairs[i], pairs[i + 1]});
  return filter;
}

// The fixture keeps no state; its helpers mostly go by script names, so the tests cover the
// dispatch of those names along with the indexes.
class IndexesTest : public ProcessTest {
 protected:
  static Value indexes_of(const Value& table) { return get_property(table, u"Indexes"); }

  // Asking for an index hands out its object. That is not neutral for a table read from storage,
  // where alike indexes can share one object until then.
  static Value index_at(const Value& table, uint64_t position) {
    return as_interface<IValueCollection>(indexes_of(table))->get(position);
  }

  // Gives back the new index itself. A test can hold on to it and look at it after the collection
  // has let it go.
  static Value add_index(const Value& table, std::u16string_view columns) {
    return call_method(indexes_of(table), u"Add", {Value(WString(columns))});
  }

  // The names listed decide which index can serve the search, since an index has to be over
  // exactly those columns. A test therefore picks its index by the names in the pairs.
  static Value find_rows(const Value& table, std::vector<Value> pairs) {
    return call_method(table, u"FindRows", {filter_of(pairs)});
  }
};

TEST_F(IndexesTest, FindRowsThroughAnIndexFollowsCellsCopiesAndStorage) {
  const Value table = table_of({u"Name", u"Qty"}, {{u"b", 1}, {u"a", 2}, {u"a", 3}});
  add_index(table, u"Name");
  EXPECT_EQ(shown(find_rows(table, {u"Name", u"a"})), "a 2, a 3");

  // The row at position 1 has to leave the group of "a" and enter that of "c"; the two searches
  // after this check one half each.
  set_property(call_method(table, u"Get", {1}), u"Name", u"c");
  EXPECT_EQ(shown(find_rows(table, {u"Name", u"a"})), "a 3");
  EXPECT_EQ(shown(find_rows(table, {u"Name", u"c"})), "c 2");

  // Both ways to a second table, copying and storing, must bring the index along with its column
  // and with the rows as they are now.
  for (const Value& copy : {call_method(table, u"Copy"), stored_and_read(table)}) {
    EXPECT_EQ(to_string(index_at(copy, 0)), u"Name");
    EXPECT_EQ(shown(find_rows(copy, {u"Name", u"a"})), "a 3");
    // The copy's index follows the copy's cells, and the source's stays as it was.
    set_property(call_method(copy, u"Get", {0}), u"Name", u"a");
    // Row 0 entered the group after the row "a 3", so it is found last although it stands first in
    // the table.
    EXPECT_EQ(shown(find_rows(copy, {u"Name", u"a"})), "a 3, a 1");
    EXPECT_EQ(shown(find_rows(table, {u"Name", u"a"})), "a 3");
  }
}

TEST_F(IndexesTest, AddTakesAListOfNamesAndRefusesUnknownOnes) {
  const Value table = table_of({u"A", u"B"}, {{1, 2}});
  // Spaces around a name are dropped and the empty piece between the two commas is skipped, so two
  // columns remain.
  const Value index = add_index(table, u" A ,, B ");
  EXPECT_EQ(to_string(index), u"A, B");
  EXPECT_EQ(shown(call_method(indexes_of(table), u"Count")), "1");

  std::vector<std::string> names;
  for (const Value& name : items_of(index)) names.push_back(shown(name));
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));

  // C is no column of the table, and a piece of a single space is refused too, unlike the empty
  // piece skipped above. The count checked afterwards shows that a refused list leaves no index
  // behind.
  for (const char16_t* columns : {u"A, C", u"A, , B"}) {
    EXPECT_EQ(refusal_of([&] { add_index(table, columns); }), load_own_wstring("IDS_VT_COLUMNCODE_ERROR"));
  }
  EXPECT_EQ(shown(call_method(indexes_of(table), u"Count")), "1");

  // The index of no columns holds every row in the one group of the empty key.
  add_index(table, u"");
  call_method(table, u"Add");
  call_method(table, u"Move", {0, 1});
  // A moved row enters its group again, last.
  EXPECT_EQ(shown(find_rows(table, {})), "? ?, 1 2");
}

TEST_F(IndexesTest, ASearchUsesTheFirstIndexOverExactlyItsColumns) {
  const Value table = table_of({u"A", u"B"}, {{1, 2}, {1, 3}});
  const Value first = add_index(table, u"A, B");
  add_index(table, u"B, A");
  const auto manager = as_interface<IVTIndexAccess>(table)->indexManager();
  const auto rows = as_interface<IValueTableBaseRO>(table);
  const int32_t a = rows->columnID(u"A");
  const int32_t b = rows->columnID(u"B");

  // The IDs are given as B, A, which is the very order of the second index, yet the first one is
  // found. The order of the columns plays no part, and the earlier of two fitting indexes wins.
  EXPECT_EQ(manager->findIndex(std::vector<int32_t>{b, a}).get(), as_interface<IVTIndex>(first).get());
  // An index over A and B does not serve a search by A alone, even though A counts as an indexed
  // column in the next check.
  EXPECT_FALSE(manager->findIndex(std::vector<int32_t>{a}));
  EXPECT_TRUE(manager->isColumnIndexed(a));
  EXPECT_EQ(shown(find_rows(table, {u"B", 3, u"A", 1})), "1 3");
  // With no index over A alone, Find still answers, with the first of the two rows that hold 1.
  EXPECT_EQ(shown(call_method(table, u"Find", {1, u"A"})), "1 2");
}

TEST_F(IndexesTest, RowsOfOneKeyAreFoundInTheOrderTheyEntered) {
  const Value table = table_of({u"A"}, {{7}, {7}, {8}});
  add_index(table, u"A");
  const Value first = call_method(table, u"Get", {0});
  // Adding the index entered the rows in table order, so position 0 leads the group of 7.
  EXPECT_EQ(as_interface<IVTRowRO>(call_method(table, u"Find", {7, u"A"}))->index(), 0U);

  // Written again, even with an equal value, the row enters its group last.
  set_property(first, u"A", 7);
  EXPECT_EQ(as_interface<IVTRowRO>(call_method(table, u"Find", {7, u"A"}))->index(), 1U);
  // The group now runs row 1, row 0. Moving row 1 down by one place enters it again at the end, so
  // the row at position 0 leads once more.
  call_method(table, u"Move", {1, 1});
  EXPECT_EQ(as_interface<IVTRowRO>(call_method(table, u"Find", {7, u"A"}))->index(), 0U);
  EXPECT_EQ(shown(call_method(table, u"Find", {9, u"A"})), "?");
}

TEST_F(IndexesTest, FillingValuesRefillsEveryIndexInRowOrder) {
  const Value table = table_of({u"A", u"B"}, {{7, 0}, {7, 0}});
  add_index(table, u"A");
  // Writing the equal value puts row 0 behind row 1 in the group. This makes a refill visible: the
  // first row found is at position 1 before it and at 0 after it.
  set_property(call_method(table, u"Get", {0}), u"A", 7);
  EXPECT_EQ(as_interface<IVTRowRO>(call_method(table, u"Find", {7, u"A"}))->index(), 1U);
  // Even though no key column is filled.
  call_method(table, u"FillValues", {1, u"B"});
  EXPECT_EQ(as_interface<IVTRowRO>(call_method(table, u"Find", {7, u"A"}))->index(), 0U);
}

TEST_F(IndexesTest, DeleteTakesAPositionOrAnIndexOfThisCollection) {
  const Value table = table_of({u"A"});
  const Value other = table_of({u"A"});
  const Value index = add_index(table, u"A");
  const Value stranger = add_index(other, u"A");
  const Value indexes = indexes_of(table);
  const std::optional<WString> badIndex = collect_error_bad_index();

  // An index of another table gets the same refusal as a bad position, although it is over a
  // column of the same name.
  EXPECT_EQ(refusal_of([&] { call_method(indexes, u"Delete", {stranger}); }), badIndex);
  // The collection holds one index, so 1 is the first position past its end.
  EXPECT_EQ(refusal_of([&] { call_method(indexes, u"Delete", {1}); }), badIndex);
  EXPECT_EQ(refusal_of([&] { call_method(indexes, u"Delete", {-1}); }), badIndex);
  // Text is neither a position nor an index, so it is reported as a wrong type of parameter 0 and
  // not as a bad index, even though it names the indexed column.
  EXPECT_EQ(refusal_of([&] { call_method(indexes, u"Delete", {u"A"}); }),
            error_of<ContextException>([] { parameter_type_mismatch(0); }));
  call_method(indexes, u"Delete", {index});
  EXPECT_EQ(shown(call_method(indexes, u"Count")), "0");
  // Once its last index is gone, a column no longer counts as indexed.
  EXPECT_FALSE(as_interface<IVTIndexAccess>(table)->indexManager()->isColumnIndexed(
      as_interface<IValueTableBaseRO>(table)->columnID(u"A")));
  add_index(table, u"A");
  // A fraction is cut off: 0.9 means position 0 and deletes the index, where rounding to 1 would
  // run past the end.
  call_method(indexes, u"Delete", {0.9});
  EXPECT_EQ(shown(call_method(indexes, u"Count")), "0");
}

TEST_F(IndexesTest, ClearedOrOrphanedIndexesAreDetached) {
  Value table = table_of({u"A", u"B"}, {{1, 2}});
  const Value index = add_index(table, u"B, A");
  const Value indexes = indexes_of(table);
  call_method(indexes, u"Clear");
  EXPECT_EQ(to_string(index), u"");
  EXPECT_EQ(shown(call_method(indexes, u"Count")), "0");
  // The detached index still yields one item for each of its two former key columns, but they have
  // no names now, while its own text is empty.
  std::vector<std::string> names;
  for (const Value& name : items_of(index)) names.push_back(shown(name));
  EXPECT_EQ(names, (std::vector<std::string>{"", ""}));
  // A detached index gives no result at all, which differs from the empty collection that an
  // attached index gives when it holds no rows.
  EXPECT_FALSE(as_interface<IVTIndex>(index)->findRows({}));

  // Grouping lets every index go.
  const Value grouped = add_index(table, u"A");
  call_method(table, u"GroupBy", {u"A", u"B"});
  EXPECT_EQ(shown(call_method(indexes, u"Count")), "0");
  EXPECT_EQ(to_string(grouped), u"");

  // Once the table is gone, its collection adds nothing.
  add_index(table, u"A");
  // The test lets go of the table but keeps its collection, which has to manage without a table
  // from here on.
  table = Value();
  EXPECT_EQ(shown(call_method(indexes, u"Count")), "0");
  Value columns(u"A");
  Value result;
  // The arguments hold a pointer to `columns`, so that value has to live until the call is over.
  // Going through the context directly lets the test see the plain false that Add gives.
  Arguments args{&columns};
  const auto context = as_interface<IContext_>(indexes);
  EXPECT_FALSE(context->call(method_number(*context, u"Add"), &result, args));
}

TEST_F(IndexesTest, ColumnChangesReachTheIndexes) {
  const Value table = table_of({u"A", u"B"}, {{1, u"1"}, {2, u"2"}});
  const Value index = add_index(table, u"A, B");
  const Value columns = get_property(table, u"Columns");

  // Deleting a key column leaves an index on the others, filled from the rows.
  call_method(columns, u"Delete", {u"A"});
  EXPECT_EQ(to_string(index), u"B");
  EXPECT_EQ(shown(find_rows(table, {u"B", u"2"})), "2");

  // A new type converts the cells, and the index is filled again from the converted ones.
  as_interface<IVTColumnRO>(call_method(columns, u"Get", {0}))->setType(TypeDomainPattern{kNumberTypeId});
  EXPECT_EQ(shown(find_rows(table, {u"B", 2})), "2");
  // The text "2" found this row before the conversion. Keys tell a number from text, so a stale
  // text key left in the index would show up here.
  EXPECT_EQ(shown(find_rows(table, {u"B", u"2"})), "");
  set_property(call_method(table, u"Get", {1}), u"B", 5);
  EXPECT_EQ(shown(find_rows(table, {u"B", 5})), "5");

  // The last column takes the rows with it; rows added later enter the empty key.
  call_method(columns, u"Delete", {u"B"});
  call_method(columns, u"Add", {u"C"});
  call_method(table, u"Add");
  // The index has lost both of its columns and has the empty key now. The old rows are gone, so
  // the one row found is the one added after them, with its single Undefined cell.
  EXPECT_EQ(shown(find_rows(table, {})), "?");
}

TEST_F(IndexesTest, ColumnsCutOffTheEndLeaveTheIndexes) {
  const Value table = table_of({u"A", u"B"}, {{1, 2}, {3, 4}});
  const Value index = add_index(table, u"B, A");
  // This cuts off B, the leading column of the key, without going through the Columns collection,
  // and the key has to close up to A all the same.
  as_interface<IValueTableColumns>(table)->setColumnCount(1);
  EXPECT_EQ(to_string(index), u"A");
  set_property(call_method(table, u"Get", {0}), u"A", 5);
  EXPECT_EQ(shown(find_rows(table, {u"A", 5})), "5");
  // The row must have left its old group when its cell went from 1 to 5; otherwise it would still
  // turn up here.
  EXPECT_EQ(shown(find_rows(table, {u"A", 1})), "");
}

TEST_F(IndexesTest, ARowLeavesItsIndexWhateverItsCellsHoldByThen) {
  const Value table = table_of({u"A"}, {{1}, {2}});
  add_index(table, u"A");
  const Value row = call_method(table, u"Get", {0});
  // A cell written behind the table's back.
  as_interface<IVTRowIterator>(row)->lineIterator()->line()->setAt(0, Value(9));
  // The row was entered under 1 while its cell now says 9. Taking it out by its present cell would
  // look in the wrong group and leave it behind under 1, which the search for 1 would show.
  set_property(row, u"A", 3);
  EXPECT_EQ(shown(find_rows(table, {u"A", 3})), "3");
  EXPECT_EQ(shown(find_rows(table, {u"A", 1})), "");
  call_method(table, u"Delete", {row});
  EXPECT_EQ(shown(find_rows(table, {u"A", 3})), "");

  // A deleted row's cells stay out of the index.
  as_interface<IVTRowRO>(row)->setValue(as_interface<IValueTableBaseRO>(table)->columnID(u"A"), Value(2));
  EXPECT_EQ(shown(find_rows(table, {u"A", 2})), "2");
}

/// Searches the table while it tells of each change, and notes what it heard and found.
class SearchingSubscriber final : public Implements<SearchingSubscriber, IOxDataSourceSink> {
 public:
  // Has to be set before the first event that is noted, since calling an empty std::function
  // throws std::bad_function_call.
  std::function<std::string()> search;
  std::vector<std::string> heard;

  void lineAdded(IOxBookmark*) override { note("lineAdded"); }
  void lineDeleted(IOxBookmark*) override { note("lineDeleted"); }
  // The handlers with empty bodies record nothing, so an empty `heard` says nothing about those
  // events.
  void lineChanged(IOxBookmark*) override {}
  void cellChanged(IOxBookmark*, int32_t) override { note("cellChanged"); }
  void dataChanged() override { note("dataChanged"); }
  void columnAdded(int32_t) override { note("columnAdded"); }
  void columnDeleted(int32_t) override {}
  void columnChanged(int32_t) override {}
  void columnsChanged() override {}

 private:
  // The search runs while the event is being delivered, so its answer is the state of the indexes
  // at that very moment.
  void note(const std::string& event) { heard.push_back(event + " " + search()); }
};

TEST_F(IndexesTest, SubscribersHearOfAChangeOnceTheIndexesFollowIt) {
  const Value table = table_of({u"A"});
  add_index(table, u"A");
  const auto subscriber = make<SearchingSubscriber>();
  // Looks for rows whose A is Undefined: a question mark between the brackets means that the one
  // row is found, empty brackets that it is not.
  subscriber->search = [&] { return "[" + shown(find_rows(table, {u"A", Value()})) + "]"; };
  advise(table._getIValue(), IOxDataSourceSink::kIid, subscriber.get());

  const Value row = call_method(table, u"Add");
  set_property(row, u"A", 1);
  call_method(table, u"FillValues", {Value()});
  const Value ones = construct(u"Array");
  call_method(ones, u"Add", {1});
  call_method(table, u"LoadColumn", {ones, u"A"});
  call_method(table, u"Delete", {0});
  // The added row is Undefined and found; set to 1 it is not; filling with Undefined brings it
  // back; loading 1 takes it away; after the delete there is no row. If the indexes followed only
  // after the telling, the first four entries would each show the answer of the step before.
  EXPECT_EQ(subscriber->heard, (std::vector<std::string>{"lineAdded [?]", "cellChanged []", "dataChanged [?]",
                                                         "dataChanged []", "lineDeleted []"}));
  // The row value outlives its place in the table, but its cells can no longer be read through it.
  EXPECT_EQ(refusal_of([&] { get_property(row, u"A"); }), load_own_wstring("IDS_ERR_DELETED_ROW"));
}

TEST_F(IndexesTest, ARowMovedByNoPlaceEntersItsGroupsLastAndNoOneHearsOfIt) {
  const Value table = table_of({u"A", u"B", u"C"}, {{7, 1, 1}, {7, 1, 2}, {8, 3, 3}, {7, 1, 4}});
  add_index(table, u"A");
  add_index(table, u"B, A");
  const auto subscriber = make<SearchingSubscriber>();
  subscriber->search = [&] { return shown(find_rows(table, {u"A", 7})); };
  advise(table._getIValue(), IOxDataSourceSink::kIid, subscriber.get());

  // A move by zero places changes nothing in the table, yet the row leaves its group and enters it
  // last. By starting position the group of 7 goes from 0 1 3 to 1 3 0 with this move, and to 3 0
  // 1 with the next, which names its row by value instead of by position.
  call_method(table, u"Move", {0, 0});
  call_method(table, u"Move", {call_method(table, u"Get", {1}), 0});
  EXPECT_EQ(shown(table), "7 1 1, 7 1 2, 8 3 3, 7 1 4");
  EXPECT_TRUE(subscriber->heard.empty());
  EXPECT_EQ(shown(call_method(table, u"Find", {7, u"A"})), "7 1 4");
  EXPECT_EQ(shown(find_rows(table, {u"A", 7})), "7 1 4, 7 1 1, 7 1 2");
  // A copy with a filter takes its rows in the order the index gives them, not in table order.
  EXPECT_EQ(shown(call_method(table, u"Copy", {filter_of({u"A", 7})})), "7 1 4, 7 1 1, 7 1 2");
  // Every index takes the row again, whichever columns it has.
  EXPECT_EQ(shown(find_rows(table, {u"B", 1, u"A", 7})), "7 1 4, 7 1 1, 7 1 2");

  // A move by some places tells of it once the indexes follow.
  call_method(table, u"Move", {3, -3});
  // The last row goes to the top of the table but to the end of its group, so 7 1 4 is heard last.
  // The two moves by no place left no entry before this one.
  EXPECT_EQ(subscriber->heard, (std::vector<std::string>{"dataChanged 7 1 1, 7 1 2, 7 1 4"}));
}

TEST_F(IndexesTest, AColumnThatComesUnderAnIDThatAKeyNamesFillsTheIndexesOnIt) {
  const Value table = table_of({u"A", u"B"}, {{7, 1}, {7, 2}});
  // With A named twice, deleting the column takes away just one of its places, and the key goes on
  // naming an ID that the table no longer has.
  add_index(table, u"A, A, B");
  add_index(table, u"B");
  const auto columns = as_interface<IValueTableColumns>(table);
  // Remembered so that a new column can be added later under the very ID that the key still names.
  const int32_t gone = columns->columnID(u"A");
  call_method(get_property(table, u"Columns"), u"Delete", {u"A"});
  // A column that is gone reads as Undefined in each row, so together with B = 2 these conditions
  // fit one row.
  const VTFindParam undefinedA[] = {{gone, Value()}, {columns->columnID(u"B"), Value(2)}};
  EXPECT_EQ(as_interface<IVTIndex>(index_at(table, 0))->findRows(undefinedA)->count(), 1U);
  const auto subscriber = make<SearchingSubscriber>();
  // There is no column A at this point. The search first runs inside the event of the added
  // column, when the name can be resolved again.
  subscriber->search = [&] { return shown(find_rows(table, {u"A", 0, u"B", 2})); };
  advise(table._getIValue(), IOxDataSourceSink::kIid, subscriber.get());

  // The key reads the typed column's default in every row, where it read Undefined.
  VTColumnInfo info;
  info.names[0] = info.names[1] = WString(u"A");
  info.type = TypeDomainPattern{kNumberTypeId};
  ASSERT_TRUE(columns->addColumn(info, gone));
  EXPECT_EQ(to_string(index_at(table, 0)), u"A, B");
  // The new column stands last, so the row reads B = 2 and then the default 0. That it is found
  // during the event means the index had been filled again by then.
  EXPECT_EQ(subscriber->heard, (std::vector<std::string>{"columnAdded 2 0"}));
  EXPECT_EQ(shown(find_rows(table, {u"A", Value(), u"B", 2})), "");
  // A column that no key names leaves the indexes as they stand.
  set_property(call_method(table, u"Get", {0}), u"B", 2);
  info.names[0] = info.names[1] = WString(u"C");
  ASSERT_TRUE(columns->insertColumn(0, info, -1));
  // Row 1 had B = 2 before row 0 was set to it, so it still leads the group. A refill in row order
  // would have put row 0 first and given 0 here.
  EXPECT_EQ(as_interface<IVTRowRO>(call_method(table, u"Find", {2, u"B"}))->index(), 1U);
  EXPECT_EQ(shown(find_rows(table, {u"A", 0, u"B", 2})), "0 2 0, 0 2 0");
}

TEST_F(IndexesTest, LoadsThatChangeNothingFillTheIndexesAgainAndTellNoOne) {
  const Value table = table_of({u"A"}, {{7}, {7}});
  add_index(table, u"A");
  // Puts row 0 behind row 1 in the group, so that a refill shows as position 0 coming first again.
  set_property(call_method(table, u"Get", {0}), u"A", 7);
  const auto subscriber = make<SearchingSubscriber>();
  subscriber->search = [] { return std::string(); };
  advise(table._getIValue(), IOxDataSourceSink::kIid, subscriber.get());
  const auto rows = as_interface<IValueTableBase>(table);
  EXPECT_EQ(as_interface<IVTRowRO>(call_method(table, u"Find", {7, u"A"}))->index(), 1U);
  const Value other = table_of({u"A"}, {{7}});
  // One source is a table with a row of its own, the other is null. Neither load alters the two
  // rows, as the check after the loop shows, yet the index is back in row order after both.
  for (IValueTableBaseRO* source :
       {as_interface<IValueTableBaseRO>(other).get(), static_cast<IValueTableBaseRO*>(nullptr)}) {
    rows->loadFrom(source, static_cast<VTLoadTypes>(1));
    EXPECT_EQ(as_interface<IVTRowRO>(call_method(table, u"Find", {7, u"A"}))->index(), 0U);
    // Spoils the row order again for the next source. These writes, one in each round, are the two
    // events expected below.
    set_property(call_method(table, u"Get", {0}), u"A", 7);
  }
  EXPECT_EQ(shown(table), "7, 7");
  // The loads themselves are not heard. The trailing space is the separator that `note` puts
  // before the empty search result.
  EXPECT_EQ(subscriber->heard, (std::vector<std::string>{"cellChanged ", "cellChanged "}));

  // A column that is gone, which a key still names, loads nothing.
  const Value both = table_of({u"A", u"B"}, {{7, 1}, {7, 2}});
  // B is named twice, so after column B is deleted the key still consists of that ID and A, and
  // the conditions below have to name both.
  const auto index = as_interface<IVTIndex>(add_index(both, u"B, B, A"));
  const int32_t gone = as_interface<IValueTableBaseRO>(both)->columnID(u"B");
  call_method(get_property(both, u"Columns"), u"Delete", {u"B"});
  set_property(call_method(both, u"Get", {0}), u"A", 7);
  const VTFindParam sevens[] = {{gone, Value()}, {as_interface<IValueTableBaseRO>(both)->columnID(u"A"), Value(7)}};
  const auto first = [&] { return as_interface<IVTRowRO>(index->findRows(sevens)->get(0))->index(); };
  EXPECT_EQ(first(), 1U);
  const auto listener = make<SearchingSubscriber>();
  listener->search = [] { return std::string(); };
  advise(both._getIValue(), IOxDataSourceSink::kIid, listener.get());
  // Loading by column ID is called on the implementing class, so the interface is cast down. The
  // assertion after it stops the test if the table is of another class, before the pointer is
  // used.
  auto* lines = dynamic_cast<ValueTableDS*>(as_interface<IValueTableChain>(both).get());
  ASSERT_TRUE(lines);
  // One value for each row. None of them may arrive, since the column is gone, but the group has
  // to return to row order.
  const Value fives = array_of({Value(5), Value(5)});
  lines->loadColumn({}, gone, as_interface<IValueArray>(fives).get());
  EXPECT_EQ(first(), 0U);
  EXPECT_EQ(shown(both), "7, 7");
  EXPECT_TRUE(listener->heard.empty());
}

TEST_F(IndexesTest, ASortThatFailsStillTellsOfTheChangeOnceTheIndexesFollowIt) {
  struct Throwing final : Implements<Throwing, ICompareValues> {
    // Fails at the first comparison, so the sort of the two rows cannot finish.
    int32_t compare(IValue*, IValue*) override { throw std::runtime_error("no order"); }
  };
  const Value table = table_of({u"A"}, {{2}, {1}});
  add_index(table, u"A");
  const auto subscriber = make<SearchingSubscriber>();
  subscriber->search = [&] { return "[" + shown(find_rows(table, {u"A", 1})) + "]"; };
  advise(table._getIValue(), IOxDataSourceSink::kIid, subscriber.get());

  const auto chain = as_interface<IValueTableChain>(table);
  const InterfacePtr<ICompareValues> comparer = make<Throwing>();
  const VTSortParam key(chain->columnID(0U), 0);
  EXPECT_THROW(chain->sortTable({&key, 1}, false, comparer.get()), std::runtime_error);
  // The exception reaches the caller, but the change is told exactly once before that, and at that
  // moment the index already finds the row again.
  EXPECT_EQ(subscriber->heard, (std::vector<std::string>{"dataChanged [1]"}));
}

TEST_F(IndexesTest, AStoredTableKeepsItsIndexes) {
  const Value table = table_of({u"A", u"B"}, {{1, 2}});
  add_index(table, u"B, A");
  add_index(table, u"A");
  const auto rows = as_interface<IValueTableBaseRO>(table);
  const WString text =
      on_one_line(write_text([&](IOutPersistenceStorage* out) { as_interface<IPersistentObject>(table)->write(out); }));
  // The stored key keeps the order of its columns, so B comes before A. In the expected tail the
  // count of indexes comes first, and each index gives the count of its columns before their IDs.
  const WString ids = to_string(Value(rows->columnID(u"B"))) + u"," + to_string(Value(rows->columnID(u"A")));
  EXPECT_TRUE(text.view().ends_with(u"{0,2,{0,2," + ids + u"},{0,1," + to_string(Value(rows->columnID(u"A"))) + u"}}}"))
      << utf8(text);

  const Value read = construct(u"ValueTable");
  read_text(text, [&](IInPersistenceStorage* in) { as_interface<IPersistentObject>(read)->read(in); });
  EXPECT_EQ(to_string(index_at(read, 0)), u"B, A");
  EXPECT_EQ(to_string(index_at(read, 1)), u"A");
  EXPECT_EQ(shown(find_rows(read, {u"A", 1, u"B", 2})), "1 2");

  // A version 8 body holds no indexes, and those of the table read into stay without columns.
  std::u16string older(text.view());
  // The second character is the version, so this makes the reader treat the body as version 8
  // while the rest of the text stays as written.
  older[1] = u'8';
  read_text(older, [&](IInPersistenceStorage* in) { as_interface<IPersistentObject>(read)->read(in); });
  EXPECT_EQ(shown(call_method(indexes_of(read), u"Count")), "2");
  EXPECT_EQ(to_string(index_at(read, 0)), u"");
  EXPECT_EQ(shown(find_rows(read, {})), "1 2");
}

TEST_F(IndexesTest, IndexesThatAReadReplacesStayAttachedAsDeletedOnesDo) {
  const Value table = table_of({u"A"}, {{1}, {2}});
  const Value kept = add_index(table, u"A");
  // Kept to tell the old object from the one that the read puts in its place.
  const auto before = as_interface<IVTIndex>(kept);
  const WString body =
      on_one_line(write_text([&](IOutPersistenceStorage* out) { as_interface<IPersistentObject>(table)->write(out); }));
  read_text(body, [&](IInPersistenceStorage* in) { as_interface<IPersistentObject>(table)->read(in); });
  const auto read = as_interface<IVTIndex>(index_at(table, 0));
  EXPECT_NE(read, before);
  EXPECT_EQ(shown(find_rows(table, {u"A", 2})), "2");
  // Reading took its key columns, and it follows no change since; it is still the table's, as the new one is.
  EXPECT_EQ(to_string(kept), u"");
  EXPECT_TRUE(before->matches({}));
  EXPECT_TRUE(read->matches(read->keyColumns()));
  ASSERT_TRUE(before->findRows({}));
  EXPECT_EQ(before->findRows({})->count(), 0U);
  // Filling it by hand enters both rows: without key columns they share the group of the empty
  // key, so the count goes from 0 to 2.
  before->rebuild();
  EXPECT_EQ(before->findRows({})->count(), 2U);
  // Being attached to the table is not enough for Delete. The index has to be in the collection,
  // and the read has put another there.
  EXPECT_EQ(refusal_of([&] { call_method(indexes_of(table), u"Delete", {kept}); }), collect_error_bad_index());
}

TEST_F(IndexesTest, IndexesReadOrCopiedFollowTheRowsAsIfFilledAtOnce) {
  const Value source = table_of({u"A", u"B"}, {{7, 1}, {7, 2}, {8, 3}});
  const WString body = on_one_line(
      write_text([&](IOutPersistenceStorage* out) { as_interface<IPersistentObject>(source)->write(out); }));
  // The body has to end in an empty list of indexes, because these six characters are cut off and
  // replaced by a list written by hand, which closes the body again with its last brace.
  ASSERT_TRUE(body.view().ends_with(u"{0,0}}"));
  // Three alike indexes on A, one that also names a column that the table lacks, and one that names A twice.
  const WString indexes = u"{0,5,{0,1,0},{0,1,0},{0,2,0,77},{0,1,0},{0,2,0,0}}}";
  const WString text = WString(body.view().substr(0, body.size() - 6)) + indexes;
  for (const bool copied : {false, true}) {
    SCOPED_TRACE(copied);
    Value table = construct(u"ValueTable");
    read_text(text, [&](IInPersistenceStorage* in) { as_interface<IPersistentObject>(table)->read(in); });
    // The copy is made before anything has searched or handed out the indexes, so carrying them
    // over in the state the read left them in is covered too.
    if (copied) table = call_method(table, u"Copy");
    EXPECT_EQ(shown(call_method(indexes_of(table), u"Count")), "5");
    // The column that the table lacks stays in the key, without a name.
    EXPECT_EQ(to_string(index_at(table, 2)), u"A, ");
    EXPECT_EQ(to_string(index_at(table, 4)), u"A, A");
    // Though the two are alike, each position hands out an object of its own, so deleting one
    // cannot take the other along.
    EXPECT_NE(as_interface<IVTIndex>(index_at(table, 0)), as_interface<IVTIndex>(index_at(table, 1)));

    // The first row, written again, goes to the end of its group, as in an index filled when the table was read.
    set_property(call_method(table, u"Get", {0}), u"A", 7);
    EXPECT_EQ(as_interface<IVTRowRO>(call_method(table, u"Find", {7, u"A"}))->index(), 1U);
    // Column A has the ID 0, as in the list written by hand. The last index names it twice, so its
    // search needs a condition for each of the two places.
    const VTFindParam twice[] = {{0, Value(7)}, {0, Value(7)}};
    const auto rows = as_interface<IVTIndex>(index_at(table, 4))->findRows(twice);
    ASSERT_EQ(rows->count(), 2U);
    EXPECT_EQ(as_interface<IVTRowRO>(rows->get(0))->index(), 1U);
    // The one cell would have to be 7 and 8 at once. The two places are checked separately, so
    // nothing is found, where dropping the repeated place would find rows.
    const VTFindParam disagreeing[] = {{0, Value(7)}, {0, Value(8)}};
    EXPECT_EQ(as_interface<IVTIndex>(index_at(table, 4))->findRows(disagreeing)->count(), 0U);

    // A deleted index keeps what it had; the others go on following the rows.
    const auto deleted = as_interface<IVTIndex>(index_at(table, 0));
    call_method(indexes_of(table), u"Delete", {0});
    call_method(table, u"Delete", {1});
    // The deleted index still finds the row 8 3, and that row reports its current position: it was
    // at 2 and moved up to 1 when row 1 was deleted.
    EXPECT_EQ(as_interface<IVTRowRO>(deleted->findRow(Value(8)))->index(), 1U);
    EXPECT_EQ(shown(find_rows(table, {u"A", 7})), "7 1");
    EXPECT_EQ(shown(call_method(table, u"Find", {8, u"A"})), "8 3");
    // The deleted index goes on finding this row by its old value 8 and knows nothing of 9.
    set_property(call_method(table, u"Get", {1}), u"A", 9);
    EXPECT_TRUE(deleted->findRow(Value(8)));
    EXPECT_FALSE(deleted->findRow(Value(9)));
  }
}

/// The IDs of the rows that FindRows gives, in row-ID order.
std::set<int32_t> found_ids(const Value& table, std::vector<Value> pairs) {
  // A set forgets the order of the rows, in which an index and a scan may differ. Comparing IDs
  // between two tables works as long as both have been through the same changes.
  std::set<int32_t> ids;
  const Value rows = call_method(table, u"FindRows", {filter_of(pairs)});
  for (const Value& row : items_of(rows)) ids.insert(as_interface<IVTRowRO>(row)->id());
  return ids;
}

TEST_F(IndexesTest, IndexedSearchesFindWhatScansFind) {
  std::mt19937 random(19);
  // The remainder of a seeded mt19937 is the same with any standard library, which
  // std::uniform_int_distribution does not promise, so a failing round can be repeated. The count
  // must not be zero.
  const auto pick = [&](uint32_t count) { return static_cast<int32_t>(random() % count); };
  // Numbers that share an integer part, values of other types that look alike, and a number of many digits; the
  // searches add numbers equal to some of them written otherwise.
  const std::vector<Value> cells = {Value(0),
                                    Value(Numeric::parse("0.25")),
                                    Value(Numeric::parse("0.5")),
                                    Value(1),
                                    Value(u"1"),
                                    Value(true),
                                    Value(),
                                    Value(Numeric::parse("123456789012345678901234567890.000000001"))};
  // Thirteen values in the end: the eight that cells can hold, four numbers equal to some of them
  // but written otherwise, and false, which no cell holds and which must not pass for 0.
  std::vector<Value> sought = cells;
  for (const char* equal : {"1.000", "-0", "0.250", "123456789012345678901234567890.0000000010"}) {
    sought.emplace_back(Numeric::parse(equal));
  }
  sought.emplace_back(false);
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    const Value indexed = table_of({u"A", u"B"});
    const Value plain = table_of({u"A", u"B"});
    add_index(indexed, u"A");
    add_index(indexed, u"A, B");
    add_index(indexed, u"B");
    for (int step = 0; step < 150; ++step) {
      const int32_t count = static_cast<int32_t>(as_interface<IValueTableBaseRO>(plain)->getRowCount());
      const int32_t choice = pick(10);
      // In an empty table the row is 0, which serves for the insert; picking from zero rows would
      // divide by zero.
      const int32_t row = count > 0 ? pick(static_cast<uint32_t>(count)) : 0;
      const Value cell = cells[static_cast<size_t>(pick(static_cast<uint32_t>(cells.size())))];
      const std::u16string_view column = pick(2) == 0 ? u"A" : u"B";
      // The random picks are made before this loop, so both tables get the very same change.
      for (const Value& table : {indexed, plain}) {
        // Out of ten choices three insert, three write a cell, and one each deletes, moves, sorts
        // and fills. An empty table gets a row whatever the choice, so the other branches can
        // count on one.
        if (choice < 3 || count == 0) {
          call_method(table, u"Insert", {row});
        } else if (choice < 6) {
          set_property(call_method(table, u"Get", {row}), column, cell);
        } else if (choice == 6) {
          call_method(table, u"Delete", {row});
        } else if (choice == 7) {
          // Half the way to the last row, cut to a whole number, keeps the move inside the table.
          // Of ten rows, row 3 moves by (10 - 1 - 3) / 2 = 3 to position 6, and the last row moves
          // by 0.
          call_method(table, u"Move", {row, (count - 1 - row) / 2});
        } else if (choice == 8) {
          call_method(table, u"Sort", {u"B Desc, A"});
        } else {
          call_method(table, u"FillValues", {cell, Value(WString(column))});
        }
      }
      // Half the values at each step, in turn.
      for (size_t i = static_cast<size_t>(step) % 2; i < sought.size(); i += 2) {
        const Value& a = sought[i];
        // The partner shifts with the step, so pairs vary: at step 20 the first value is searched
        // together with number 20 % 13 = 7.
        const Value& b = sought[(i + static_cast<size_t>(step)) % sought.size()];
        ASSERT_EQ(found_ids(indexed, {u"A", a}), found_ids(plain, {u"A", a}));
        ASSERT_EQ(found_ids(indexed, {u"B", a}), found_ids(plain, {u"B", a}));
        ASSERT_EQ(found_ids(indexed, {u"A", a, u"B", b}), found_ids(plain, {u"A", a, u"B", b}));
        // Compared only by whether a row is found. The index gives the row that entered its group
        // first, which need not be the one that a scan meets first.
        const Value byIndex = call_method(indexed, u"Find", {a, u"A"});
        const Value byScan = call_method(plain, u"Find", {a, u"A"});
        ASSERT_EQ(is_undefined_value(byIndex), is_undefined_value(byScan));
      }
    }
  }
}

TEST_F(IndexesTest, FailingAllocationsInIndexUpkeepLeaveTheIndexesRight) {
  // The table goes out through the parameter as soon as it is made, so the caller still has it
  // when a later step throws. The copy comes back only if the whole run succeeds.
  const auto work = [](Value& table) {
    table = table_of({u"A", u"B"}, {{2, u"x"}, {1, u"y"}});
    add_index(table, u"A");
    add_index(table, u"B, A");
    for (int i = 0; i < 6; ++i) set_property(call_method(table, u"Add"), u"A", i % 3);
    set_property(call_method(table, u"Get", {0}), u"B", u"y");
    call_method(table, u"Sort", {u"A Desc, B"});
    call_method(table, u"Delete", {1});
    call_method(table, u"Move", {0, 2});
    return call_method(table, u"Copy");
  };
  // Compares how many rows are found rather than which ones, by A alone and by A with B, so both
  // indexes made in `work` are asked.
  const auto same_as_scan = [](const Value& table) {
    const Value plain = call_method(table, u"Copy", {Value(), u"A, B"});
    for (const Value& a : {Value(0), Value(1), Value(2)}) {
      if (found_ids(table, {u"A", a}).size() != found_ids(plain, {u"A", a}).size()) return false;
      if (found_ids(table, {u"A", a, u"B", u"y"}).size() != found_ids(plain, {u"A", a, u"B", u"y"}).size()) {
        return false;
      }
    }
    return true;
  };
  {
    // What the first use of each type makes stays for the process.
    Value table;
    ASSERT_TRUE(same_as_scan(work(table)));
  }
  // Fails the first allocation, then the second, and so on. A run in which none failed means that
  // `failAt` lies beyond the last allocation of `work`, so the loop ends there.
  for (uint64_t failAt = 0;; ++failAt) {
    SCOPED_TRACE(failAt);
    bool failed = false;
    {
      const AllocationWatch watch(failAt);
      {
        // Declared under the watch, so that it is destroyed before the balance is taken; otherwise
        // the memory it still holds would count as not given back.
        Value table;
        try {
          work(table);
        } catch (const std::bad_alloc&) {
        }
      }
      ASSERT_EQ(watch.balance(), 0);
      failed = watch.hasFailed();
    }
    // The same failure again, and the tables searched once memory is back.
    Value table;
    Value copy;
    {
      const AllocationWatch watch(failAt);
      try {
        copy = work(table);
      } catch (const std::bad_alloc&) {
      }
    }
    for (const Value& made : {table, copy}) {
      // After an early failure there is no table yet, and the copy exists only when `work` got to
      // its end. What was never made stays Undefined and is skipped.
      if (!is_undefined_value(made)) {
        ASSERT_TRUE(same_as_scan(made));
      }
    }
    if (!failed) break;
  }
}

TEST_F(IndexesTest, EmptiedRowsLeaveTheIndexesAndNewOnesEnterThem) {
  const Value table = table_of({u"A", u"B"}, {{1, 2}, {1, 3}});
  add_index(table, u"A");
  add_index(table, u"");
  call_method(table, u"Clear");
  EXPECT_EQ(shown(find_rows(table, {u"A", 1})), "");
  call_method(table, u"Add");
  EXPECT_EQ(shown(find_rows(table, {u"A", Value()})), "? ?");
  // Grows the table from one row to three. The rows that appear this way have Undefined cells and
  // have to enter the index just as added ones do.
  as_interface<IValueTableBase>(table)->setRowCount(3);
  EXPECT_EQ(shown(find_rows(table, {u"A", Value()})), "? ?, ? ?, ? ?");
  as_interface<IValueTableBase>(table)->setRowCount(0);
  EXPECT_EQ(shown(find_rows(table, {})), "");
}

TEST_F(IndexesTest, TheIndexCollectionDescribesItsMethods) {
  // The table is a temporary and goes away with this statement, so the collection describes its
  // methods without a table.
  const Value indexes = indexes_of(table_of({u"A"}));
  EXPECT_EQ(to_string(indexes), u"CollectionIndexes");
  const auto described = as_interface<IContextDefExt>(indexes);
  ASSERT_TRUE(described);
  const auto context = as_interface<IContext_>(indexes);
  const int32_t add = method_number(*context, u"Add");
  const int32_t remove = method_number(*context, u"Delete");
  EXPECT_TRUE(described->isCollection());
  ContextValueInfo info;
  described->getCollectionItemInfo(info);
  EXPECT_TRUE(info.types == kCollectionIndexTypeId);
  described->getMethodReturnInfo(add, info);
  EXPECT_TRUE(info.types == kCollectionIndexTypeId);

  ContextVariantInfo variant;
  // Without a place to write to, the call answers with the number of variants: one for Add and two
  // for Delete, while Clear, which takes no parameters, gives kNoVariant.
  EXPECT_EQ(described->getMethodParamInfos(add, 0, nullptr), 1);
  // With a place to write to, the answer is the variant chosen. Add has just one, so even the
  // number 5 ends up at variant 0.
  EXPECT_EQ(described->getMethodParamInfos(add, 5, &variant), 0);
  ASSERT_EQ(variant.params.size(), 1U);
  EXPECT_TRUE(variant.params[0].required);
  EXPECT_EQ(described->getMethodParamInfos(remove, 0, nullptr), 2);
  // Emptied between calls, so that the size checked next counts what that call put in and nothing
  // from before.
  variant.clear();
  EXPECT_EQ(described->getMethodParamInfos(remove, 1, &variant), 1);
  ASSERT_EQ(variant.params.size(), 1U);
  EXPECT_TRUE(variant.params[0].types == kNumberTypeId);
  variant.clear();
  // Delete has variants 0 and 1, so 2 is past the end: unlike for Add, no variant is chosen and
  // nothing is written.
  EXPECT_EQ(described->getMethodParamInfos(remove, 2, &variant), kNoVariant);
  EXPECT_TRUE(variant.params.empty());
  EXPECT_EQ(described->getMethodParamInfos(method_number(*context, u"Clear"), 0, nullptr), kNoVariant);
}

/// The positions of the rows that each search through the indexes of the table of `randomChanges` gives, in its order.
std::string searched(const Value& table) {
  // Positions are kept in the order found, so two tables agree only if the rows also stand alike
  // within their groups.
  const auto positions = [](const Value& found) {
    std::string text = "[";
    for (const Value& row : items_of(found)) text += std::to_string(as_interface<IVTRowRO>(row)->index()) + " ";
    return text + "]";
  };
  std::string text = positions(call_method(table, u"FindRows", {filter_of({})}));
  for (const int32_t a : {0, 1, 2}) {
    const Value found = call_method(table, u"Find", {a, u"A"});
    // Find gives Undefined when no row fits, which is noted as a dash instead of being taken for a
    // row.
    text += is_undefined_value(found) ? "-" : std::to_string(as_interface<IVTRowRO>(found)->index());
    text += positions(call_method(table, u"FindRows", {filter_of({u"A", a})}));
    for (const int32_t b : {0, 1, 2})
      text += positions(call_method(table, u"FindRows", {filter_of({u"A", a, u"B", b})}));
  }
  return text;
}

// One text for rows, columns and indexes together, so two tables can be compared in a single step.
WString body_of(const Value& table) {
  return on_one_line(
      write_text([&](IOutPersistenceStorage* out) { as_interface<IPersistentObject>(table)->write(out); }));
}

/// The body once every cell is read. A line holds a cell it lacked once read, which filling an index does for its key
/// cells, whenever the index is filled.
WString filled_body(const Value& table) {
  // Reading can add cells to the lines of the very table passed in, so this changes what is stored
  // next. Two tables are comparable this way only if both go through it.
  const auto rows = as_interface<IValueTableBaseRO>(table);
  for (uint32_t r = 0; r < rows->getRowCount(); ++r) {
    for (uint32_t c = 0; c < rows->columnCount(); ++c) static_cast<void>(rows->getValueAt(r, c));
  }
  return body_of(table);
}

// Reads into a newly made table, so nothing from an earlier state can take part in the result.
Value table_from_body(std::u16string_view body) {
  const Value table = construct(u"ValueTable");
  read_text(body, [&](IInPersistenceStorage* in) { as_interface<IPersistentObject>(table)->read(in); });
  return table;
}

TEST_F(IndexesTest, AnIndexThatStillNamesADeletedColumnIsStoredAndReadAsItStands) {
  const Value table = table_of({u"A", u"B"}, {{1, 2}, {3, 4}});
  // Both keys keep one place of A after the delete, ahead of B in the first and behind it in the
  // second. That is why the texts expected below differ in where the nameless column stands.
  add_index(table, u"A, A, B");
  add_index(table, u"B, A, A");
  // Only the first place of a column goes with it.
  call_method(get_property(table, u"Columns"), u"Delete", {u"A"});
  const WString body = body_of(table);
  for (const Value& read : {table, table_from_body(body), stored_and_read(table)}) {
    // The column that is gone has no name, wherever it stands.
    EXPECT_EQ(to_string(index_at(read, 0)), u", B");
    EXPECT_EQ(to_string(index_at(read, 1)), u"B, ");
    std::vector<std::string> names;
    for (const Value& name : items_of(index_at(read, 0))) names.push_back(shown(name));
    EXPECT_EQ(names, (std::vector<std::string>{"", "B"}));
    // Writing again gives the same text, so the ID of the column that is gone survives any number
    // of rounds through storage.
    EXPECT_EQ(body_of(read), body);
    // Neither index is over B alone; each finds the rows by B and an Undefined cell of the column that is gone.
    EXPECT_FALSE(as_interface<IVTIndexAccess>(read)->indexManager()->findIndex(
        std::vector<int32_t>{as_interface<IValueTableBaseRO>(read)->columnID(u"B")}));
    const auto key = as_interface<IVTIndex>(index_at(read, 0))->keyColumns();
    ASSERT_EQ(key.size(), 2U);
    const VTFindParam conditions[] = {{key[0], Value()}, {key[1], Value(4)}};
    const auto rows = as_interface<IVTIndex>(index_at(read, 0))->findRows(conditions);
    ASSERT_EQ(rows->count(), 1U);
    EXPECT_EQ(as_interface<IVTRowRO>(rows->get(0))->index(), 1U);
  }
}

TEST_F(IndexesTest, ATableReadBackAnswersAsTheTableItWasWrittenFromThroughEveryChange) {
  std::mt19937 random(5);
  const auto pick = [&](uint32_t count) { return static_cast<int32_t>(random() % count); };
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::vector<Value>> cells;
    // Each cell is 0, 1 or 2, so with eight rows many share a key and the order within the groups
    // matters.
    for (int i = 0; i < 8; ++i) cells.push_back({pick(3), pick(3), pick(3), pick(3)});
    Value written = table_of({u"A", u"B", u"C", u"D"}, cells);
    // A column named twice keeps its second place when it is deleted, so that the index names a column that is gone.
    for (const char16_t* key : {u"A", u"A", u"B, A", u"C", u"", u"A, B", u"A", u"C, A, C"}) add_index(written, key);
    // From here both tables get the same changes, one with the indexes it was given, the other
    // with indexes that came from storage.
    Value read = table_from_body(body_of(written));
    for (int step = 0; step < 60; ++step) {
      SCOPED_TRACE(step);
      const auto count = static_cast<int32_t>(as_interface<IValueTableBaseRO>(written)->getRowCount());
      const int32_t choice = pick(18);
      const int32_t row = count > 0 ? pick(static_cast<uint32_t>(count)) : 0;
      const int32_t cell = pick(3);
      // Can lie one past the last index, which also gives `pick` a count of at least one when
      // there are no indexes. The branches that use an index check that there is one.
      const auto position = static_cast<uint64_t>(
          pick(static_cast<uint32_t>(as_interface<IValueCollection>(indexes_of(written))->count() + 1)));
      std::vector<std::string> outcomes;
      // Deleting by position leaves an index of the read table that was never handed out without an object of its
      // own.
      const bool byPosition = choice == 13 && cell == 0;
      for (Value* table : {&written, &read}) {
        const Value indexValue = byPosition ? Value() : index_at(*table, position);
        const auto index = as_interface<IVTIndex>(indexValue);
        // Evaluated only where it is called, in branches that come after the one for an empty
        // table. Fetching the line up front would ask for row 0 of a table without rows.
        const auto line = [&] {
          return *as_interface<IVTRowIterator>(call_method(*table, u"Get", {row}))->lineIterator();
        };
        if (count == 0 || choice == 0) {
          call_method(*table, u"Insert", {row});
        } else if (choice <= 2) {
          // D starts out in none of the indexes and A in six of the eight, so writes that concern
          // an index and writes that do not both occur.
          set_property(call_method(*table, u"Get", {row}), cell == 0 ? u"D" : u"A", cell);
        } else if (choice == 3) {
          set_property(call_method(*table, u"Get", {row}), u"C", cell);
        } else if (choice == 4) {
          call_method(*table, u"Delete", {row});
        } else if (choice == 5) {
          call_method(*table, u"Move", {row, (count - 1 - row) / 2});
        } else if (choice == 6) {
          call_method(*table, u"Sort", {u"B, D Desc"});
        } else if (choice == 7) {
          *table = call_method(*table, u"Copy");
        } else if (choice == 8) {
          std::vector<Value> column(static_cast<size_t>(count), Value(cell));
          call_method(*table, u"LoadColumn", {array_of(column), cell == 0 ? u"A" : u"D"});
        } else if (choice == 9) {
          call_method(*table, u"FillValues", {cell, u"D"});
        } else if (choice == 10 && index) {
          // Whether the line is refused depends on whether the index holds it at that moment,
          // since earlier steps may have removed the line or cleared the entries. The outcome is
          // noted so that both tables can be compared.
          outcomes.push_back(raised<IllegalStateException>([&] { index->addLine(line()); }) ? "refused" : "entered");
        } else if (choice == 11 && index) {
          index->removeLine(line());
        } else if (choice == 12 && index) {
          index->clearEntries();
        } else if (byPosition && position < as_interface<IValueCollection>(indexes_of(*table))->count()) {
          call_method(indexes_of(*table), u"Delete", {Value(static_cast<int32_t>(position))});
        } else if (choice == 13 && index) {
          call_method(indexes_of(*table), u"Delete", {indexValue});
        } else if (choice == 14) {
          call_method(*table, u"Add");
        } else if (choice == 15) {
          // A column that leaves its indexes, and one of the same name in its place.
          const Value columns = get_property(*table, u"Columns");
          const char16_t* name = cell == 0 ? u"C" : u"D";
          call_method(columns, u"Delete", {name});
          call_method(columns, u"Add", {name});
        } else if (choice == 16) {
          // D, D names one column twice. Deleting D later leaves such an index with a column that
          // is gone, in the middle of the run.
          add_index(*table, std::array{u"C, A", u"A", u"D, D"}[static_cast<size_t>(cell)]);
        } else if (choice == 17 && cell == 0) {
          // Grouping lets the indexes go, so afterwards the ones that choice 16 adds take part.
          call_method(*table, u"GroupBy", {u"A, B, C", u"D"});
        } else if (choice == 17) {
          call_method(*table, u"Clear");
        }
      }
      if (outcomes.size() == 2) {
        ASSERT_EQ(outcomes[0], outcomes[1]);
      }
      ASSERT_EQ(filled_body(read), filled_body(written));
      // A search fills the indexes, so most changes pile up before one.
      if (pick(4) == 0) {
        ASSERT_EQ(searched(read), searched(written));
      }
      if (pick(6) == 0) {
        // Both read again over themselves, and one filled at once as the table was read. What is read is written
        // again as it was.
        const WString body = body_of(written);
        for (const Value& table : {written, read}) {
          read_text(body, [&](IInPersistenceStorage* in) { as_interface<IPersistentObject>(table)->read(in); });
          ASSERT_EQ(body_of(table), body);
        }
        searched(written);
      }
    }
  }
}

TEST_F(IndexesTest, ALineEnteredTwiceIsRefusedAndLeavesTheIndexAsItWas) {
  const Value table = table_of({u"A"}, {{1}, {1}});
  const auto index = as_interface<IVTIndex>(add_index(table, u"A"));
  const LineIterator line = *as_interface<IVTRowIterator>(call_method(table, u"Get", {1}))->lineIterator();
  // Filling the index already entered the row at position 1, so entering its line by hand is a
  // second time.
  const std::optional<IllegalStateException> refused = raised<IllegalStateException>([&] { index->addLine(line); });
  ASSERT_TRUE(refused);
  // Part of the expression that was checked is quoted in the description, which tells this refusal
  // from others of the same type.
  EXPECT_NE(refused->descr().view().find(u"res.second"), std::u16string_view::npos);
  EXPECT_EQ(shown(find_rows(table, {u"A", 1})), "1, 1");
  // One removal is enough to make the row disappear, so the refused entry left no second one
  // behind.
  index->removeLine(line);
  EXPECT_EQ(shown(find_rows(table, {u"A", 1})), "1");
  // The key does not name this ID, and the index answers false instead of raising.
  EXPECT_FALSE(index->columnDeleted(-5));
}

TEST_F(IndexesTest, AddingOrDeletingAnIndexThatRunsOutOfMemoryLeavesTheIndexesAsTheyWere) {
  // Alike indexes, which a read lets share one object until one is handed out.
  const auto made = [](bool read) {
    // The number 0.5 is later sought as 0.50, so the lookup depends on equal numbers having equal
    // keys however they are written.
    const Value table = table_of({u"A", u"B"}, {{1, u"x"}, {Numeric::parse("0.5"), u"y"}, {1, u"y"}});
    for (const std::u16string_view columns : {u"A", u"A", u"B", u"A"}) add_index(table, columns);
    return read ? stored_and_read(table) : table;
  };
  // The indexes in order with what each finds, and what the table finds.
  const auto described = [](const Value& table) {
    std::string text;
    const Value indexes = indexes_of(table);
    for (uint64_t at = 0; at < as_interface<IValueCollection>(indexes)->count(); ++at) {
      const auto index = as_interface<IVTIndex>(index_at(table, at));
      text += utf8(to_string(index_at(table, at))) + ":";
      for (const Value& a : {Value(1), Value(Numeric::parse("0.50")), Value(u"x")}) {
        const auto row = index->findRow(a);
        text += " " + (row ? std::to_string(row->id()) : std::string("-"));
      }
      text += "\n";
    }
    // Deleting every column leaves no A to search by name, and columnID gives -1 for a name that
    // the table lacks, so the description ends with the indexes.
    if (as_interface<IValueTableBaseRO>(table)->columnID(u"A") == -1) return text;
    return text + shown(find_rows(table, {u"A", 1})) + " / " + shown(find_rows(table, {u"A", Numeric::parse("0.50")}));
  };
  using Change = std::function<void(const Value&)>;
  // Each change either takes place or throws and leaves what `described` gives untouched. The one
  // that deletes a handed out index also fetches it inside the change, so the memory that takes is
  // among what is made to fail.
  const std::pair<const char*, Change> changes[] = {
      {"add", [](const Value& table) { add_index(table, u"B, A"); }},
      {"delete first", [](const Value& table) { call_method(indexes_of(table), u"Delete", {0}); }},
      {"delete second", [](const Value& table) { call_method(indexes_of(table), u"Delete", {1}); }},
      {"delete handed out",
       [](const Value& table) { call_method(indexes_of(table), u"Delete", {index_at(table, 3)}); }},
      {"clear", [](const Value& table) { call_method(indexes_of(table), u"Clear"); }},
      {"delete a key column",
       [](const Value& table) { call_method(get_property(table, u"Columns"), u"Delete", {u"B"}); }},
      {"delete every column", [](const Value& table) { call_method(get_property(table, u"Columns"), u"Clear"); }},
  };
  for (const bool read : {false, true}) {
    for (const auto& [what, change] : changes) {
      SCOPED_TRACE(std::string(what) + (read ? " read" : ""));
      const Value done = made(read);
      change(done);
      // Taken from a run in which nothing failed, this is the description that a completed change
      // has to match.
      const std::string after = described(done);
      for (uint64_t failAt = 0;; ++failAt) {
        SCOPED_TRACE(failAt);
        // Each failing allocation gets a table of its own, so nothing left by one attempt can
        // influence the next.
        const Value table = made(read);
        // Handing the indexes out gives each place its own object, so a description is taken after the change too.
        const std::string before = described(made(read));
        bool refused = false;
        bool failed = false;
        {
          const AllocationWatch watch(failAt);
          // Just the change runs under the watch. Building the tables and describing them stay
          // outside, so `failAt` counts the allocations of the change alone.
          try {
            change(table);
          } catch (const std::bad_alloc&) {
            refused = true;
          }
          failed = watch.hasFailed();
        }
        // An index that has to be filled again can wait for memory, and the change goes on without it.
        ASSERT_EQ(described(table), refused ? before : after);
        // The run without a failure has been compared with `after` as well before it ends the
        // loop.
        if (!failed) break;
      }
    }
  }
}

}  // namespace
}  // namespace vorn::test
