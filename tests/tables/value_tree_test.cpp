#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/base/io/failures.h>
#include <vorn/collections/structure.h>
#include <vorn/errors/exception_object.h>
#include <vorn/errors/exceptions.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/instances.h>
#include <vorn/script/arguments.h>
#include <vorn/script/connection_point.h>
#include <vorn/script/context_info.h>
#include <vorn/script/enumerator.h>
#include <vorn/tables/value_table.h>
#include <vorn/tables/value_tree.h>

#include "support/allocation_watch.h"
#include "support/process_test.h"
#include "support/raised.h"
#include "support/refusals.h"
#include "support/script.h"
#include "support/stored_values.h"
#include "tables/member_numbers.h"
#include "tables/subscriber.h"

namespace vorn::test {
namespace {

/// A level's rows in order, each as its cells and, in brackets, its children: "1 [10 [100]], 2".
std::string shown(const Value& level) {
  std::string text;
  for (const Value& row : items_of(level)) {
    if (!text.empty()) text += ", ";
    std::string cells;
    for (const Value& cell : items_of(row)) {
      if (!cells.empty()) cells += " ";
      cells += is_undefined_value(cell) ? "?" : utf8(to_string(cell));
    }
    text += cells;
    const Value children = get_property(row, u"Rows");
    if (!items_of(children).empty()) text += " [" + shown(children) + "]";
  }
  return text;
}

class ValueTreeTest : public ProcessTest {
 protected:
  /// A tree with these columns.
  static Value tree_of(std::vector<std::u16string_view> columns) {
    Value tree = construct(u"ValueTree");
    const Value collection = get_property(tree, u"Columns");
    for (const auto name : columns) call_method(collection, u"Add", {Value(WString(name))});
    return tree;
  }

  /// Adds a row with these cells to a level.
  static Value add(const Value& level, std::vector<Value> cells) {
    const Value row = call_method(level, u"Add");
    for (size_t i = 0; i < cells.size(); ++i) call_method(row, u"Set", {static_cast<int32_t>(i), cells[i]});
    return row;
  }

  static Value rows(const Value& treeOrRow) { return get_property(treeOrRow, u"Rows"); }

  /// The tree of the examples: 1 with child 10 and grandchild 100 in column A, then 2.
  static Value three_levels() {
    const Value tree = tree_of({u"A"});
    const Value top = add(rows(tree), {1});
    add(rows(add(rows(top), {10})), {100});
    add(rows(tree), {2});
    return tree;
  }
};

TEST_F(ValueTreeTest, LevelsHoldRowsOfTheirOwn) {
  const Value tree = tree_of({u"A"});
  const Value top = add(rows(tree), {1});
  const Value child = add(rows(top), {10});
  const Value grandchild = add(rows(child), {100});
  EXPECT_EQ(to_string(call_method(rows(tree), u"Total", {u"A"})), u"1");
  EXPECT_EQ(to_string(call_method(rows(tree), u"Total", {u"A", true})), u"111");
  EXPECT_EQ(to_string(call_method(rows(top), u"Total", {0, true})), u"110");
  add(rows(tree), {2});
  EXPECT_EQ(shown(rows(tree)), "1 [10 [100]], 2");

  EXPECT_EQ(to_string(call_method(grandchild, u"Level")), u"2");
  EXPECT_EQ(to_string(call_method(top, u"Level")), u"0");
  EXPECT_TRUE(get_property(child, u"Parent").equals(top));
  EXPECT_TRUE(get_property(rows(child), u"Родитель").equals(child));
  EXPECT_TRUE(is_undefined_value(get_property(top, u"Parent")));
  EXPECT_TRUE(is_undefined_value(get_property(rows(tree), u"Parent")));
  EXPECT_TRUE(call_method(grandchild, u"Owner").equals(tree));
  EXPECT_EQ(to_string(get_property(grandchild, u"a")), u"100");

  // Each read of Rows is a new collection over the same rows.
  const Value first = rows(tree);
  const Value second = rows(tree);
  EXPECT_FALSE(first.equals(second));
  add(first, {3});
  EXPECT_EQ(to_string(call_method(second, u"Count")), u"3");
  EXPECT_EQ(to_string(call_method(second, u"IndexOf", {call_method(first, u"Get", {2})})), u"2");
  EXPECT_EQ(to_string(call_method(first, u"IndexOf", {child})), u"-1");

  EXPECT_ANY_THROW(construct(u"ValueTree", {1}));
  EXPECT_EQ(refusal_of_call(grandchild, u"Set", {u"first", 1}), wrong_type(0));
}

TEST_F(ValueTreeTest, CopiesAndStoredBodiesKeepEveryLevel) {
  const Value tree = three_levels();
  const Value copy = call_method(tree, u"Copy");
  EXPECT_EQ(shown(rows(copy)), "1 [10 [100]], 2");
  call_method(rows(call_method(rows(copy), u"Get", {0})), u"Clear");
  EXPECT_EQ(shown(rows(copy)), "1, 2");
  EXPECT_EQ(shown(rows(tree)), "1 [10 [100]], 2");

  const Value columns = get_property(tree, u"Columns");
  call_method(columns, u"Add", {u"B", construct(u"TypeDescription", {u"Number"}), u"Bee", 7});
  const Value read = stored_and_read(tree);
  EXPECT_EQ(shown(rows(read)), "1 0 [10 0 [100 0]], 2 0");
  const Value b = get_property(get_property(read, u"Columns"), u"B");
  EXPECT_EQ(to_string(get_property(b, u"Title")), u"Bee");
  EXPECT_EQ(to_string(get_property(b, u"Width")), u"7");
  EXPECT_TRUE(get_property(b, u"ValueType").equals(get_property(call_method(columns, u"Get", {1}), u"ValueType")));

  EXPECT_EQ(on_one_line(serialized(construct(u"ValueTree"))),
            u"{\"#\",e603c0f2-92fb-4d47-8f38-a44a381cf235,{1,{0},{2,0,{1,0},-1,-1}}}");
  // A body of version 0 has no widths; a later version reads as 1.
  const std::u16string_view engine = u"{2,1,0,3,{1,1,{2,4,1,{\"N\",7},1,{1,1,{2,5,1,{\"N\",8},0}}}},3,5}";
  for (const WString& body :
       {u"{0,{1,{3,\"A\",{\"Pattern\"},\"T\"}}," + WString(engine) + u"}",
        u"{2,{1,{3,\"A\",{\"Pattern\"},\"T\",0,\"later\"}}," + WString(engine) + u",\"later\"}"}) {
    SCOPED_TRACE(utf8(body));
    const Value target = three_levels();
    read_text(body, [&](IInPersistenceStorage* in) { as_interface<IPersistentObject>(target)->read(in); });
    EXPECT_EQ(shown(rows(target)), "7 [8]");
    const Value a = get_property(get_property(target, u"Columns"), u"A");
    EXPECT_EQ(to_string(get_property(a, u"Title")), u"T");
    EXPECT_EQ(to_string(get_property(a, u"Width")), u"0");
  }
}

TEST_F(ValueTreeTest, ABodyIsReadOverWhatTheTreeHad) {
  const Value tree = three_levels();
  const auto top = as_interface<IValueTreeChain>(tree);
  const InterfacePtr<IOxBookmark> kept = top->rowBookmarkAt(1);
  const Value keptRow = call_method(rows(tree), u"Get", {0});
  const WString body =
      write_text([&](IOutPersistenceStorage* out) { as_interface<IPersistentObject>(tree)->write(out); });
  read_text(body, [&](IInPersistenceStorage* in) { as_interface<IPersistentObject>(tree)->read(in); });
  EXPECT_EQ(shown(rows(tree)), "1 [10 [100]], 2");
  EXPECT_EQ(refusal_of_call(keptRow, u"Level"), text_of("IDS_ERR_DELETED_ROW"));

  // Bookmarks from before the read name nothing; new ones name the rows read.
  Value cell;
  const auto source = as_interface<IOxDataSource>(tree);
  EXPECT_FALSE(source->getCellValue(kept.get(), top->columnID(u"A"), cell));
  EXPECT_TRUE(source->getCellValue(top->rowBookmarkAt(1).get(), top->columnID(u"A"), cell));
  EXPECT_EQ(to_string(cell), u"2");

  // A column list that disagrees with the engine's columns is refused, keeping only the columns that have both.
  const std::u16string_view engine = u"{2,2,0,3,1,4,{1,1,{2,6,2,{\"N\",7},{\"N\",8},0}},4,6}";
  for (const char16_t* columns : {u"{2,{3,\"A\",{\"Pattern\"},\"\",0},{5,\"B\",{\"Pattern\"},\"\",0}}",
                                  u"{2,{3,\"A\",{\"Pattern\"},\"\",0},{3,\"B\",{\"Pattern\"},\"\",0}}"}) {
    SCOPED_TRACE(utf8(columns));
    const WString mismatched = u"{1," + WString(columns) + u"," + WString(engine) + u"}";
    EXPECT_THROW(
        read_text(mismatched, [&](IInPersistenceStorage* in) { as_interface<IPersistentObject>(tree)->read(in); }),
        ListStreamException);
    EXPECT_EQ(top->columnCount(), 1U);
    EXPECT_EQ(shown(rows(tree)), "7");
    add(rows(tree), {1});
  }
}

TEST_F(ValueTreeTest, SubscribersHearChangesAtEveryLevel) {
  const Value tree = three_levels();
  const auto subscriber = make<Subscriber>();
  advise(tree._getIValue(), IOxDataSourceSink::kIid, subscriber.get());
  const Value top = call_method(rows(tree), u"Get", {0});
  const Value row = add(rows(call_method(rows(top), u"Get", {0})), {});
  set_property(row, u"A", 7);
  call_method(rows(top), u"Clear");
  const auto lock = as_interface<INotificationLock>(tree);
  lock->lockNotification(true);
  add(rows(tree), {});
  lock->lockNotification(false);
  stored_and_read(tree);
  read_text(write_text([&](IOutPersistenceStorage* out) { as_interface<IPersistentObject>(tree)->write(out); }),
            [&](IInPersistenceStorage* in) { as_interface<IPersistentObject>(tree)->read(in); });
  EXPECT_EQ(subscriber->heard, (std::vector<std::string>{"lineAdded", "cellChanged", "dataChanged", "columnsChanged",
                                                         "dataChanged", "columnsChanged", "dataChanged"}));
  EXPECT_EQ(refusal_of_call(row, u"Get", {0}), text_of("IDS_ERR_DELETED_ROW"));
}

TEST_F(ValueTreeTest, ADeletedRowTakesItsLevelsAlong) {
  const Value tree = three_levels();
  const Value top = call_method(rows(tree), u"Get", {0});
  const Value child = call_method(rows(top), u"Get", {0});
  const Value keptLevel = rows(top);
  call_method(rows(tree), u"Delete", {top});

  const Refusal deleted = text_of("IDS_ERR_DELETED_ROW");
  EXPECT_EQ(refusal_of_call(child, u"Level"), deleted);
  EXPECT_EQ(refusal_of([&] { get_property(child, u"A"); }), deleted);
  EXPECT_EQ(refusal_of_call(keptLevel, u"Clear"), deleted);
  EXPECT_EQ(refusal_of_call(keptLevel, u"Add"), deleted);
  EXPECT_EQ(shown(rows(tree)), "2");

  // Other modules see the level as empty, and their changes go nowhere.
  const auto level = as_interface<IValueTreeRowCollection>(keptLevel);
  EXPECT_EQ(level->getRowCount(), 0U);
  EXPECT_FALSE(level->addRow());
  level->deleteRows();
  EXPECT_FALSE(level->setValueAt(0, 0, Value(5)));
  EXPECT_EQ(shown(rows(tree)), "2");
}

TEST_F(ValueTreeTest, RowPositionsAreCheckedAsTheExactNumber) {
  const Value tree = tree_of({u"A"});
  for (int i = 0; i < 5; ++i) add(rows(tree), {i});
  const Value level = rows(tree);
  const Value child = add(rows(call_method(level, u"Get", {0})), {9});
  const Value big = Numeric::parse("4294967296");
  const Refusal badIndex = collect_error_bad_index();

  // Get refuses any number below 0; Delete takes the integer part, so that only -1 and below name no row.
  for (const Value& index : {Value(5), Value(-1), Value(-0.5), big}) {
    EXPECT_EQ(refusal_of_call(level, u"Get", {index}), badIndex);
  }
  for (const Value& index : {Value(5), Value(-1), Value(-1.5), big}) {
    EXPECT_EQ(refusal_of_call(level, u"Delete", {index}), badIndex);
  }
  EXPECT_EQ(refusal_of_call(level, u"Delete", {u"first"}), wrong_type(0));
  EXPECT_EQ(refusal_of_call(level, u"Delete", {child}), wrong_value(0, load_own_wstring("IDS_VT_UNKNOWN_ROW_ERROR")));
  EXPECT_EQ(refusal_of_call(level, u"IndexOf", {1}), wrong_type(0));
  EXPECT_EQ(refusal_of_call(level, u"Move", {0, 5}), collect_error_bad_offset());
  EXPECT_EQ(refusal_of_call(level, u"Move", {0, Numeric::parse("4294967297")}), collect_error_bad_offset());
  EXPECT_EQ(refusal_of_call(level, u"Move", {0, u"one"}), wrong_type(1));
  EXPECT_EQ(refusal_of_call(level, u"Move", {big, 0}), badIndex);
  EXPECT_EQ(shown(level), "0 [9], 1, 2, 3, 4");

  call_method(level, u"Move", {0, 1});
  call_method(level, u"Delete", {4.5});
  call_method(level, u"Delete", {call_method(level, u"Get", {2})});
  EXPECT_EQ(shown(level), "1, 0 [9], 3");
  // Any index outside the rows appends.
  for (const Value& index : {Value(10), Value(-1), big}) call_method(level, u"Insert", {index});
  call_method(call_method(level, u"Insert", {0}), u"Set", {0, u"front"});
  EXPECT_EQ(shown(level), "front, 1, 0 [9], 3, ?, ?, ?");
  call_method(level, u"Delete", {-0.5});
  call_method(call_method(level, u"Insert", {-0.5}), u"Set", {0, u"first"});
  EXPECT_EQ(shown(level), "first, 1, 0 [9], 3, ?, ?, ?");
}

TEST_F(ValueTreeTest, SearchesAndSortsReachDescendantsWhenAsked) {
  const Value tree = tree_of({u"A", u"B"});
  const Value first = add(rows(tree), {1, u"x"});
  const Value child = add(rows(first), {5, u"y"});
  add(rows(first), {3, u"z"});
  const Value second = add(rows(tree), {5, u"x"});

  EXPECT_TRUE(call_method(rows(tree), u"Find", {5, u"A", true}).equals(child));
  EXPECT_TRUE(call_method(rows(tree), u"Find", {5, u"A"}).equals(second));
  EXPECT_TRUE(call_method(rows(tree), u"Find", {u"y", u"A,,B", true}).equals(child));
  EXPECT_TRUE(is_undefined_value(call_method(rows(tree), u"Find", {u"y"})));
  EXPECT_EQ(refusal_of_call(rows(tree), u"Find", {5, u"A, B"}), text_of("IDS_VT_COLUMNCODE_ERROR"));
  EXPECT_EQ(refusal_of_call(rows(tree), u"Find", {5, u"A", construct(u"Structure")}), wrong_type(2));

  const Value filter = construct(u"Structure", {u"B", u"x"});
  EXPECT_EQ(items_of(call_method(rows(tree), u"FindRows", {filter})).size(), 2U);
  call_method(filter, u"Insert", {u"A", 5});
  const auto found = items_of(call_method(rows(tree), u"FindRows", {filter, true}));
  ASSERT_EQ(found.size(), 1U);
  EXPECT_TRUE(found[0].equals(second));
  EXPECT_EQ(refusal_of_call(rows(tree), u"FindRows", {filter, construct(u"Structure")}), wrong_type(1));

  call_method(rows(tree), u"Sort", {u"A DESC, B"});
  EXPECT_EQ(shown(rows(tree)), "5 x, 1 x [5 y, 3 z]");
  call_method(rows(tree), u"Sort", {u"A Down", true});
  EXPECT_EQ(shown(rows(tree)), "1 x [3 z, 5 y], 5 x");
  for (const char16_t* keys : {u"", u"A B C"}) {
    EXPECT_EQ(refusal_of_call(rows(tree), u"Sort", {Value(WString(keys))}), wrong_value(0)) << utf8(keys);
  }
  EXPECT_EQ(refusal_of_call(rows(tree), u"Sort", {u"A", true, 1}), wrong_type(2));
  EXPECT_EQ(refusal_of_call(rows(tree), u"Total", {u"C"}),
            wrong_value(0, load_own_wstring("IDS_VT_UNKNOWN_COLUMN_ERROR")));

  const Value cells = call_method(rows(first), u"UnloadColumn", {u"A"});
  EXPECT_EQ(items_of(cells).size(), 2U);
  call_method(rows(tree), u"LoadColumn", {cells, u"B"});
  EXPECT_EQ(shown(rows(tree)), "1 3 [3 z, 5 y], 5 5");
}

TEST_F(ValueTreeTest, ALevelWritesItsOwnRows) {
  const Value tree = three_levels();
  const auto level = as_interface<IValueTreeRowCollection>(rows(call_method(rows(tree), u"Get", {1})));
  add(rows(call_method(rows(tree), u"Get", {1})), {20});
  EXPECT_TRUE(level->setValueAt(0, 0, Value(21)));
  EXPECT_TRUE(level->setValue(0, level->columnID(0U), Value(22)));
  EXPECT_FALSE(level->setValueAt(1, 0, Value(23)));
  EXPECT_EQ(shown(rows(tree)), "1 [10 [100]], 2 [22]");
}

TEST_F(ValueTreeTest, CopyingARowCopiesItsSubtreeAsItWas) {
  const Value tree = three_levels();
  const Value top = call_method(rows(tree), u"Get", {0});
  const Value child = call_method(rows(top), u"Get", {0});
  // Into its own descendant: the copy stops at what the source held before.
  as_interface<IValueTreeRow>(child)->copyValues(as_interface<IVTRowRO>(top).get());
  EXPECT_EQ(shown(rows(tree)), "1 [1 [100, 10 [100]]], 2");

  // Between trees of 3 and 5 columns, the common positions.
  const Value narrow = tree_of({u"A", u"B", u"C"});
  const Value source = add(rows(narrow), {1, 2, 3});
  add(rows(source), {4, 5, 6});
  const Value wide = tree_of({u"A", u"B", u"C", u"D", u"E"});
  const Value target = add(rows(wide), {});
  as_interface<IVTRowRO>(target)->copyValues(as_interface<IVTRowRO>(source).get());
  EXPECT_EQ(shown(rows(wide)), "1 2 3 ? ? [4 5 6 ? ?]");
}

TEST_F(ValueTreeTest, BookmarkRangesFollowTheTree) {
  const Value tree = tree_of({u"A"});
  const Value zero = add(rows(tree), {0});
  add(rows(zero), {1});
  const Value deep = add(rows(zero), {2});
  add(rows(tree), {3});
  const Value last = add(rows(tree), {4});

  const auto range = [&](const Value& from, const Value& to) {
    halvo::Vector<InterfacePtr<IOxBookmark>> bookmarks;
    EXPECT_TRUE(as_interface<IOxRangeDataSource>(tree)->getBookmarkRange(
        as_interface<IVTRowRO>(from)->bookmark().get(), as_interface<IVTRowRO>(to)->bookmark().get(), bookmarks));
    std::string text;
    for (const auto& bookmark : bookmarks) {
      Value cell;
      as_interface<IOxDataSource>(tree)->getCellValue(bookmark.get(), as_interface<IValueTreeChain>(tree)->columnID(0U),
                                                      cell);
      text += utf8(to_string(cell));
    }
    return text;
  };
  EXPECT_EQ(range(zero, last), "01234");
  EXPECT_EQ(range(last, zero), "01234");
  EXPECT_EQ(range(deep, zero), "012");
  EXPECT_EQ(range(deep, deep), "2");
}

TEST_F(ValueTreeTest, TheColumnsAreTheTreesOwn) {
  const Value tree = tree_of({u"A"});
  const Value top = add(rows(tree), {1});
  add(rows(top), {2});
  const Value columns = get_property(tree, u"Columns");
  EXPECT_EQ(to_string(columns), u"ValueTreeColumnCollection");
  const Value b = call_method(columns, u"Add", {u"B"});
  EXPECT_EQ(to_string(b), u"ValueTreeColumn");
  EXPECT_EQ(to_string(rows(tree)), u"ValueTreeRowCollection");
  EXPECT_EQ(to_string(top), u"ValueTreeRow");
  set_property(call_method(rows(top), u"Get", {0}), u"B", u"b");
  EXPECT_EQ(shown(rows(tree)), "1 ? [2 b]");

  const Value table = construct(u"ValueTable");
  const Value tableColumn = call_method(get_property(table, u"Columns"), u"Add", {u"A"});
  EXPECT_EQ(to_string(call_method(columns, u"IndexOf", {tableColumn})), u"-1");
  EXPECT_EQ(to_string(call_method(columns, u"IndexOf", {b})), u"1");

  // Name shows the second name, whatever the script language.
  VTColumnInfo info;
  info.names[0] = u"First";
  info.names[1] = u"Second";
  const InterfacePtr<IVTColumnRO> both = as_interface<IValueTreeChain>(tree)->addColumn(info, -1);
  EXPECT_EQ(to_string(get_property(Value(both), u"Name")), u"Second");

  call_method(columns, u"Delete", {u"A"});
  EXPECT_EQ(shown(rows(tree)), "? ? [b ?]");
}

TEST_F(ValueTreeTest, ChooseRowTakesATopLevelRowOfThisTree) {
  const Value tree = three_levels();
  const Value other = three_levels();
  EXPECT_EQ(refusal_of_call(tree, u"ChooseRow", {u"Pick", call_method(rows(other), u"Get", {0})}),
            wrong_value(1, load_own_wstring("IDS_VT_UNKNOWN_ROW_ERROR")));
  EXPECT_EQ(refusal_of_call(tree, u"ChooseRow", {Value(), 2}), collect_error_bad_index());
  EXPECT_EQ(refusal_of_call(tree, u"ChooseRow", {Value(), Value()}), wrong_type(1));
  EXPECT_TRUE(is_undefined_value(call_method(tree, u"ChooseRow", {u"Pick", 1.9})));
}

TEST_F(ValueTreeTest, ObjectsOfNoTreeAnswerEmpty) {
  const Value tree = tree_of({});
  const Value columns = get_property(tree, u"Columns");
  call_method(columns, u"Add", {u"Row", construct(u"TypeDescription", {u"ValueTreeRow"})});
  call_method(columns, u"Add", {u"Level", construct(u"TypeDescription", {u"ValueTreeRowCollection"})});
  const Value top = add(rows(tree), {});
  const Value row = get_property(top, u"Row");
  const Value level = get_property(top, u"Level");

  EXPECT_EQ(row.hashCode(), 0);
  const auto unboundRow = as_interface<IValueTreeRow>(row);
  ASSERT_TRUE(unboundRow);
  EXPECT_FALSE(unboundRow->parent());
  EXPECT_FALSE(unboundRow->children());
  EXPECT_FALSE(unboundRow->hasChildren());
  EXPECT_EQ(unboundRow->columnCount(), 0U);
  EXPECT_TRUE(items_of(row).empty());
  EXPECT_FALSE(row.equals(top));

  const auto unboundLevel = as_interface<IValueTreeRowCollection>(level);
  ASSERT_TRUE(unboundLevel);
  EXPECT_EQ(unboundLevel->getRowCount(), 0U);
  EXPECT_FALSE(unboundLevel->addRow());
  EXPECT_TRUE(items_of(level).empty());
  Value out;
  // An unbound row finds no property by name, so the numbers come from the objects of the tree.
  const auto boundLevel = as_interface<IContext_>(rows(tree));
  const auto boundRow = as_interface<IContext_>(top);
  EXPECT_FALSE(as_interface<IContext_>(level)->call(method_number(*boundLevel, u"Count"), &out, ArgumentList()));
  EXPECT_FALSE(as_interface<IContext_>(level)->getPropVal(prop_number(*boundLevel, u"Parent"), out));
  EXPECT_FALSE(as_interface<IContext_>(row)->getPropVal(prop_number(*boundRow, u"Parent"), out));
}

TEST_F(ValueTreeTest, FailingAnyAllocationLeaksNothingAndLeavesTheTreeUsable) {
  const auto work = [](Value& tree) {
    tree = tree_of({u"A"});
    const Value top = add(rows(tree), {2});
    add(rows(add(rows(top), {3})), {4});
    add(rows(tree), {1});
    call_method(rows(tree), u"Sort", {u"A", true});
    as_interface<IVTRowRO>(call_method(rows(top), u"Get", {0}))->copyValues(as_interface<IVTRowRO>(top).get());
    const Value copy = call_method(tree, u"Copy");
    return stored_and_read(copy);
  };
  {
    Value tree;
    EXPECT_EQ(shown(rows(work(tree))), "1, 2 [2 [4, 3 [4]]]");
  }
  sweep_allocation_failures<Value>([&](Value& tree) { work(tree); },
                                   [](const Value& tree, bool refused) {
                                     if (refused && !is_undefined_value(tree)) static_cast<void>(shown(rows(tree)));
                                   });
}

TEST_F(ValueTreeTest, TheTypesDescribeTheirMembers) {
  const auto levels = as_interface<IContext_>(rows(construct(u"ДеревоЗначений")))->getIContextDef();
  ASSERT_NE(levels, nullptr);
  Value out;
  EXPECT_TRUE(levels->getParamDefValue(method_number(*levels, u"Sort"), 1, &out));
  EXPECT_EQ(to_string(out), to_string(Value(false)));
  const auto described = query<IContextDefExt>(levels);
  ASSERT_TRUE(described);
  EXPECT_EQ(described->getMethodParamInfos(method_number(*levels, u"Delete"), 0, nullptr), 2);
  EXPECT_EQ(described->getMethodParamInfos(method_number(*levels, u"Count"), 0, nullptr), kNoVariant);

  const auto tree = as_interface<IContext_>(construct(u"ValueTree"))->getIContextDef();
  const auto treeDescribed = query<IContextDefExt>(tree);
  EXPECT_EQ(treeDescribed->getMethodParamInfos(method_number(*tree, u"ВыбратьСтроку"), 0, nullptr), 1);
  EXPECT_EQ(treeDescribed->getMethodParamInfos(method_number(*tree, u"Copy"), 0, nullptr), kNoVariant);
  ContextValueInfo info;
  treeDescribed->getPropInfo(prop_number(*tree, u"Строки"), info);
  EXPECT_EQ(info.englishName, u"Rows");
  EXPECT_FALSE(info.noType);
}

TEST_F(ValueTreeTest, TheProviderNamesTheRowsProperties) {
  const auto provider = create_instance<IChildRowsPropertyProvider>(kValueTreeChildRowsProviderClassId);
  ASSERT_TRUE(provider);
  ChildRowsProperties properties;
  properties[kValueTreeRowTypeId] = {7};
  provider->getChildRowsProperties(properties);
  EXPECT_EQ(properties.size(), 2U);
  EXPECT_EQ(properties[kValueTreeTypeId], halvo::Vector<int32_t>{1});
  EXPECT_EQ(properties[kValueTreeRowTypeId], halvo::Vector<int32_t>{7});
}

}  // namespace
}  // namespace vorn::test
