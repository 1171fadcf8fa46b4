#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include <halvo/vector.h>

#include "editor/grouped_lines.h"

namespace vorn {

/// Items ordered by line in two GroupedLines, one for each side that `Side` puts an item on, which shift apart: a
/// line shift of one side moves none of the other's items, and costs what a shift of a GroupedLines costs. Walks go
/// over both sides in one order, by line and then in the order in which the items entered their lines, as if they
/// were one index.
///
/// `Item` and `Counted` are as for GroupedLines; `Side` is a function object of `const Item&` that gives 0 or 1 and
/// whose answer stays the same while the item is here. Items are owned by the caller. Move-only.
template <class Item, class Counted, class Side>
class SplitLines {
 public:
  using Half = GroupedLines<Item, Counted>;
  using node_type = typename Half::node_type;

  /// Walks both sides in one order.
  class iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = Item*;
    using difference_type = std::ptrdiff_t;
    using pointer = Item* const*;
    using reference = Item*;

    iterator() = default;
    Item* operator*() const noexcept { return *at_[current()]; }
    iterator& operator++() noexcept {
      ++at_[current()];
      return *this;
    }
    iterator operator++(int) noexcept {
      iterator before = *this;
      ++*this;
      return before;
    }
    iterator& operator--() noexcept {
      // The later of the two items before this place.
      const bool first = at_[0] != begin_[0];
      const bool second = at_[1] != begin_[1];
      const size_t side = !first ? 1 : !second ? 0 : (Half::inOrder(*std::prev(at_[0]), *std::prev(at_[1])) ? 1 : 0);
      --at_[side];
      return *this;
    }
    iterator operator--(int) noexcept {
      iterator before = *this;
      --*this;
      return before;
    }
    bool operator==(const iterator& other) const noexcept { return at_ == other.at_; }

   private:
    friend class SplitLines;
    using Place = std::array<typename Half::iterator, 2>;
    iterator(const std::array<Half, 2>& halves, Place at) noexcept
        : at_(at), begin_{halves[0].begin(), halves[1].begin()}, end_{halves[0].end(), halves[1].end()} {}

    /// The side whose next item comes first from here.
    size_t current() const noexcept {
      if (at_[0] == end_[0]) return 1;
      if (at_[1] == end_[1]) return 0;
      return Half::inOrder(*at_[1], *at_[0]) ? 1 : 0;
    }

    /// On each side, the first item at this place or after it.
    Place at_;
    Place begin_;
    Place end_;
  };

  SplitLines() = default;
  SplitLines(SplitLines&&) noexcept = default;
  SplitLines& operator=(SplitLines&&) noexcept = default;

  iterator begin() const noexcept { return {halves_, {halves_[0].begin(), halves_[1].begin()}}; }
  iterator end() const noexcept { return {halves_, {halves_[0].end(), halves_[1].end()}}; }
  size_t size() const noexcept { return halves_[0].size() + halves_[1].size(); }
  /// The first item on `line` or later.
  iterator from(int64_t line) const { return {halves_, {halves_[0].from(line), halves_[1].from(line)}}; }
  std::pair<iterator, iterator> onLine(int64_t line) const { return {from(line), from(line + 1)}; }
  const Half& side(size_t side) const noexcept { return halves_[side]; }

  /// Enters the item after those on its line.
  void insert(Item* item) noexcept { half(*item).insert(item, ++back_); }
  /// Takes out an item that is here; its line then holds the line itself.
  node_type extract(const Item* item) noexcept { return half(*item).extract(item); }
  /// Enters an extracted item after those on its line.
  void insert(node_type node) noexcept {
    Item* const item = node.value();
    half(*item).insert(item, ++back_);
  }
  /// Lets `change` alter whether an item that is here is counted.
  template <class Change>
  void recount(const Item* item, Change&& change) noexcept {
    half(*item).recount(item, std::forward<Change>(change));
  }

  /// The items of the `moving` sides that a shift from line `from` by `delta` doesn't move but brings others onto:
  /// those on the lines [from + delta, from) of a shift back, in order, but for the `kept` ones (ordered by address).
  halvo::Vector<Item*> landing(std::array<bool, 2> moving, int64_t from, int64_t delta,
                               const halvo::Vector<Item*>& kept) const {
    halvo::Vector<Item*> items;
    if (delta >= 0) return items;
    // Each side's run in order, the second merged into the first.
    size_t firstRun = 0;
    for (size_t side = 0; side < 2; ++side) {
      if (!moving[side]) continue;
      const Half& half = halves_[side];
      for (auto it = half.from(from + delta); it != half.end() && (*it)->line < from; ++it)
        if (!std::binary_search(kept.begin(), kept.end(), *it)) items.push_back(*it);
      if (side == 0) firstRun = items.size();
    }
    std::inplace_merge(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(firstRun), items.end(),
                       [](const Item* a, const Item* b) { return Half::inOrder(a, b); });
    return items;
  }

  /// The items of the side that doesn't move, when the other alone shifts, on the lines of the `staying` ones: these
  /// enter their lines again in front, and so do those, to keep their places among them.
  halvo::Vector<Item*> beside(std::array<bool, 2> moving, const halvo::Vector<Item*>& staying) const {
    halvo::Vector<Item*> items;
    if (moving[0] == moving[1] || staying.empty()) return items;
    const Half& still = halves_[moving[0] ? 1 : 0];
    halvo::Vector<int64_t> lines;
    lines.reserve(staying.size());
    for (const Item* item : staying) lines.push_back(item->line);
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    for (const int64_t line : lines)
      for (auto it = still.from(line); it != still.end() && (*it)->line == line; ++it) items.push_back(*it);
    return items;
  }

  /// Whether side `side` has an item on the lines [first, last).
  bool holds(size_t side, int64_t first, int64_t last) const noexcept {
    const auto it = halves_[side].from(first);
    return it != halves_[side].end() && (*it)->line < last;
  }
  /// Appends the items of side `side` on the lines [first, last) that `skip` doesn't pick to `items`, in order, but
  /// no more than `limit` in all: false when there are more.
  template <class Skip>
  bool collect(size_t side, int64_t first, int64_t last, const Skip& skip, size_t limit,
               halvo::Vector<Item*>& items) const {
    const Half& half = halves_[side];
    for (auto it = half.from(first); it != half.end() && (*it)->line < last; ++it) {
      if (skip(*it)) continue;
      if (items.size() == limit) return false;
      items.push_back(*it);
    }
    return true;
  }

  /// Adds `delta` to the line of every item of the `moving` sides on line `start` or later, and of the `arriving`
  /// ones, wherever they lie, which go after the items already on their new lines, in the order they had; the
  /// `staying` ones, on line `start` or later, don't move, and go in front of the items on their lines. The caller
  /// keeps the order: the items before `start` lie on no line that another one reaches. Returns the number of
  /// counted items moved.
  size_t shiftOver(std::array<bool, 2> moving, int64_t start, int64_t delta, halvo::Vector<Item*> arriving,
                   halvo::Vector<Item*> staying) noexcept {
    const auto ordered = [](const Item* a, const Item* b) { return Half::inOrder(a, b); };
    std::sort(arriving.begin(), arriving.end(), ordered);
    std::sort(staying.begin(), staying.end(), ordered);
    for (Item* item : staying) extract(item);
    for (Item* item : arriving) extract(item);
    size_t counted = 0;
    for (size_t side = 0; side < 2; ++side) {
      if (moving[side]) counted += halves_[side].shiftFrom(halves_[side].from(start), delta);
    }
    for (Item* item : arriving) {
      item->line = item->line + delta;
      if (Counted{}(*item)) ++counted;
      half(*item).insert(item, ++back_);
    }
    for (auto item = staying.rbegin(); item != staying.rend(); ++item) half(**item).insert(*item, --front_);
    return counted;
  }

  /// Adds `delta` to the line of every item of the `moving` sides on line `from` or later, except the `staying` ones,
  /// which must hold the landing() ones; the items that stay go in front of those that arrive on their lines, in the
  /// order they had. Returns the number of counted items moved.
  size_t shift(std::array<bool, 2> moving, int64_t from, int64_t delta, halvo::Vector<Item*> staying) noexcept {
    std::sort(staying.begin(), staying.end(), [](const Item* a, const Item* b) { return Half::inOrder(a, b); });
    for (Item* item : staying) extract(item);
    size_t counted = 0;
    for (size_t side = 0; side < 2; ++side) {
      if (moving[side]) counted += halves_[side].shiftFrom(halves_[side].from(from), delta);
    }
    // The last first, each in front of the items on its line, so that they keep their order.
    for (auto item = staying.rbegin(); item != staying.rend(); ++item) half(**item).insert(*item, --front_);
    return counted;
  }

 private:
  Half& half(const Item& item) noexcept { return halves_[Side{}(item)]; }

  std::array<Half, 2> halves_;
  /// The last orders given to items entered after, and in front of, those on their lines.
  int64_t back_ = 0;
  int64_t front_ = 0;
};

}  // namespace vorn
