/*
 * Drives a ValueTableDS through a subclass that writes down the line, cell and editing
 * notifications it gets, then compares that list with what the calls should have caused. The
 * fixture starts each test with one column, three rows and an empty list, so expectations count
 * from the test's own first call. Bookmarks run through most tests: a line gives a bookmark, the
 * bookmark goes back in through the IOx methods, and getKey turns it into a line again only for
 * the source that made it. Several tests build a second source by the same steps, so that a
 * foreign bookmark differs by its owner and not by its place.
 */
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/base/com/implements.h>
#include <vorn/tables/value_table_ds.h>

#include "support/process_test.h"
#include "tables/test_row.h"

namespace vorn::test {
namespace {

/// Records what it is told, as a line of text per notification.
class RecordingSource final : public ValueTableDS {
 public:
  // Kept in call order. Tests empty it midway when only the later calls matter.
  std::vector<std::string> heard;

  // A null bookmark is written with a question mark, so a plain "add" in an expected list also
  // proves that a bookmark came along.
  void notifyAddLine(IOxBookmark* line) override { heard.push_back(line ? "add" : "add?"); }
  void notifyDeleteLine(IOxBookmark* line) override { heard.push_back(line ? "delete" : "delete?"); }
  void notifyChangeLine(IOxBookmark*) override { heard.push_back("line"); }
  void notifyChangeCell(IOxBookmark*, int32_t columnID) override {
    // The number is the column's ID, not its position, which is why expected texts are built from
    // the fixture's `column`.
    heard.push_back("cell " + std::to_string(columnID));
  }
  void notifyChangeAll() override { heard.push_back("all"); }
  // Column notifications leave no trace, so the expected lists speak of lines, cells and
  // whole-table changes alone.
  void notifyAddColumn(int32_t) override {}
  void notifyDeleteColumn(int32_t) override {}
  void notifyChangeColumn(int32_t) override {}
  void notifyChangeColumns() override {}
  void notifyStartEditLine(IOxBookmark*) override { heard.push_back("start"); }
  void notifyFinishEditLine(IOxBookmark*, bool cancelled) override { heard.push_back(cancelled ? "cancel" : "finish"); }
  // Accepts any ID, so a refusal of an unknown column must come from the base class before it asks
  // here. The title adds the ID to the character '0': ID 0 gives "Column 0", and only IDs 0 to 9
  // give a digit.
  bool tableColumnInfo(const int32_t& columnID, VTColumnInfo& info) override {
    info.title = u"Column " + std::u16string(1, static_cast<char16_t>(u'0' + columnID));
    info.width = 7;
    return true;
  }
  InterfacePtr<IVTRowRO> createRow(const LineIterator& line) override { return make<TestRow>(*this, line); }
};

// Marks a scroll position that must give no line. It can't be mistaken for an index in tables of
// at most five lines.
constexpr uint32_t kNone = 0xFFFFFFFF;

class DataSourceTest : public ProcessTest {
 protected:
  // Drops the three "add" entries at the end, which would otherwise head every expected list. The
  // column's ID is taken from the table because cell notifications and lookups by column use it,
  // while the methods ending in At take a position, 0 here.
  DataSourceTest() {
    column = source.table().addColumn(-1).id();
    for (int i = 0; i < 3; ++i) source.baseAddRow({});
    source.heard.clear();
  }

  // An iterator that names no line stands for the top level wherever a parent line is asked for.
  const LineIterator& top() const { return kTop; }

  static inline const LineIterator kTop;
  RecordingSource source;
  int32_t column = -1;
};

TEST_F(DataSourceTest, RowsAreAddedDeletedAndMovedWithTheirNotifications) {
  // Position 99 lies past the three rows, so the new row is appended as the fourth.
  source.baseInsertRow(top(), 99);
  EXPECT_EQ(source.baseGetRowCount(top()), 4u);
  // Index 4 is one past the last of four rows, and a move by 0 goes nowhere. Neither changes the
  // table, so neither may be reported.
  source.baseDeleteRowAt(top(), 4);
  source.baseMoveRow(top(), 0, 0);
  EXPECT_EQ(source.heard, (std::vector<std::string>{"add"}));

  // Written by position and read back by ID. An unknown ID reads as an empty value, and a write to
  // one is refused without a "cell" entry.
  source.baseSetValueAt(source.table().line(2), 0, Value(7));
  EXPECT_TRUE(source.baseGetValue(top(), 2, column).equals(7));
  EXPECT_TRUE(source.baseGetValue(top(), 2, 12345).equals(Value()));
  EXPECT_FALSE(source.baseSetValue(source.table().line(2), -1, Value(1)));
  // Row 2 moved by -2 lands at 0 and takes its 7 along. A move is told as "all", not as a pair of
  // delete and add.
  source.baseMoveRow(top(), 2, -2);
  EXPECT_TRUE(source.baseGetValueAt(top(), 0, 0).equals(7));
  source.baseDeleteRowAt(top(), 0);
  EXPECT_EQ(source.heard, (std::vector<std::string>{"add", "cell " + std::to_string(column), "all", "delete"}));

  // A line with a child is deleted as "all", unlike the childless row above, which was told as
  // "delete". Setting the count to 0 then removes the two rows left with a single "all".
  source.table().line(0).line()->children()->add();
  source.heard.clear();
  source.baseDeleteRow(source.table().line(0));
  source.baseSetRowCount(top(), 0);
  EXPECT_EQ(source.heard, (std::vector<std::string>{"all", "all"}));
  EXPECT_EQ(source.baseGetRowCount(top()), 0u);
}

TEST_F(DataSourceTest, LockedNotificationsMakeNoBookmarks) {
  source.lockNotification(true);
  EXPECT_FALSE(source.notifyNecessary());
  source.baseSetValue(source.table().line(0), column, Value(1));
  const LineIterator line = source.table().line(1);
  source.notifyChangeLineIfNecessary(&line);
  // The lock is lifted before the list is checked, so a notification merely held back until now
  // would show as well.
  source.lockNotification(false);
  EXPECT_TRUE(source.heard.empty());
}

TEST_F(DataSourceTest, ABookmarkIsOneObjectPerLineAndOnlyItsOwnersKey) {
  // `first` stays held while the same line is asked for again, and the same object must come back.
  const InterfacePtr<IOxBookmark> first = source.getBookmark(source.table().line(1));
  EXPECT_EQ(source.getBookmark(source.table().line(1)).get(), first.get());
  LineIterator key;
  ASSERT_TRUE(source.getKey(first.get(), key));
  EXPECT_EQ(key.line(), source.table().lineAt(1));

  // A table whose lines have the same IDs does not take this one's bookmark.
  RecordingSource other;
  other.table().addColumn(-1);
  for (int i = 0; i < 3; ++i) other.baseAddRow({});
  const InterfacePtr<IOxBookmark> foreign = other.getBookmark(other.table().line(1));
  EXPECT_FALSE(source.getKey(foreign.get(), key));
  EXPECT_EQ(key.line(), source.table().lineAt(1));

  // Holding the bookmark doesn't keep the line in the table: once the line is deleted, the
  // bookmark resolves to nothing.
  source.baseDeleteRow(source.table().line(1));
  EXPECT_FALSE(source.getKey(first.get(), key));
  EXPECT_EQ(source.baseGetRowCount(top()), 2u);
}

TEST_F(DataSourceTest, ABookmarkOutlivesItsCacheEntryAndItsDataSource) {
  source.getBookmark(source.table().line(0));
  source.getBookmark(source.table().line(1));  // lets the first one go, and with it its cache entry
  // A bookmark made after the cache entry went must work like the first one.
  const InterfacePtr<IOxBookmark> second = source.getBookmark(source.table().line(0));
  LineIterator key;
  ASSERT_TRUE(source.getKey(second.get(), key));
  EXPECT_EQ(key.line(), source.table().lineAt(0));

  // On the heap, so that the source can be destroyed while its bookmark is still held.
  auto gone = std::make_unique<RecordingSource>();
  gone->table().addColumn(-1);
  gone->baseAddRow({});
  const InterfacePtr<IOxBookmark> orphan = gone->getBookmark(gone->table().line(0));
  gone.reset();
  // With its source gone, the bookmark still answers: its iterator has no line and its row is
  // null.
  EXPECT_EQ(query<IOxBookmarkLine>(orphan)->lineIterator()->line(), nullptr);
  EXPECT_FALSE(query<IOxBookmarkRow>(orphan)->row());
}

TEST_F(DataSourceTest, ACopyTakesTheLinesButNoBookmarks) {
  const InterfacePtr<IOxBookmark> mark = source.getBookmark(source.table().line(0));
  RecordingSource copy;
  copy.table().addColumn(-1);
  // The cast assigns the base part alone and leaves `heard` out of it.
  static_cast<ValueTableDS&>(copy) = source;
  // Both sources now share one table object. The copy's refusal of `mark` therefore can't rest on
  // the line being elsewhere: a bookmark belongs to the source, not to the table.
  EXPECT_EQ(&copy.table(), &source.table());
  LineIterator key;
  EXPECT_FALSE(copy.getKey(mark.get(), key));
  EXPECT_TRUE(source.getKey(mark.get(), key));
}

TEST_F(DataSourceTest, AThrowingComparerStillUnlocksAndTellsOfTheChange) {
  struct Throwing final : Implements<Throwing, ICompareValues> {
    int32_t compare(IValue*, IValue*) override { throw std::runtime_error("no order"); }
  };
  // The rows get 3, 2, 1, so the sort has something to compare and reaches the comparer that
  // throws.
  for (int i = 0; i < 3; ++i) source.baseSetValueAt(source.table().line(i), 0, Value(3 - i));
  source.heard.clear();
  const InterfacePtr<ICompareValues> comparer = make<Throwing>();
  const VTSortParam key(column, 0);
  // The exception passes through to the caller, yet the lock must be released and "all" told on
  // the way out, or the source would stay silent from then on.
  EXPECT_THROW(source.baseSortTable(top(), {&key, 1}, false, comparer.get()), std::runtime_error);
  EXPECT_FALSE(source.notificationLocked());
  EXPECT_EQ(source.heard, (std::vector<std::string>{"all"}));
  EXPECT_EQ(source.baseGetRowCount(top()), 3u);
}

TEST_F(DataSourceTest, AColumnIsUnloadedAndLoadedAsFarAsBothReach) {
  for (int i = 0; i < 3; ++i) source.baseSetValueAt(source.table().line(i), 0, Value(i));
  const InterfacePtr<IValueArray> cells = source.unloadColumn(top(), column);
  ASSERT_TRUE(cells);
  ASSERT_EQ(cells->count(), 3u);
  EXPECT_TRUE(cells->get(2).equals(2));
  // An unknown column gives a null array, not an empty one.
  EXPECT_FALSE(source.unloadColumn(top(), 12345));

  // The array is now shorter than the table: it holds 10 and the old 1. Rows 0 and 1 are loaded,
  // and row 2 keeps its 2.
  cells->resize(2);
  cells->set(0, Value(10));
  source.heard.clear();
  source.loadColumn(top(), column, cells.get());
  EXPECT_TRUE(source.baseGetValueAt(top(), 2, 0).equals(2));
  // Growing to five leaves elements 2 to 4 empty. Row 2 is therefore overwritten with an empty
  // value, while elements 3 and 4 have no row and add none.
  cells->resize(5);
  cells->set(1, Value(11));
  source.loadColumn(top(), column, cells.get());
  EXPECT_EQ(source.heard, (std::vector<std::string>{"all", "all"}));
  EXPECT_TRUE(source.baseGetValueAt(top(), 0, 0).equals(10));
  EXPECT_TRUE(source.baseGetValueAt(top(), 1, 0).equals(11));
  EXPECT_TRUE(source.baseGetValueAt(top(), 2, 0).equals(Value()));
  EXPECT_EQ(source.baseGetRowCount(top()), 3u);
}

TEST_F(DataSourceTest, FoundRowsComeInAnArrayOfTheirOwn) {
  source.baseSetValueAt(source.table().line(0), 0, Value(5));
  source.baseSetValueAt(source.table().line(2), 0, Value(5));
  // Pairs a column's ID with the value sought. Rows 0 and 2 hold 5; row 1 was never written and
  // doesn't match.
  const VTFindParam condition{column, Value(5)};
  const InterfacePtr<IValueArray> rows = source.baseFindRows(top(), {&condition, 1}, false);
  ASSERT_TRUE(rows);
  EXPECT_EQ(rows->count(), 2u);
}

TEST_F(DataSourceTest, ScrollPositionsMapToLinesAndBack) {
  // The results fit position times (lines - 1), cut to an integer: 0.5 of 5 lines is 2, and 0.5 of
  // 4 lines is 1.5, so 1. Positions outside 0 to 1 give no line. NaN is listed because it compares
  // false with both bounds, and 4294967296 because it doesn't fit a 32-bit index.
  const struct {
    uint32_t lines;
    double position;
    uint32_t index;
  } cases[] = {{5, 0.5, 2},
               {4, 0.5, 1},
               {5, 1.0, 4},
               {5, 0.0, 0},
               {5, 1.5, kNone},
               {5, -0.1, kNone},
               {5, std::numeric_limits<double>::quiet_NaN(), kNone},
               {5, 4294967296.0, kNone},
               {0, 0.5, kNone}};
  for (const auto& c : cases) {
    source.baseSetRowCount(top(), c.lines);
    const InterfacePtr<IOxBookmark> line = source.IOxScrollInfo_getLineByScrollPos(c.position, nullptr);
    LineIterator key;
    if (c.index == kNone) {
      EXPECT_FALSE(line) << c.lines << " " << c.position;
      continue;
    }
    ASSERT_TRUE(source.getKey(line.get(), key)) << c.lines << " " << c.position;
    EXPECT_EQ(key.line()->index(), c.index) << c.lines << " " << c.position;
  }
  source.baseSetRowCount(top(), 5);
  // The way back divides the index by (lines - 1): 2 / 4 is exactly 0.5, so comparing doubles for
  // equality is sound here.
  EXPECT_EQ(source.IOxScrollInfo_getScrollPos(source.baseRowBookmarkAt(top(), 2).get(), nullptr), 0.5);
  EXPECT_EQ(source.IOxScrollInfo_getScrollPos(source.baseRowBookmarkAt(top(), 4).get(), nullptr), 1.0);
  EXPECT_EQ(source.IOxScrollInfo_getScrollPos(source.baseRowBookmarkAt(top(), 0).get(), nullptr), 0.0);
  EXPECT_EQ(source.IOxScrollInfo_getApproxLinesCnt(nullptr), 5);
}

TEST_F(DataSourceTest, LinkedBookmarksWalkLevelsAndRefuseForeignOnes) {
  using enum IOxDataSource::LinkType;
  // A null bookmark starts from the top level, whose first and last lines count as its children.
  const InterfacePtr<IOxBookmark> first = source.IOxDataSource_getLinkedBookmark(nullptr, kFirstChild);
  const InterfacePtr<IOxBookmark> last = source.IOxDataSource_getLinkedBookmark(nullptr, kLastChild);
  EXPECT_EQ(source.IOxScrollInfo_getScrollPos(last.get(), nullptr), 1.0);
  // Past either end of a level, or above the top one, there is no bookmark.
  EXPECT_FALSE(source.IOxDataSource_getLinkedBookmark(first.get(), kPrevious));
  EXPECT_FALSE(source.IOxDataSource_getLinkedBookmark(last.get(), kNext));
  EXPECT_FALSE(source.IOxDataSource_getLinkedBookmark(first.get(), kParent));
  EXPECT_EQ(source.IOxDataSource_getLinkedBookmark(first.get(), kSame).get(), first.get());
  const InterfacePtr<IOxBookmark> second = source.IOxDataSource_getLinkedBookmark(first.get(), kNext);
  EXPECT_EQ(source.IOxDataSource_getLinkedBookmark(second.get(), kPrevious).get(), first.get());

  // The child goes under the line that `second` marks. Levels count from 0, so the child's is 1.
  source.table().line(1).line()->children()->add();
  const InterfacePtr<IOxBookmark> child = source.IOxDataSource_getLinkedBookmark(second.get(), kFirstChild);
  IOxDataSource::LineInfo info;
  ASSERT_TRUE(source.IOxDataSource_getLineInfo(child.get(), info));
  EXPECT_EQ(info.level, 1u);
  EXPECT_EQ(source.IOxDataSource_getLinkedBookmark(child.get(), kParent).get(), second.get());

  RecordingSource other;
  other.table().addColumn(-1);
  other.baseSetRowCount({}, 3);
  const InterfacePtr<IOxBookmark> foreign = other.baseRowBookmarkAt({}, 1);
  EXPECT_FALSE(source.IOxDataSource_getLinkedBookmark(foreign.get(), kSame));
  source.heard.clear();
  // Each editing call given the foreign bookmark must refuse without touching the line at the same
  // place in this table, as the row count and the empty list confirm.
  EXPECT_FALSE(source.IOxDataSourceEdit_deleteLine(foreign.get()));
  EXPECT_FALSE(source.IOxDataSourceEdit_setCellValue(foreign.get(), column, Value(1)));
  halvo::Vector<InterfacePtr<IOxBookmark>> range;
  EXPECT_FALSE(source.IOxRangeDataSource_getBookmarkRange(foreign.get(), first.get(), range));
  EXPECT_EQ(source.baseGetRowCount(top()), 3u);
  EXPECT_TRUE(source.heard.empty());

  // The ends are given backwards, yet the range comes in table order with both ends included. The
  // child under `second` lies between them and is left out.
  ASSERT_TRUE(source.IOxRangeDataSource_getBookmarkRange(last.get(), second.get(), range));
  ASSERT_EQ(range.size(), 2u);
  EXPECT_EQ(range[0].get(), second.get());
  EXPECT_EQ(range[1].get(), last.get());
}

TEST_F(DataSourceTest, AnotherTablesLineIsNoLevelOfThisOne) {
  using enum IOxDataSourceEdit::AddLineModes;
  RecordingSource other;
  other.table().addColumn(-1);
  other.baseSetRowCount({}, 2);
  ValueTablePage* children = other.table().line(1).line()->children();
  children->resize(3);
  const InterfacePtr<IOxBookmark> foreign = other.baseRowBookmarkAt({}, 1);
  const InterfacePtr<IOxBookmark> child = other.baseRowBookmarkAt(other.table().line(1), 0);

  source.table().line(1).line()->children()->resize(2);
  const InterfacePtr<IOxBookmark> own = source.baseRowBookmarkAt(top(), 1);
  EXPECT_EQ(source.IOxScrollInfo_getApproxLinesCnt(own.get()), 2);
  EXPECT_EQ(source.IOxScrollInfo_getApproxLinesCnt(foreign.get()), 0);
  EXPECT_FALSE(source.IOxScrollInfo_getLineByScrollPos(0.0, foreign.get()));
  EXPECT_EQ(source.IOxScrollInfo_getScrollPos(child.get(), foreign.get()), 0.0);
  // A foreign parent refuses the whole call, unlike a foreign neighbour below, which is merely
  // ignored.
  EXPECT_FALSE(source.IOxDataSourceEdit_addLine(nullptr, kBefore, nullptr, foreign.get()));
  // A foreign line to add near is no place in this table: the line is appended.
  const InterfacePtr<IOxBookmark> added = source.IOxDataSourceEdit_addLine(foreign.get(), kBefore, nullptr, nullptr);
  LineIterator key;
  ASSERT_TRUE(source.getKey(added.get(), key));
  // Index 3 follows the three rows of the fixture.
  EXPECT_EQ(key.line()->index(), 3u);
  EXPECT_EQ(children->size(), 3u);
  EXPECT_EQ(other.baseGetRowCount({}), 2u);
}

TEST_F(DataSourceTest, ALineAddedForEditingGoesWhenCancelledAndStaysWhenFinished) {
  using enum IOxDataSourceEdit::AddLineModes;
  const InterfacePtr<IOxBookmark> near = source.baseRowBookmarkAt(top(), 0);
  const InterfacePtr<IOxBookmark> added = source.IOxDataSourceEdit_addLine(near.get(), kAfter, nullptr, nullptr);
  // Added after row 0, the line is at index 1 of four, and 1 / 3 is its scroll position.
  EXPECT_EQ(source.IOxScrollInfo_getScrollPos(added.get(), nullptr), 1.0 / 3.0);
  EXPECT_TRUE(source.IOxDataSourceEdit_setCellValue(added.get(), column, Value(4)));
  // Cancelling the edit of a line that was added for it takes the line out again, so the count is
  // back at three.
  EXPECT_TRUE(source.IOxDataSourceEdit_cancelEditLine(added.get()));
  EXPECT_EQ(source.baseGetRowCount(top()), 3u);

  const InterfacePtr<IOxBookmark> kept = source.IOxDataSourceEdit_addLine(nullptr, kBefore, nullptr, nullptr);
  EXPECT_EQ(source.IOxDataSourceEdit_finishEditLine(kept.get()).get(), kept.get());
  // Once finished, the line is no longer a new one: cancelling still succeeds and is told, but the
  // row stays.
  EXPECT_TRUE(source.IOxDataSourceEdit_cancelEditLine(kept.get()));
  EXPECT_EQ(source.baseGetRowCount(top()), 4u);
  // The order is part of the check: "cancel" comes before the "delete" it causes, and the second
  // "cancel" has no "delete" after it.
  EXPECT_EQ(source.heard, (std::vector<std::string>{"add", "start", "cell " + std::to_string(column), "cancel",
                                                    "delete", "add", "start", "finish", "cancel"}));
}

TEST_F(DataSourceTest, ColumnsAreDescribedByTheirOwner) {
  EXPECT_EQ(source.IOxDSColumnInfo_getColumnCount(), 1u);
  EXPECT_EQ(source.IOxDSColumnInfo_getColumnId(0), column);
  EXPECT_EQ(source.IOxDSColumnInfo_getColumnId(1), -1);
  IOxDSColumnInfo::ColumnInfo info;
  // The override would accept this ID, so the base class must refuse it first. The width still
  // being 0 shows that `info` was not filled.
  EXPECT_FALSE(source.IOxDSColumnInfo_getColumnInfo(12345, info));
  EXPECT_EQ(info.width, 0u);
  ASSERT_TRUE(source.IOxDSColumnInfo_getColumnInfo(column, info));
  EXPECT_EQ(info.title, u"Column 0");
  EXPECT_EQ(info.width, 7u);
  EXPECT_FALSE(info.flag);
}

}  // namespace
}  // namespace vorn::test
