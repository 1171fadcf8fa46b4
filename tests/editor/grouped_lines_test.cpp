#include "editor/grouped_lines.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "support/fixed_draws.h"

namespace vorn::test {
namespace {

struct Item {
  GroupedLine line;
  bool counted = false;
  int id = 0;
};

struct IsCounted {
  bool operator()(const Item& item) const noexcept { return item.counted; }
};

using Lines = GroupedLines<Item, IsCounted>;

/// The model: the items in order, each with its line.
struct Model {
  struct Entry {
    Item* item;
    int64_t line;
  };
  std::vector<Entry> entries;

  size_t from(int64_t line) const {
    return static_cast<size_t>(
        std::lower_bound(entries.begin(), entries.end(), line, [](const Entry& e, int64_t l) { return e.line < l; }) -
        entries.begin());
  }
  size_t after(int64_t line) const {
    return static_cast<size_t>(
        std::upper_bound(entries.begin(), entries.end(), line, [](int64_t l, const Entry& e) { return l < e.line; }) -
        entries.begin());
  }
};

void expect_same(const Lines& lines, const Model& model, int step) {
  ASSERT_TRUE(lines.holdsTogether()) << step;
  ASSERT_EQ(lines.size(), model.entries.size()) << step;
  size_t i = 0;
  for (const Item* item : lines) {
    ASSERT_EQ(item, model.entries[i].item) << "order at step " << step;
    ASSERT_EQ(static_cast<int64_t>(item->line), model.entries[i].line) << "line at step " << step;
    ++i;
  }
}

TEST(GroupedLinesTest, KeepsItemsInOrderWithTheirLinesAsAPlainModelDoesOverRandomSteps) {
  // Enough items for groups to split, empty and form again; shifts of every later line both ways, items leaving and
  // coming back, and items counted and no longer. Some lines lie below 0.
  std::mt19937 random(5);
  const auto anyLine = [&](uint32_t range) { return static_cast<int64_t>(random() % range) - 200; };
  std::vector<std::unique_ptr<Item>> items;
  Lines lines;
  Model model;
  const auto add = [&](int64_t line) {
    auto& item = items.emplace_back(std::make_unique<Item>());
    item->line = line;
    item->counted = random() % 3 != 0;
    item->id = static_cast<int>(items.size());
    lines.insert(item.get());
    model.entries.insert(model.entries.begin() + static_cast<ptrdiff_t>(model.after(line)), {item.get(), line});
  };
  for (int i = 0; i < 1500; ++i) add(anyLine(3000));
  expect_same(lines, model, -1);

  for (int step = 0; step < 4000; ++step) {
    const uint32_t choice = random() % 6;
    const int64_t line = anyLine(3400);
    if (choice == 0) {
      add(line);
    } else if (choice == 1 && !model.entries.empty()) {
      const size_t at = random() % model.entries.size();
      Item* const item = model.entries[at].item;
      auto node = lines.extract(item);
      ASSERT_FALSE(node.empty());
      EXPECT_EQ(static_cast<int64_t>(item->line), model.entries[at].line);
      model.entries.erase(model.entries.begin() + static_cast<ptrdiff_t>(at));
      if (random() % 2 == 0) {
        // Back on another line, in front of the items there.
        const int64_t to = anyLine(3400);
        item->line = to;
        lines.insert(lines.from(to), std::move(node));
        model.entries.insert(model.entries.begin() + static_cast<ptrdiff_t>(model.from(to)), {item, to});
      }
    } else if (choice <= 3) {
      const int64_t delta =
          choice == 2 ? static_cast<int64_t>(random() % 5 + 1) : -static_cast<int64_t>(random() % 5 + 1);
      const int64_t first = line;
      // A shift back only onto lines that no earlier item holds.
      if (delta < 0 && model.from(first + delta) != model.from(first)) continue;
      size_t counted = 0;
      for (size_t i = model.from(first); i < model.entries.size(); ++i) {
        model.entries[i].line += delta;
        counted += model.entries[i].item->counted ? 1 : 0;
      }
      EXPECT_EQ(lines.shiftFrom(lines.from(first), delta), counted) << step;
    } else if (choice == 4 && !model.entries.empty()) {
      // Counted or not, as the groups' counts, which the shifts return, must follow.
      Item* const item = model.entries[random() % model.entries.size()].item;
      lines.recount(item, [&] { item->counted = !item->counted; });
    } else {
      const auto [first, last] = lines.onLine(line);
      ASSERT_EQ(static_cast<size_t>(std::distance(first, last)), model.after(line) - model.from(line)) << step;
    }
    if (step % 50 == 0) expect_same(lines, model, step);
  }
  expect_same(lines, model, -2);

  // Moved whole, the index keeps its items and groups.
  Lines moved = std::move(lines);
  expect_same(moved, model, -3);
  if (!model.entries.empty()) {
    EXPECT_EQ(moved.shiftFrom(moved.begin(), 2),
              static_cast<size_t>(std::count_if(model.entries.begin(), model.entries.end(),
                                                [](const Model::Entry& e) { return e.item->counted; })));
    for (Model::Entry& entry : model.entries) entry.line += 2;
    expect_same(moved, model, -4);
  }
}

/// Random steps on items in clusters at both ends of the signed range and around 0, so that the differences a node
/// keeps from its parent wrap, next to a model: shifts both ways from any item, the first and the last included, by
/// no more than keeps the order and the range; items taken out and entered again with and without a hint, counted and
/// not, and moved alone within the order.
class RandomSteps {
 public:
  static constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  static constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  static constexpr std::array<int64_t, 3> kClusters{kMin + 5000, -2500, kMax - 5000};

  explicit RandomSteps(uint64_t seed) : random_(seed) {}

  void enter(int64_t line) {
    auto& item = items_.emplace_back(std::make_unique<Item>());
    item->line = line;
    item->counted = random_() % 2 == 0;
    lines.insert(item.get());
    model.entries.insert(model.entries.begin() + static_cast<ptrdiff_t>(model.after(line)), {item.get(), line});
  }
  int64_t anyLine() { return kClusters[random_() % 3] + static_cast<int64_t>(random_() % 4000) - 2000; }

  void step(int step) {
    const uint64_t choice = random_() % 5;
    const size_t at = random_() % model.entries.size();
    Item* const item = model.entries[at].item;
    if (choice <= 1) {
      const size_t from = step % 7 == 0 ? 0 : step % 7 == 1 ? model.entries.size() - 1 : at;
      const int64_t first = model.entries[from].line;
      // Back only onto lines that no earlier item holds, or down to the lowest line.
      const auto gap = [](int64_t a, int64_t b) { return static_cast<uint64_t>(a) - static_cast<uint64_t>(b); };
      const uint64_t room = choice == 0 ? gap(kMax, model.entries.back().line)
                            : from == 0 ? gap(first, kMin)
                                        : std::max<uint64_t>(gap(first, model.entries[from - 1].line), 1) - 1;
      const int64_t delta =
          (choice == 0 ? 1 : -1) * static_cast<int64_t>(random_() % (std::min<uint64_t>(room, 50) + 1));
      const auto start = std::find(lines.begin(), lines.end(), model.entries[from].item);
      size_t counted = 0;
      for (size_t i = from; i < model.entries.size(); ++i) {
        model.entries[i].line += delta;
        counted += model.entries[i].item->counted ? 1 : 0;
      }
      ASSERT_EQ(lines.shiftFrom(start, delta), counted) << step;
    } else if (choice == 2) {
      auto node = lines.extract(item);
      model.entries.erase(model.entries.begin() + static_cast<ptrdiff_t>(at));
      const int64_t to = anyLine();
      item->line = to;
      if (random_() % 2 == 0) {
        lines.insert(lines.from(to), std::move(node));
        model.entries.insert(model.entries.begin() + static_cast<ptrdiff_t>(model.from(to)), {item, to});
      } else {
        lines.insert(std::move(node));
        model.entries.insert(model.entries.begin() + static_cast<ptrdiff_t>(model.after(to)), {item, to});
      }
    } else if (choice == 3) {
      lines.recount(item, [&] { item->counted = !item->counted; });
    } else if (at + 1 == model.entries.size() || model.entries[at + 1].line > model.entries[at].line) {
      // Alone to the last line before the next item's, or one on.
      const int64_t to = at + 1 == model.entries.size() ? std::min(model.entries[at].line, kMax - 1) + 1
                                                        : model.entries[at + 1].line - 1;
      item->line = to;
      model.entries[at].line = to;
    }
  }

  Lines lines;
  Model model;

 private:
  std::mt19937_64 random_;
  std::vector<std::unique_ptr<Item>> items_;
};

TEST(GroupedLinesTest, SmallTreesHoldTogetherAsAPlainModelDoes) {
  // Where the root and its children change at almost every step.
  for (uint64_t round = 0; round < 200; ++round) {
    RandomSteps steps(round);
    for (uint64_t i = 0; i <= round % 6; ++i) steps.enter(steps.anyLine());
    for (int step = 0; step < 40; ++step) {
      steps.step(step);
      expect_same(steps.lines, steps.model, static_cast<int>(round * 100) + step);
    }
  }
}

TEST(GroupedLinesTest, HoldsTogetherDeepWithLinesAtBothEndsOfTheRangeAsAPlainModelDoes) {
  // Thousands of items, many entered in rising order.
  RandomSteps steps(17);
  for (int64_t i = 0; i < 3000; ++i) steps.enter(RandomSteps::kClusters[i % 3] - 1500 + i);
  for (int i = 0; i < 3000; ++i) steps.enter(steps.anyLine());
  Lines& lines = steps.lines;
  Model& model = steps.model;
  expect_same(lines, model, -1);
  for (int step = 0; step < 3000; ++step) {
    steps.step(step);
    if (step % 100 == 0) expect_same(lines, model, step);
  }
  expect_same(lines, model, -2);
  EXPECT_EQ(lines.shiftFrom(lines.end(), 5), 0U);
  expect_same(lines, model, -3);

  // Walked back from the end, moved whole, and the one moved from empty and usable.
  std::vector<Item*> backwards(std::make_reverse_iterator(lines.end()), std::make_reverse_iterator(lines.begin()));
  ASSERT_EQ(backwards.size(), model.entries.size());
  EXPECT_EQ(backwards.front(), model.entries.back().item);
  EXPECT_EQ(backwards.back(), model.entries.front().item);
  Lines moved(std::move(lines));
  expect_same(moved, model, -4);
  EXPECT_EQ(lines.size(), 0U);
  EXPECT_TRUE(lines.begin() == lines.end());
  Item alone;
  alone.line = RandomSteps::kMin;
  lines.insert(&alone);
  EXPECT_EQ(*lines.begin(), &alone);
  EXPECT_TRUE(lines.holdsTogether());
  Lines assigned;
  assigned = std::move(moved);
  expect_same(assigned, model, -5);
  EXPECT_EQ(assigned.shiftFrom(assigned.begin(), -1),
            static_cast<size_t>(std::count_if(model.entries.begin(), model.entries.end(),
                                              [](const Model::Entry& e) { return e.item->counted; })));
  for (Model::Entry& entry : model.entries) entry.line -= 1;
  expect_same(assigned, model, -6);
  // Out of the tree, an item's line is its own.
  const Item* const last = model.entries.back().item;
  assigned.extract(last);
  EXPECT_EQ(static_cast<int64_t>(last->line), model.entries.back().line);
  EXPECT_EQ(static_cast<int64_t>(Item{*last}.line), model.entries.back().line);
}

TEST(GroupedLinesTest, StaysShallowWhenItemsEnterInTheOrderOfAFixedSeedsDraws) {
  // Lines that rise with the draws of one fixed generator, as a file made to match them would hold: a tree whose
  // priorities were those draws would be a chain.
  constexpr size_t kItems = 4096;
  const std::vector<int64_t> ranks = ranks_of_fixed_draws(kItems);
  std::vector<Item> items(kItems);
  Lines lines;
  for (size_t i = 0; i < kItems; ++i) {
    items[i].line = ranks[i];
    lines.insert(&items[i]);
  }
  ASSERT_TRUE(lines.holdsTogether());
  // A random treap of 4096 items is some 30 deep, and beyond 80 with a chance far below one in a million.
  EXPECT_LT(lines.height(), 80U);
  // Two trees draw their priorities apart.
  Lines other;
  std::vector<Item> copies(kItems);
  for (size_t i = 0; i < kItems; ++i) {
    copies[i].line = static_cast<int64_t>(items[i].line);
    other.insert(&copies[i]);
  }
  EXPECT_LT(other.height(), 80U);
}

}  // namespace
}  // namespace vorn::test
