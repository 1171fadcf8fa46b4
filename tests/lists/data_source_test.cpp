/*
 * Checks a value list seen through its data source interfaces: bookmarks, line editing, cells,
 * scroll positions and change events. Each test starts from the values 5, 3 and 4 and reaches the
 * one list through several interfaces. Sinks attached with advise() record what the list reports,
 * and a long random run compares the list with a plain vector after each step. Bookmarks are the
 * common thread: they name an item, not a place, so sorting and moving must not break them.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/lists/value_list.h>
#include <vorn/script/connection_point.h>
#include <vorn/tables/data_source.h>

#include "support/change_sink.h"
#include "support/process_test.h"
#include "support/script.h"

namespace vorn::test {
namespace {

/// Writes down the line events, one letter each: added, deleted, changed, cell changed, reset.
class LineEvents final : public Implements<LineEvents, IOxDataSourceSink> {
 public:
  std::string events;

  void lineAdded(IOxBookmark*) override { events += 'a'; }
  void lineDeleted(IOxBookmark*) override { events += 'd'; }
  void lineChanged(IOxBookmark*) override { events += 'c'; }
  void cellChanged(IOxBookmark*, int32_t) override { events += 'v'; }
  void dataChanged() override { events += 'r'; }
  void columnAdded(int32_t) override {}
  void columnDeleted(int32_t) override {}
  void columnChanged(int32_t) override {}
  void columnsChanged() override {}
};

/// Writes down where each added line is, and the ID of each deleted one, when the list tells of them.
class LinePlaces final : public Implements<LinePlaces, IOxDataSourceSink> {
 public:
  std::vector<int64_t> added;
  std::vector<int32_t> deleted;

  // The index is asked for during the event, so the list must already have the line in place when
  // it reports it.
  void lineAdded(IOxBookmark* line) override { added.push_back(query<IValueListBookmark>(line)->index()); }
  // The ID has to be read now, while the bookmark still knows it; a bookmark whose item is gone
  // can answer 0.
  void lineDeleted(IOxBookmark* line) override { deleted.push_back(query<IValueListBookmark>(line)->id()); }
  void lineChanged(IOxBookmark*) override {}
  void cellChanged(IOxBookmark*, int32_t) override {}
  void dataChanged() override {}
  void columnAdded(int32_t) override {}
  void columnDeleted(int32_t) override {}
  void columnChanged(int32_t) override {}
  void columnsChanged() override {}
};

class DataSourceTest : public ProcessTest {
 protected:
  DataSourceTest() {
    // The order matters: these items get the IDs 0, 1 and 2, on which the model of the random test
    // relies.
    for (const int value : {5, 3, 4})
      list_->add(value_list_item(Value(value), u"", kNotChecked, {}, -1, false, u"").get());
  }

  // Values are joined without a separator, so the result is clear only while each is a single
  // digit.
  static WString values_of(IValueList& list) {
    WString text;
    for (uint64_t i = 0; i < list.count(); ++i) {
      WString value;
      list.get(i)->getValue().getString(value);
      text += value;
    }
    return text;
  }

  // Three counted references to the same list. It lives until the last of them is let go, which is
  // why a test that ends the list clears all three.
  InterfacePtr<IValueList> list_ = create_value_list();
  InterfacePtr<IOxDataSourceEdit> source_ = query<IOxDataSourceEdit>(list_);
  InterfacePtr<IValueListBookmarks> bookmarks_ = query<IValueListBookmarks>(list_);
};

TEST_F(DataSourceTest, ABookmarkFollowsItsItemUntilTheItemOrTheListIsGone) {
  const InterfacePtr<IValueListBookmark> first = bookmarks_->bookmarkAt(0);
  const InterfacePtr<IValueListBookmark> second = bookmarks_->bookmarkAt(1);
  // Ascending order turns 5, 3, 4 into 3, 4, 5. The first bookmark's item moves to index 2, and
  // the second's to index 0, where the next call removes it.
  list_->sortByValue(false);
  EXPECT_EQ(first->index(), 2);
  list_->remove(0);
  EXPECT_EQ(second->index(), -1);
  EXPECT_EQ(second->source(), nullptr);

  call_method(Value(list_), u"Clear");
  EXPECT_EQ(first->index(), -1);
  EXPECT_EQ(first->source(), nullptr);
  EXPECT_EQ(first->id(), 0);

  list_->add(value_list_item(Value(1), u"", kNotChecked, {}, -1, false, u"").get());
  const InterfacePtr<IValueListBookmark> kept = bookmarks_->bookmarkAt(0);
  // The bookmark is still held, but it must not keep the list alive: it goes on answering, with
  // index -1 and no source.
  list_ = nullptr;
  source_ = nullptr;
  bookmarks_ = nullptr;
  EXPECT_EQ(kept->index(), -1);
  EXPECT_EQ(kept->source(), nullptr);
}

// Insertions, removals and moves at any place, by script and through the native interface, against a plain vector
// of the items' IDs and values; the bookmarks held meanwhile follow their items, and the events name the right lines.
TEST_F(DataSourceTest, EditsAtAnyPlaceKeepIDsIndexesAndBookmarksInStep) {
  const auto places = make<LinePlaces>();
  ASSERT_NE(advise(list_.get(), IOxDataSourceSink::kIid, places.get()), 0u);
  const Value script(list_);
  std::vector<std::pair<int32_t, int>> model{{0, 5}, {1, 3}, {2, 4}};
  std::map<int32_t, InterfacePtr<IValueListBookmark>> held;
  // The fixed seed gives the same sequence on each run with the same standard library, so a
  // failure at a given step can be repeated.
  std::mt19937 random(52);
  // The bound is included. pick(model.size()) can therefore name the place after the last item,
  // which is right for insertion but must be reduced for anything that needs an existing item.
  // pick(6) gives 0 to 6, so insertions take three chances in seven and removals two, and the list
  // tends to grow.
  const auto pick = [&](size_t bound) { return std::uniform_int_distribution<size_t>(0, bound)(random); };
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE(step);
    const size_t at = pick(model.size());
    const auto place = [&](size_t index) { return model.begin() + static_cast<ptrdiff_t>(index); };
    switch (pick(6)) {
      case 0:
      case 1:
      case 2: {
        // The parity of the place chooses between the script method and the native call, so both
        // are held to the same model.
        if (at % 2 == 0) {
          call_method(script, u"Insert", {static_cast<int>(at), step});
        } else {
          list_->insert(value_list_item(Value(step), u"", kNotChecked, {}, -1, false, u"").get(), at);
        }
        // lastID() belongs to the item just inserted, so it must be read before another insertion.
        model.insert(place(at), {list_->lastID(), step});
        ASSERT_EQ(places->added.back(), static_cast<int64_t>(at));
        break;
      }
      case 3:
      case 4: {
        if (model.empty()) break;
        const size_t index = at % model.size();
        if (step % 2 == 0) {
          call_method(script, u"Delete", {static_cast<int>(index)});
        } else {
          list_->remove(index);
        }
        // The model still holds the removed item here; erasing it first would lose the ID to
        // compare with.
        ASSERT_EQ(places->deleted.back(), model[index].first);
        model.erase(place(index));
        break;
      }
      case 5: {
        if (model.size() < 2) break;
        const size_t from = at % model.size();
        // A place in the list as it will be after the move, so the last index is the highest
        // allowed.
        const size_t to = pick(model.size() - 1);
        if (to == from) break;
        // Move takes a distance, not a target: going from 4 to 1 passes -3.
        call_method(script, u"Move", {static_cast<int>(from), static_cast<int>(to) - static_cast<int>(from)});
        // A copy, because the erase destroys the original. Inserting at `to` after the erase gives
        // the final index: moving a from 0 to 2 in a, b, c, d leaves b, c, d and then b, c, a, d.
        const auto moved = model[from];
        model.erase(place(from));
        model.insert(place(to), moved);
        break;
      }
      default:
        // Bookmarks are kept by item ID, so choosing the same item again replaces its earlier
        // bookmark. Those of items deleted later stay in the map and are still checked.
        if (!model.empty())
          held[model[at % model.size()].first] = bookmarks_->bookmarkAt(static_cast<int>(at % model.size()));
    }
    ASSERT_EQ(list_->count(), model.size());
    for (size_t i = 0; i < model.size(); ++i) {
      const InterfacePtr<IValueListItem> item = list_->get(i);
      ASSERT_EQ(item->getID(), model[i].first) << i;
      ASSERT_TRUE(item->getValue().equals(model[i].second)) << i;
      ASSERT_EQ(list_->indexOfItem(item.get()), static_cast<int32_t>(i));
    }
    for (const auto& [id, bookmark] : held) {
      // The model is searched by ID, not by a remembered place. An ID no longer found belongs to a
      // deleted item, whose bookmark must say -1 from then on; this also relies on IDs not being
      // given out again.
      const auto found = std::ranges::find(model, id, &std::pair<int32_t, int>::first);
      ASSERT_EQ(bookmark->index(), found == model.end() ? -1 : found - model.begin()) << id;
    }
  }
}

TEST_F(DataSourceTest, AnotherListsBookmarkEditsNothing) {
  const InterfacePtr<IValueList> other = create_value_list();
  other->add(value_list_item(Value(9), u"", kNotChecked, {}, -1, false, u"").get());
  const InterfacePtr<IValueListBookmark> foreign = query<IValueListBookmarks>(other)->bookmarkAt(0);
  // A bookmark from another list is refused with false, not an exception. Its index 0 would fit
  // this list too, so the owner must be checked and not just the place.
  EXPECT_FALSE(source_->deleteLine(query<IOxBookmark>(foreign).get()));
  EXPECT_FALSE(source_->setCellValue(query<IOxBookmark>(foreign).get(), kValueColumn, Value(1)));
  EXPECT_EQ(values_of(*list_), u"534");
}

TEST_F(DataSourceTest, AddedLinesAreCancelledEvenAfterTheyMoved) {
  const InterfacePtr<IOxBookmark> reference = query<IOxBookmark>(bookmarks_->bookmarkAt(2));
  const InterfacePtr<IOxBookmark> added =
      source_->addLine(reference.get(), IOxDataSourceEdit::kAfter, nullptr, nullptr);
  EXPECT_EQ(query<IValueListBookmark>(added)->index(), 3);
  // The value 1 makes the sort carry the new line from index 3 to index 0. Cancelling must follow
  // the bookmark: removing by the old index would take out the 5 instead.
  source_->setCellValue(added.get(), kValueColumn, Value(1));
  list_->sortByValue(false);
  EXPECT_TRUE(source_->cancelEditLine(added.get()));
  EXPECT_EQ(values_of(*list_), u"345");

  const InterfacePtr<IOxBookmark> kept = source_->addLine(nullptr, IOxDataSourceEdit::kBefore, nullptr, nullptr);
  // Finishing returns the same bookmark and makes the line permanent. A later cancel still reports
  // success but removes nothing, so the count stays at 4.
  EXPECT_EQ(source_->finishEditLine(kept.get()), kept);
  EXPECT_TRUE(source_->cancelEditLine(kept.get()));
  EXPECT_EQ(list_->count(), 4u);
}

TEST_F(DataSourceTest, CellsColumnsAndScrollPositions) {
  const InterfacePtr<IOxBookmark> line = query<IOxBookmark>(bookmarks_->bookmarkAt(2));
  // Asking for the base interface must lead to the same object as the editing one, not to a
  // separate view.
  EXPECT_EQ(query<IOxDataSource>(list_).get(), static_cast<IOxDataSource*>(source_.get()));
  EXPECT_TRUE(source_->setCellValue(line.get(), kCheckColumn, Value(2)));
  EXPECT_EQ(list_->get(2)->getCheckState(), 2);
  EXPECT_TRUE(source_->setCellValue(line.get(), kPresentationColumn, Value(u"four")));
  Value cell;
  EXPECT_TRUE(source_->getCellValue(line.get(), kPresentationColumn, cell));
  EXPECT_TRUE(cell.equals(u"four"));
  EXPECT_FALSE(source_->getCellValue(line.get(), 4, cell));

  const InterfacePtr<IOxDSColumnInfo> columns = query<IOxDSColumnInfo>(list_);
  EXPECT_EQ(columns->getColumnId(0), kPictureColumn);
  EXPECT_EQ(columns->getColumnId(4), -1);
  IOxDSColumnInfo::ColumnInfo info;
  ASSERT_TRUE(columns->getColumnInfo(kPresentationColumn, info));
  EXPECT_EQ(info.names[1], u"Представление");
  EXPECT_EQ(info.width, 100u);

  const InterfacePtr<IOxScrollInfo> scroll = query<IOxScrollInfo>(list_);
  EXPECT_EQ(scroll->getScrollPos(line.get(), nullptr), 1.0);
  EXPECT_EQ(query<IValueListBookmark>(scroll->getLineByScrollPos(0.5, nullptr))->index(), 1);
  // The lookup takes positions from 0 up to but not including 1, so 1.0 finds no line even though
  // getScrollPos() returns it for the last one. NaN is refused as well.
  for (const double outside : {-0.1, 1.0, std::nan("")})
    EXPECT_EQ(scroll->getLineByScrollPos(outside, nullptr), nullptr);

  halvo::Vector<InterfacePtr<IOxBookmark>> range;
  ASSERT_TRUE(query<IOxRangeDataSource>(list_)->getBookmarkRange(
      line.get(), query<IOxBookmark>(bookmarks_->bookmarkAt(1)).get(), range));
  EXPECT_EQ(range.size(), 2u);
}

TEST_F(DataSourceTest, ChangesReachTheLineSinksAndThenTheChangeSinks) {
  const auto events = make<LineEvents>();
  const auto changes = make<ChangeSink>();
  ASSERT_NE(advise(list_.get(), IOxDataSourceSink::kIid, events.get()), 0u);
  ASSERT_NE(advise(list_.get(), IValueChangeSink::kIid, changes.get()), 0u);
  list_->add(value_list_item(Value(1), u"", kNotChecked, {}, -1, false, u"").get());
  list_->get(0)->setPresentation(u"five");
  // Finds the item by the presentation set just above, so these two calls can't change places.
  list_->setValueByPresentation(u"five", Value(6));
  list_->remove(0);
  list_->sortByCheck(true);
  EXPECT_EQ(events->events, "accvdrr");
  EXPECT_EQ(changes->takeCalls(), 6);
}

}  // namespace
}  // namespace vorn::test
