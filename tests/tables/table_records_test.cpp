/*
 * Checks the stored record of a ValueTableVorn from both sides: tables are written and read back,
 * and hand-written texts stand for records that the writer would not produce. `text_of` and `read`
 * wrap the two directions, and a test compares line IDs, cells, page sizes and the counter that
 * gives the next line ID. Refused records must throw ListStreamException and leave the table
 * empty.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/errors/exceptions.h>
#include <vorn/tables/value_table_vorn.h>

#include "support/list_storage.h"
#include "support/process_test.h"

namespace vorn::test {
namespace {

using TablePtr = SharedPtr<ValueTableVorn>;

class RecordsTest : public ProcessTest {
 protected:
  static WString text_of(ValueTableVorn& table) {
    return write_text([&](IOutPersistenceStorage* storage) { table.serialize(storage); });
  }
  static TablePtr read(std::u16string_view text) {
    TablePtr table(new ValueTableVorn());
    read_text(text, [&](IInPersistenceStorage* storage) { table->deserialize(storage); });
    return table;
  }
};

std::vector<int32_t> ids_of(ValueTablePage& page) {
  std::vector<int32_t> ids;
  for (uint32_t i = 0; i < page.size(); ++i) ids.push_back(page.lineAt(i)->id());
  return ids;
}

TEST_F(RecordsTest, LinesComeBackInOrderWithTheirIDsPackedIntoFullLeaves) {
  TablePtr table(new ValueTableVorn());
  table->addColumn(-1);
  for (int i = 0; i < 4997; ++i) table->add().line()->setAt(0, Value(i));
  // The 4997 lines added and these three make 5000. The inserted ones have the latest IDs but
  // stand among earlier ones, so the ID order shows whether reading keeps the line order.
  for (const uint32_t at : {0u, 1000u, 2500u}) table->insert(at).line()->setAt(0, Value(-1));
  const WString text = text_of(*table);
  for (const bool binary : {false, true}) {
    TablePtr copy(new ValueTableVorn());
    if (binary) {
      const std::string bytes = write_binary([&](IOutPersistenceStorage* storage) { table->serialize(storage); });
      read_binary(bytes, [&](IInPersistenceStorage* storage) { copy->deserialize(storage); });
    } else {
      copy = read(text);
    }
    EXPECT_EQ(ids_of(*copy), ids_of(*table));
    for (uint32_t i = 0; i < copy->size(); i += 499)
      EXPECT_TRUE(copy->lineAt(i)->getAt(0).equals(table->lineAt(i)->getAt(0)));
    // Reading packs the 5000 lines anew as 2000, 2000 and 1000, however the insertions had split
    // the pages of the source.
    ASSERT_EQ(copy->pagesCount(), 3u);
    for (uint32_t page = 0; page < 3; ++page) {
      EXPECT_EQ(copy->subPage(page)->pagesCount(), 0u);
      EXPECT_EQ(copy->subPage(page)->size(), page < 2 ? 2000u : 1000u);
    }
    EXPECT_EQ(text_of(*copy), text);
    EXPECT_EQ(copy->createLineID(), 5000);
  }
}

TEST_F(RecordsTest, LinesKeepOnlyTheCellsThatTheyHold) {
  TablePtr table(new ValueTableVorn());
  for (int i = 0; i < 5; ++i) table->addColumn(-1);
  ValueTableLine* line = table->add().line();
  line->setAt(1, Value(u"b"));
  // Asks for the child list but adds nothing to it; the copy must not report a child for that.
  line->children();
  TablePtr copy = read(text_of(*table));
  // Cells are kept up to the last one set: index 1 of five columns gives two, the first of them
  // Undefined.
  EXPECT_EQ(copy->lineAt(0)->storedCount(), 2u);
  EXPECT_TRUE(copy->lineAt(0)->getAt(1).equals(u"b"));
  EXPECT_FALSE(copy->lineAt(0)->hasChild());
}

TEST_F(RecordsTest, OlderAndLongerRecordsAreRead) {
  // Each column is a pair of position and ID. The first line ends without the child flag that the
  // second has, and the strings "extra" and "more" are surplus fields that reading must skip.
  TablePtr table = read(uR"({2,2,0,0,1,1,{1,2,{1,7,1,{"N",5}},{2,8,0,0,"extra"},"more"},1,8})");
  EXPECT_EQ(ids_of(*table), (std::vector<int32_t>{7, 8}));
  EXPECT_TRUE(table->lineAt(0)->getAt(0).equals(5));
  EXPECT_TRUE(table->lineAt(0)->getAt(1).equals(Value()));
  EXPECT_EQ(table->getColumnCount(), 2u);
  TablePtr columnsOnly = read(uR"({1,1,0,3,"whatever",{1,0}})");
  EXPECT_EQ(columnsOnly->columnID(0), 3);
  EXPECT_TRUE(columnsOnly->empty());
}

TEST_F(RecordsTest, CellsBeyondTheColumnsReadAreNotTakenByNewColumns) {
  // The line holds 5, 6 and 7 for a single column. Once a column is added behind it and one in
  // front, 5 is at index 1, and neither new column may show 6 or 7.
  TablePtr table = read(uR"({2,1,0,0,{1,1,{2,7,3,{"N",5},{"N",6},{"N",7},0}},0,7})");
  table->addColumn(-1);
  table->insertColumn(0, -1);
  EXPECT_TRUE(table->lineAt(0)->getAt(1).equals(5));
  EXPECT_TRUE(table->lineAt(0)->getAt(0).equals(Value()));
  EXPECT_TRUE(table->lineAt(0)->getAt(2).equals(Value()));
}

TEST_F(RecordsTest, StoredCountersEndAtLeastAtTheLargestIDRead) {
  // The stored counter says 2, but the child has ID 12, so the next ID must be 13 to stay unique
  // in the whole tree.
  TablePtr table = read(uR"({2,1,0,0,{1,1,{2,9,0,1,{1,1,{2,12,0,0}}}},0,2})");
  EXPECT_EQ(table->createLineID(), 13);
}

TEST_F(RecordsTest, RecordsThatWouldConfuseColumnsOrLinesAreRefused) {
  for (const std::u16string_view text : {
           uR"({2,2,0,5,1,5,{1,0},5,0})",                        // a repeated column ID
           uR"({2,1,4294967295,0,{1,0},0,0})",                   // a position past the cells
           uR"({2,2,1,0,1,1,{1,0},1,0})",                        // a repeated position
           uR"({2,1,0,0,{1,2,{2,3,0,0},{2,3,0,0}},0,9})",        // a repeated line ID
           uR"({2,1,0,0,{1,1,{2,3,0,1,{1,1,{2,3,0,0}}}},0,9})",  // a child with its parent's ID
       }) {
    TablePtr table(new ValueTableVorn());
    // The table starts with a column and a line, so the checks below show that a refused record
    // also clears the earlier contents.
    table->addColumn(-1);
    table->add();
    EXPECT_THROW(read_text(text, [&](IInPersistenceStorage* storage) { table->deserialize(storage); }),
                 ListStreamException)
        << std::u16string(text).size();
    EXPECT_EQ(table->getColumnCount(), 0u);
    EXPECT_TRUE(table->empty());
  }
}

TEST_F(RecordsTest, TooDeepATreeIsRefusedBothWays) {
  constexpr int kDepth = kMaxStoredValueDepth + 1;
  TablePtr table(new ValueTableVorn());
  ValueTablePage* list = table.get();
  for (int i = 0; i < kDepth; ++i) list = list->add().line()->children();
  EXPECT_THROW(text_of(*table), ListStreamException);
  std::u16string text = u"{2,0,";
  for (int i = 0; i < kDepth; ++i) text += u"{1,1,{2," + std::u16string(1, u'0' + i % 10) + u",0,1,";
  text += u"{1,0}";
  // Each level opened a list and a line, hence two closing braces.
  for (int i = 0; i < kDepth; ++i) text += u"}}";
  text += u",-1,0}";
  TablePtr copy(new ValueTableVorn());
  EXPECT_THROW(read_text(text, [&](IInPersistenceStorage* storage) { copy->deserialize(storage); }),
               ListStreamException);
  EXPECT_TRUE(copy->empty());
}

}  // namespace
}  // namespace vorn::test
