/*
 * Checks how ValueTableVorn keeps its lines in pages under a root while indexes, iterators and
 * moves treat them as one flat list. New lines take their IDs from a counter in the table,
 * starting at 0, so a list of IDs shows both the order of the lines and which of them are new.
 * Most tests use pages of four lines, so that a few calls already fill, split or empty a page.
 * Lines can have children, which are pages of lines themselves, and the last test compares
 * thousands of random operations with a plain vector.
 */
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/scom/compatibility.h>
#include <vorn/tables/value_table_vorn.h>

#include "support/process_test.h"
#include "support/type_patterns.h"

namespace vorn::test {
namespace {

// The index of a line that is in no table.
constexpr uint32_t kNone = 0xFFFFFFFF;

using TablePtr = SharedPtr<ValueTableVorn>;

TablePtr make_table(uint32_t pageSize = ValueTableVorn::kDefaultPageSize) {
  return TablePtr(new ValueTableVorn(pageSize));
}

// The IDs of the table's lines in index order.
std::vector<int32_t> ids_of(ValueTablePage& page) {
  std::vector<int32_t> ids;
  // A step past the last line leaves an iterator without a line, which ends the walk.
  for (LineIterator it = page.begin(); it.line(); ++it) ids.push_back(it.hash());
  return ids;
}

class PageTest : public ProcessTest {};

TEST_F(PageTest, AppendingPastAFullRootLeafMakesTwoSubPages) {
  TablePtr table = make_table();
  // Appending to a full page opens a new one instead of halving the old: 2000 lines stay in the
  // first page and one goes to the second.
  for (int i = 0; i < 2001; ++i) table->add();
  ASSERT_EQ(table->pagesCount(), 2u);
  EXPECT_EQ(table->subPage(0)->size(), 2000u);
  EXPECT_EQ(table->subPage(1)->size(), 1u);
  for (uint32_t i = 0; i < 2001; ++i) ASSERT_EQ(table->lineAt(i)->index(), i);
}

TEST_F(PageTest, InsertingIntoAFullRootLeafSplitsItInHalves) {
  // A full page of 2000 splits into halves of 1000. An insert at 1000 still goes to the end of the
  // first half, giving 1001 and 1000 lines; an insert at 1001 goes into the second half at place
  // 1, giving 1000 and 1001.
  for (const auto& [at, first, second, place] : {std::tuple{1000u, 1001u, 1000u, 1000u}, {1001u, 1000u, 1001u, 1u}}) {
    TablePtr table = make_table();
    for (int i = 0; i < 2000; ++i) table->add();
    LineIterator inserted = table->insert(at);
    ASSERT_EQ(table->pagesCount(), 2u);
    EXPECT_EQ(table->subPage(0)->size(), first);
    EXPECT_EQ(table->subPage(1)->size(), second);
    EXPECT_EQ(inserted.line()->index(), at);
    EXPECT_EQ(inserted.line()->owner(), table->subPage(at == 1000 ? 0 : 1));
    // Even when a sub-page is asked, the index counts from the start of the table.
    EXPECT_EQ(inserted.line()->owner()->index(inserted.line()), at);
    EXPECT_EQ(table->subPage(1)->lineAt(place == 1 ? 1 : 0)->index(), at == 1000 ? 1001u : at);
  }
}

TEST_F(PageTest, InsertingAtOneSpotKeepsTheTreeFlat) {
  TablePtr table = make_table();
  for (int i = 0; i < 2000; ++i) table->add();
  for (int i = 0; i < 20000; ++i) table->insert(1000);
  // Repeated splits at one spot must add pages side by side: no page under the root has pages of
  // its own.
  for (uint32_t at = 0; at < table->pagesCount(); ++at) EXPECT_EQ(table->subPage(at)->pagesCount(), 0u);
  EXPECT_EQ(table->size(), 22000u);
}

TEST_F(PageTest, InsertingInFrontOfAFullFirstPageAddsAPageBeforeIt) {
  TablePtr table = make_table(4);
  // Five lines make a page of four and a page of one. The insert at 0 finds the first page full
  // and puts a new page before it, so there are three.
  for (int i = 0; i < 5; ++i) table->add();
  LineIterator first = table->insert(0);
  EXPECT_EQ(table->pagesCount(), 3u);
  EXPECT_EQ(table->subPage(0)->lineAt(0), first.line());
  EXPECT_EQ(ids_of(*table), (std::vector<int32_t>{5, 0, 1, 2, 3, 4}));
}

TEST_F(PageTest, ErasingEmptiesSubPagesAndTheRootAcceptsNewLines) {
  TablePtr table = make_table(4);
  // Nine lines fill pages of 4, 4 and 1. Erasing four from the front empties the first page, which
  // then goes.
  for (int i = 0; i < 9; ++i) table->add();
  const uint32_t pages = table->pagesCount();
  for (int i = 0; i < 4; ++i) table->erase(0);
  EXPECT_EQ(table->pagesCount(), pages - 1);
  // An index at or past the size erases nothing.
  table->erase(table->size());
  table->erase(100);
  EXPECT_EQ(table->size(), 5u);
  while (!table->empty()) table->erase(0);
  EXPECT_EQ(table->pagesCount(), 0u);
  EXPECT_EQ(table->linesCount(), 0u);
  // In an empty table any position is the first one. The ID is 9, since erased IDs aren't used
  // again.
  table->insert(5);
  EXPECT_EQ(ids_of(*table), (std::vector<int32_t>{9}));
}

TEST_F(PageTest, ErasingThroughASubPageKeepsTheSizesAbove) {
  TablePtr table = make_table(4);
  table->resize(8);
  // Index 0 counts within the sub-page, so the line with ID 4 goes, and the root's size must fall
  // with it.
  table->subPage(1)->erase(0);
  EXPECT_EQ(table->size(), 7u);
  EXPECT_EQ(ids_of(*table), (std::vector<int32_t>{0, 1, 2, 3, 5, 6, 7}));
}

TEST_F(PageTest, ClearingASubPageLowersTheSizesAbove) {
  TablePtr table = make_table(4);
  table->resize(12);
  table->subPage(1)->clearLines();
  EXPECT_EQ(table->size(), 8u);
  EXPECT_EQ(ids_of(*table), (std::vector<int32_t>{0, 1, 2, 3, 8, 9, 10, 11}));
  EXPECT_EQ(table->lineAt(4)->index(), 4u);
  table->insert(4);
  table->add();
  EXPECT_EQ(ids_of(*table), (std::vector<int32_t>{0, 1, 2, 3, 12, 8, 9, 10, 11, 13}));
}

TEST_F(PageTest, MoveAndResizeFollowTheirBounds) {
  TablePtr table = make_table(4);
  table->resize(6);
  EXPECT_EQ(ids_of(*table), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(table->move(2, 0).line()->index(), 2u);
  // A target equal to the size is accepted and means the last place, here 5. One further, or below
  // 0, gives an invalid iterator and moves nothing.
  EXPECT_EQ(table->move(0, 6).line()->index(), 5u);
  EXPECT_EQ(ids_of(*table), (std::vector<int32_t>{1, 2, 3, 4, 5, 0}));
  EXPECT_FALSE(table->move(0, 7).valid());
  EXPECT_FALSE(table->move(1, -2).valid());
  EXPECT_EQ(ids_of(*table), (std::vector<int32_t>{1, 2, 3, 4, 5, 0}));
  // Shrinking drops lines from the end, and growing again makes a new line with a new ID.
  table->resize(2);
  table->resize(3);
  EXPECT_EQ(ids_of(*table), (std::vector<int32_t>{1, 2, 6}));
  table->resize(0);
  EXPECT_TRUE(table->empty());
}

TEST_F(PageTest, IteratorsStepToTheEndAndBack) {
  TablePtr table = make_table(4);
  table->resize(3);
  LineIterator it = table->line(2);
  // One step past either end is a valid position without a line, from which the iterator can step
  // back. An iterator made from nothing isn't valid at all.
  ++it;
  EXPECT_TRUE(it.valid());
  EXPECT_EQ(it.line(), nullptr);
  --it;
  EXPECT_EQ(it.hash(), 2);
  LineIterator first = table->begin();
  --first;
  EXPECT_TRUE(first.valid());
  EXPECT_EQ(first.line(), nullptr);
  EXPECT_FALSE(LineIterator().valid());
}

TEST_F(PageTest, AnErasedLineIsDetached) {
  TablePtr table = make_table(4);
  table->addColumn(-1);
  table->resize(6);
  table->lineAt(4)->setAt(0, Value(7));
  LineIterator held = table->line(4);
  table->erase(4);
  // The iterator still gives the line object, but the line has no index and has lost its 7. It
  // takes a new value all the same, and stepping on from it doesn't lead back into the table.
  EXPECT_FALSE(held.valid());
  EXPECT_EQ(held.line()->index(), kNone);
  EXPECT_TRUE(held.line()->get(0).equals(Value()));
  held.line()->setAt(0, Value(1));
  EXPECT_EQ(held.line()->storedCount(), 1u);
  ++held;
  EXPECT_FALSE(held.valid());
  EXPECT_TRUE(table->line(3).valid());
}

TEST_F(PageTest, ChildrenDrawIDsFromTheTableAndKnowTheirLevel) {
  TablePtr table = make_table();
  table->resize(2);
  ValueTableLine* parent = table->lineAt(1);
  LineIterator child = parent->children()->add();
  LineIterator grandchild = child.line()->children()->add();
  // Children draw from the same counter as the rows: 0 and 1 are the table's lines, so these are 2
  // and 3.
  EXPECT_EQ(child.hash(), 2);
  EXPECT_EQ(grandchild.hash(), 3);
  EXPECT_EQ(table->lineAt(0)->level(), 0u);
  EXPECT_EQ(child.line()->level(), 1u);
  EXPECT_EQ(grandchild.line()->level(), 2u);
  EXPECT_EQ(grandchild.line()->parent().line(), child.line());
  EXPECT_EQ(child.line()->parent().page(), table.get());
  EXPECT_TRUE(parent->hasChild());
  EXPECT_TRUE(grandchild.valid());
}

TEST_F(PageTest, ADeepTreeIsCopiedChangedAndDestroyedWithoutNesting) {
  // One line per level. Code that called itself once per level would risk running out of stack at
  // this depth.
  constexpr int kDepth = 100000;
  TablePtr table = make_table();
  const int32_t first = table->addColumn(-1).id();
  const int32_t second = table->addColumn(-1).id();
  ValueTablePage* list = table.get();
  for (int i = 0; i < kDepth; ++i) {
    LineIterator line = list->add();
    line.line()->set(first, Value(i));
    line.line()->set(second, Value(-i));
    list = line.line()->children();
  }
  TablePtr copy(new ValueTableVorn(*table));
  // The original goes first, so the copy must own each of its lines.
  table.reset();
  LineIterator deepest = copy->line(0);
  for (int i = 1; i < kDepth; ++i) deepest = deepest.line()->children()->line(0);
  EXPECT_EQ(deepest.hash(), kDepth - 1);
  EXPECT_EQ(deepest.line()->level(), static_cast<uint32_t>(kDepth - 1));
  EXPECT_TRUE(deepest.valid());
  // Removing a column drops its cell on the deepest level too, while cleaning one empties the
  // cell's value.
  copy->removeColumn(first);
  EXPECT_EQ(deepest.line()->storedCount(), 1u);
  EXPECT_TRUE(deepest.line()->get(second).equals(Value(1 - kDepth)));
  copy->cleanColumn(second);
  EXPECT_TRUE(deepest.line()->get(second).equals(Value()));
  copy.reset();
  // The iterator outlives the table and must report that itself.
  EXPECT_FALSE(deepest.valid());
}

// Random operations against a plain vector of IDs, with pages of four lines that split and empty often.
TEST_F(PageTest, RandomOperationsMatchAVector) {
  // A fixed seed makes a failing run repeat exactly.
  std::mt19937 random(18);
  TablePtr table = make_table(4);
  std::vector<int32_t> model;
  for (int step = 0; step < 6000; ++step) {
    const auto size = static_cast<uint32_t>(model.size());
    // Runs from 0 to the size inclusive, so inserts at the end are tried too; erase and move skip
    // that value.
    const uint32_t at = size ? random() % (size + 1) : 0;
    switch (random() % 5) {
      case 0:
      case 1:
        model.insert(model.begin() + std::min(at, size), table->insert(at).hash());
        break;
      case 2:
        model.push_back(table->add().hash());
        break;
      case 3:
        if (at < size) {
          table->erase(at);
          model.erase(model.begin() + at);
        }
        break;
      default:
        if (at < size) {
          // The target is drawn from 0 to the size. With four lines, a line at 1 and target 4, the
          // offset is 3; the model has three IDs after its erase, so the clamp puts the ID at 3,
          // the last place, as the table does.
          const auto offset = static_cast<int32_t>(random() % (size + 1)) - static_cast<int32_t>(at);
          const int32_t id = model[at];
          ASSERT_EQ(table->move(at, offset).hash(), id);
          model.erase(model.begin() + at);
          model.insert(model.begin() + std::min<size_t>(at + offset, model.size()), id);
        }
    }
    ASSERT_EQ(table->size(), model.size());
    // The full comparison walks every line, so it runs only now and then.
    if (step % 97 == 0) {
      ASSERT_EQ(ids_of(*table), model);
      for (uint32_t i = 0; i < model.size(); ++i) ASSERT_EQ(table->lineAt(i)->index(), i);
    }
    if (const auto now = static_cast<uint32_t>(model.size()); now > 0) {
      // Lookups near the last one start from its leaf: they must see every change since.
      const uint32_t near = std::min(at, now - 1);
      ASSERT_EQ(table->lineAt(near)->id(), model[near]);
      // The mirrored index usually lies far from the last lookup, so both near and distant jumps
      // are tried.
      ASSERT_EQ(table->lineAt(now - 1 - near)->id(), model[now - 1 - near]);
    }
  }
}

}  // namespace
}  // namespace vorn::test
