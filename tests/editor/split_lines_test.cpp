#include "editor/split_lines.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace vorn::test {
namespace {

struct Item {
  GroupedLine line;
  size_t side = 0;
  bool counted = false;
};

struct IsCounted {
  bool operator()(const Item& item) const noexcept { return item.counted; }
};
struct SideOf {
  size_t operator()(const Item& item) const noexcept { return item.side; }
};

using Lines = SplitLines<Item, IsCounted, SideOf>;

/// The model: every item with its line and its place among the items of its line, kept in order.
struct Model {
  struct Entry {
    Item* item;
    int64_t line;
    int64_t order;
    bool operator<(const Entry& other) const { return std::tie(line, order) < std::tie(other.line, other.order); }
  };
  std::vector<Entry> entries;
  int64_t back = 0;
  int64_t front = 0;

  void add(Item* item, int64_t line) {
    entries.push_back({item, line, ++back});
    std::sort(entries.begin(), entries.end());
  }
  size_t from(int64_t line) const {
    return static_cast<size_t>(
        std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.line >= line; }) - entries.begin());
  }
  std::vector<Item*> landing(std::array<bool, 2> moving, int64_t from, int64_t delta,
                             const std::set<Item*>& kept) const {
    std::vector<Item*> items;
    for (const Entry& e : entries)
      if (delta < 0 && moving[e.item->side] && e.line >= from + delta && e.line < from && !kept.contains(e.item))
        items.push_back(e.item);
    return items;
  }
  /// What Lines::shift() does; the number of counted items moved.
  size_t shift(std::array<bool, 2> moving, int64_t from, int64_t delta, const std::set<Item*>& kept) {
    const std::vector<Item*> landed = landing(moving, from, delta, kept);
    const std::set<Item*> staying(landed.begin(), landed.end());
    size_t counted = 0;
    std::vector<Entry*> stayers;
    for (Entry& e : entries) {
      if (staying.contains(e.item) || kept.contains(e.item)) {
        stayers.push_back(&e);
      } else if (moving[e.item->side] && e.line >= from) {
        e.line += delta;
        counted += e.item->counted ? 1 : 0;
      }
    }
    for (auto it = stayers.rbegin(); it != stayers.rend(); ++it) (*it)->order = --front;
    std::sort(entries.begin(), entries.end());
    return counted;
  }
  /// What Lines::shiftOver() does: the items from `start` on move, and so do the `arriving` ones, after those on
  /// their new lines; the `kept` ones stay, in front of those on their lines.
  size_t shiftOver(std::array<bool, 2> moving, int64_t start, int64_t delta, const std::set<Item*>& arriving,
                   const std::set<Item*>& kept) {
    size_t counted = 0;
    std::vector<Entry*> stayers;
    for (Entry& e : entries) {
      if (kept.contains(e.item)) {
        stayers.push_back(&e);
      } else if (arriving.contains(e.item) || (moving[e.item->side] && e.line >= start)) {
        if (arriving.contains(e.item)) e.order = ++back;
        e.line += delta;
        counted += e.item->counted ? 1 : 0;
      }
    }
    for (auto it = stayers.rbegin(); it != stayers.rend(); ++it) (*it)->order = --front;
    std::sort(entries.begin(), entries.end());
    return counted;
  }
  std::vector<Item*> items() const {
    std::vector<Item*> all;
    for (const Entry& e : entries) all.push_back(e.item);
    return all;
  }
};

std::vector<Item*> walk(Lines::iterator first, Lines::iterator last) { return {first, last}; }

void expect_same(const Lines& lines, const Model& model, int step) {
  std::vector<Item*> expected;
  for (const Model::Entry& e : model.entries) {
    expected.push_back(e.item);
    ASSERT_EQ(static_cast<int64_t>(e.item->line), e.line) << "line at step " << step;
  }
  ASSERT_TRUE(lines.side(0).holdsTogether() && lines.side(1).holdsTogether()) << step;
  ASSERT_EQ(lines.size(), expected.size()) << step;
  ASSERT_EQ(walk(lines.begin(), lines.end()), expected) << "order at step " << step;
  std::vector<Item*> backwards(std::make_reverse_iterator(lines.end()), std::make_reverse_iterator(lines.begin()));
  std::reverse(backwards.begin(), backwards.end());
  ASSERT_EQ(backwards, expected) << "order backwards at step " << step;
}

TEST(SplitLinesTest, WalksBothSidesInOneOrderAndShiftsThemApartAsAPlainModelDoes) {
  // Items on both sides, some below line 0, shifted both ways, one side or both, with some kept where they are, taken
  // out and put back, and walked from any line in both directions.
  std::mt19937 random(11);
  const auto anyLine = [&] { return static_cast<int64_t>(random() % 400) - 100; };
  std::vector<std::unique_ptr<Item>> items;
  Lines lines;
  Model model;
  const auto add = [&] {
    auto& item = items.emplace_back(std::make_unique<Item>());
    const int64_t line = anyLine();
    item->line = line;
    item->side = random() % 2;
    item->counted = random() % 3 == 0;
    lines.insert(item.get());
    model.add(item.get(), line);
  };
  for (int i = 0; i < 600; ++i) add();
  expect_same(lines, model, -1);

  for (int step = 0; step < 1500; ++step) {
    const uint32_t choice = random() % 6;
    if (choice == 0) {
      add();
    } else if (choice == 1 && !model.entries.empty()) {
      // Out and back in, after the items of its new line.
      const size_t at = random() % model.entries.size();
      Item* const item = model.entries[at].item;
      auto node = lines.extract(item);
      model.entries.erase(model.entries.begin() + static_cast<ptrdiff_t>(at));
      if (random() % 2 == 0) {
        const int64_t to = anyLine();
        item->line = to;
        lines.insert(std::move(node));
        model.add(item, to);
      }
    } else if (choice == 2 && !model.entries.empty()) {
      Item* const item = model.entries[random() % model.entries.size()].item;
      lines.recount(item, [&] { item->counted = !item->counted; });
    } else if (choice <= 4) {
      const std::array<bool, 2> moving{random() % 3 != 0, random() % 3 != 1};
      const int64_t from = anyLine();
      const int64_t delta = static_cast<int64_t>(random() % 9) - 4;
      std::set<Item*> kept;
      for (const Model::Entry& e : model.entries)
        if (moving[e.item->side] && e.line >= from && random() % 8 == 0) kept.insert(e.item);
      halvo::Vector<Item*> keptItems(kept.begin(), kept.end());  // ordered by address
      const halvo::Vector<Item*> landed = lines.landing(moving, from, delta, keptItems);
      ASSERT_EQ(std::vector<Item*>(landed.begin(), landed.end()), model.landing(moving, from, delta, kept)) << step;
      halvo::Vector<Item*> staying = landed;
      staying.insert(staying.end(), keptItems.begin(), keptItems.end());
      // Where no side that stays holds items on the lines that the others come down onto, those that come down may
      // go after those there instead, and the order is the same; so when the shift is taken back, with no side that
      // stays holding items on the lines that they leave or go back to.
      const auto apartOn = [&](int64_t first, int64_t last) {
        bool apart = true;
        for (size_t side = 0; side < 2; ++side) apart = apart && (moving[side] || !lines.holds(side, first, last));
        return apart;
      };
      const bool apart = delta < 0 && random() % 2 == 0 && apartOn(from + delta, from);
      halvo::Vector<Item*> arriving;
      for (size_t side = 0; delta < 0 && side < 2; ++side) {
        if (!moving[side]) continue;
        ASSERT_TRUE(lines.collect(
            side, from, from - delta, [&](Item* item) { return kept.contains(item); }, SIZE_MAX, arriving));
      }
      const std::set<Item*> arrivals(arriving.begin(), arriving.end());
      Model shifted = model;
      const size_t counted = model.shift(moving, from, delta, kept);
      if (apart) {
        ASSERT_EQ(shifted.shiftOver(moving, from, delta, arrivals, kept), counted) << step;
        ASSERT_EQ(shifted.items(), model.items()) << step;
        model = shifted;
        ASSERT_EQ(lines.shiftOver(moving, from, delta, arriving, keptItems), counted) << step;
      } else {
        ASSERT_EQ(lines.shift(moving, from, delta, std::move(staying)), counted) << step;
      }
      if (delta < 0 && random() % 2 == 0) {
        // Taken back: those that stayed stay, with the kept ones.
        const int64_t low = from + delta;
        std::set<Item*> stayers(landed.begin(), landed.end());
        stayers.insert(kept.begin(), kept.end());
        Model back = model;
        back.shift(moving, low, -delta, stayers);
        if (apartOn(low, from - delta)) {
          model.shiftOver(moving, from, -delta, arrivals, kept);
          ASSERT_EQ(model.items(), back.items()) << step;
          lines.shiftOver(moving, from, -delta, arriving, keptItems);
        } else {
          model = back;
          halvo::Vector<Item*> staying(stayers.begin(), stayers.end());
          lines.shift(moving, low, -delta, std::move(staying));
        }
        expect_same(lines, model, step);
      }
    } else {
      const int64_t line = anyLine();
      const size_t first = model.from(line);
      std::vector<Item*> rest;
      for (size_t i = first; i < model.entries.size(); ++i) rest.push_back(model.entries[i].item);
      ASSERT_EQ(walk(lines.from(line), lines.end()), rest) << step;
      const auto [begin, end] = lines.onLine(line);
      ASSERT_EQ(static_cast<size_t>(std::distance(begin, end)), model.from(line + 1) - first) << step;
    }
    if (step % 25 == 0) expect_same(lines, model, step);
  }
  expect_same(lines, model, -2);
}

}  // namespace
}  // namespace vorn::test
