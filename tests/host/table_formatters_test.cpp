/*
 * Checks the text that the table, label list and formatter group write for given columns and
 * values. The helpers follow the usual order of calls: make the columns, hand them to the
 * formatter, start a row where the formatter has rows, add values, then write to a string. Other
 * tests leave that order on purpose, to show which calls are refused and that a refusal leaves the
 * collected values alone.
 */
#include <thread>

#include <gtest/gtest.h>

#include <vorn/errors/exceptions.h>
#include <vorn/host/programs/table_formatters.h>
#include <vorn/scom/instances.h>
#include <vorn/streams/output_stream.h>

#include "support/process_test.h"
#include "support/raised.h"
#include "support/text_streams.h"

namespace vorn::test {
namespace {

class TableFormattersTest : public ProcessTest {
 protected:
  static InterfacePtr<ITableColumns> columns_of(std::initializer_list<const char16_t*> titles) {
    auto columns = create_instance<ITableColumns>(kTableColumnsClsid);
    for (const char16_t* title : titles) columns->add(title);
    return columns;
  }

  /// A formatter of `clsid` over the titles, with the rows added.
  template <class I>
  static InterfacePtr<I> filled(const GUID& clsid, std::initializer_list<const char16_t*> titles,
                                std::initializer_list<std::initializer_list<const char16_t*>> rows) {
    // The columns and the values go in through two interfaces of one object, so the query must be
    // made on this same formatter.
    auto formatter = create_instance<IColumnsFormatter>(clsid);
    formatter->setColumns(columns_of(titles).get());
    auto values = query<I>(formatter);
    for (const auto& row : rows) {
      // A label list has no rows to start: its values simply fill the titles in turn.
      if constexpr (std::is_same_v<I, IRowFormatter>) values->newRow();
      for (const char16_t* value : row) values->addValue(value);
    }
    return values;
  }

  static std::string written(IFormatter* formatter) {
    return utf8(written_by([&](IWriter* sink) {
      FormattedOutputStream out(sink);
      formatter->write(out);
    }));
  }
};

TEST_F(TableFormattersTest, ATableAlignsItsCells) {
  // Both columns are 4 wide and the separator takes 3, so the rule has 4 + 3 + 4 = 11 dashes.
  // Values of a single line are set to the right.
  EXPECT_EQ(written(filled<IRowFormatter>(kTableFormatterClsid, {u"Name", u"Size"}, {{u"a", u"12"}}).get()),
            "Name | Size\n-----------\n   a |   12\n-----------\n");
  // Titles are centred, an empty one is a column of width 1 until a value widens it.
  EXPECT_EQ(written(filled<IRowFormatter>(kTableFormatterClsid, {u"abc", u"", u""}, {{u"123456", u"", u"xy"}}).get()),
            " abc  "
            " | "
            " "
            " | "
            "  "
            "\n"
            "---------------\n"
            "123456"
            " | "
            " "
            " | "
            "xy"
            "\n"
            "---------------\n");
}

TEST_F(TableFormattersTest, TheLinesOfACellContinueBelowIt) {
  // In the first column the cells with line feeds are set to the left, unlike single-line values.
  // The line feed that ends "q\n" still opens a second, empty line, and the neighbouring cell is
  // padded to match.
  const auto table =
      filled<IRowFormatter>(kTableFormatterClsid, {u"Wide col", u"B"}, {{u"x\nyz", u"1"}, {u"q\n", u""}});
  const std::string expected =
      "Wide col | B\n"
      "------------\n"
      "x        | 1\n"
      "yz       |  \n"
      "------------\n"
      "q        |  \n"
      "         |  \n"
      "------------\n";
  EXPECT_EQ(written(table.get()), expected);
  EXPECT_EQ(written(table.get()), expected);  // writing keeps what was collected
}

TEST_F(TableFormattersTest, RefusedCallsChangeNothing) {
  auto table = filled<IRowFormatter>(kTableFormatterClsid, {u"A"}, {});
  EXPECT_TRUE(raised<IllegalStateException>([&] { table->addValue(u"x"); }));
  table->newRow();
  table->addValue(u"x");
  // The row's one column is already filled. The refused "longer" must not widen it either, which
  // the single dash in the text below confirms.
  EXPECT_TRUE(raised<IllegalStateException>([&] { table->addValue(u"longer"); }));
  EXPECT_EQ(written(table.get()), "A\n-\nx\n-\n");

  auto columns = columns_of({u"A"});
  EXPECT_TRUE(raised<IllegalArgumentException>([&] { columns->column(1); }));
  EXPECT_TRUE(raised<IllegalArgumentException>(
      [&] { create_instance<IColumnsFormatter>(kTableFormatterClsid)->setColumns(nullptr); }));
  EXPECT_TRUE(query<ITableColumnsBuilder>(columns));
}

TEST_F(TableFormattersTest, ATableKeepsTheColumnsThatItWasGiven) {
  auto formatter = create_instance<IColumnsFormatter>(kTableFormatterClsid);
  auto table = query<IRowFormatter>(formatter);
  table->newRow();  // before the columns: the row gets them when they come
  auto columns = columns_of({u"A", u"B"});
  formatter->setColumns(columns.get());
  table->addValue(u"x");
  table->addValue(u"y");
  // A column added afterwards isn't one of the table's.
  columns->add(u"C");
  EXPECT_TRUE(raised<IllegalStateException>([&] { table->addValue(u"z"); }));
  table->newRow();
  table->addValue(u"1");
  // The second row has one value so far, and its missing cell is written as blanks.
  EXPECT_EQ(written(table.get()), "A | B\n-----\nx | y\n-----\n1 |  \n-----\n");
  // Columns given again keep the widths of the values that the rows hold.
  table->addValue(u"wide");
  // The new columns start with the widths of their titles, so the formatter has to measure the
  // stored rows again. "wide" makes B 4 wide, and the rule 1 + 3 + 4 = 8 dashes.
  formatter->setColumns(columns_of({u"A", u"B"}).get());
  EXPECT_EQ(written(table.get()), "A |  B  \n--------\nx |    y\n--------\n1 | wide\n--------\n");
}

TEST_F(TableFormattersTest, ALabelListAlignsItsColons) {
  auto list = filled<IValueFormatter>(kLabelListFormatterClsid, {u"Id", u"Name"}, {{u"7", u"a\n\nb\n"}});
  // "Id" is padded to the 4 letters of "Name". Without joining, the value's own line feeds go out
  // unchanged, followed by the line's end and the blank line that closes the list.
  EXPECT_EQ(written(list.get()), "Id   : 7\nName : a\n\nb\n\n\n");
  // The option is applied when writing, so the values collected earlier needn't be added again.
  query<ILabelListOptions>(list)->setJoinLines(true);
  // Pieces are joined by three spaces. The two line feeds between a and b give two empty pieces,
  // hence nine spaces there, and the last line feed leaves three spaces at the end.
  EXPECT_EQ(written(list.get()),
            "Id   : 7\nName : a"
            "   "
            ""
            "   "
            ""  // the second of two line feeds gives a piece of its own
            "   "
            "b"
            "   "
            ""
            "\n\n");
  EXPECT_TRUE(raised<IllegalStateException>([&] { list->addValue(u"x"); }));
}

TEST_F(TableFormattersTest, AGroupWritesALabelListForEachRow) {
  // The second row lacks a name, yet its label is still written, with nothing after the colon.
  auto group = filled<IRowFormatter>(kFormatterGroupClsid, {u"Id", u"Name"}, {{u"1", u"a"}, {u"2"}});
  EXPECT_EQ(written(group.get()), "Id   : 1\nName : a\n\nId   : 2\nName : \n\n");
  auto empty = create_instance<IRowFormatter>(kFormatterGroupClsid);
  EXPECT_TRUE(raised<IllegalStateException>([&] { empty->addValue(u"x"); }));

  // A thread without a process can't make a record.
  bool refused = false;
  // The exception has to be caught inside the thread, as one that escaped would end the program.
  // join() comes before `refused` is read, so the two threads never touch it at once.
  std::thread([&] { refused = raised<IllegalStateException>([&] { group->newRow(); }).has_value(); }).join();
  EXPECT_TRUE(refused);
  // The failed newRow() left no empty third record behind.
  EXPECT_EQ(written(group.get()), "Id   : 1\nName : a\n\nId   : 2\nName : \n\n");
}

}  // namespace
}  // namespace vorn::test
