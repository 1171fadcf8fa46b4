#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <utility>

#include <halvo/list.h>
#include <halvo/set.h>
#include <halvo/vector.h>

namespace vorn {

/// The shift that a group of GroupedLines adds to the lines of its items.
struct LineShift {
  uint64_t shift = 0;
};

/// An item's line in GroupedLines, signed: lines before the first one are below 0. The items of a group keep their
/// lines less the group's shift (in wrapping arithmetic, which gives back the line itself), so that moving every
/// item of the group costs one addition; a copy holds the line itself, and belongs to no group.
class GroupedLine {
 public:
  GroupedLine(int64_t line = 0) noexcept : stored_(static_cast<uint64_t>(line)) {}
  GroupedLine(const GroupedLine& other) noexcept : GroupedLine(static_cast<int64_t>(other)) {}
  GroupedLine& operator=(const GroupedLine& other) noexcept { return *this = static_cast<int64_t>(other); }
  GroupedLine& operator=(int64_t line) noexcept {
    stored_ = static_cast<uint64_t>(line) - shift();
    return *this;
  }
  operator int64_t() const noexcept { return static_cast<int64_t>(stored_ + shift()); }

 private:
  template <class, class>
  friend class GroupedLines;
  uint64_t shift() const noexcept { return group_ ? group_->shift : 0; }

  uint64_t stored_;
  LineShift* group_ = nullptr;
  /// Orders the items of one line in GroupedLines: later entries after, entries in front before.
  int64_t order_ = 0;
};

/// Items ordered by line, with neighbours in groups whose lines a shift of every later line moves alike: a line shift
/// moves the items of the group that it starts in one by one, and those of the groups after it by their shifts. Each
/// group also counts the items that `Counted` picks, so that a shift tells how many of them it moved without
/// visiting them.
///
/// `Item` has a member `line`, a GroupedLine; `Counted` is a function object of `const Item&`, whose answer changes
/// only through recount() while the item is here. Items are owned by the caller. Move-only; iterators and node handles
/// stay valid across a move.
template <class Item, class Counted>
class GroupedLines {
  struct ByLine {
    using is_transparent = void;
    bool operator()(const Item* a, const Item* b) const noexcept {
      const int64_t x = a->line;
      const int64_t y = b->line;
      return x < y || (x == y && a->line.order_ < b->line.order_);
    }
    bool operator()(const Item* a, int64_t line) const noexcept { return a->line < line; }
    bool operator()(int64_t line, const Item* b) const noexcept { return line < b->line; }
  };
  using Index = halvo::MultiSet<Item*, ByLine>;

 public:
  using iterator = typename Index::iterator;
  using node_type = typename Index::node_type;

  /// Groups split at twice this many items.
  static constexpr size_t kGroupSize = 256;

  GroupedLines() = default;
  GroupedLines(GroupedLines&&) noexcept = default;
  GroupedLines& operator=(GroupedLines&&) noexcept = default;

  iterator begin() const noexcept { return index_.begin(); }
  iterator end() const noexcept { return index_.end(); }
  size_t size() const noexcept { return index_.size(); }
  /// The first item on `line` or later.
  iterator from(int64_t line) const { return index_.lower_bound(line); }
  std::pair<iterator, iterator> onLine(int64_t line) const { return index_.equal_range(line); }

  /// Enters the item after those on its line; raises std::bad_alloc with nothing changed.
  iterator insert(Item* item) { return insert(item, ++back_); }
  /// Enters an extracted item after those on its line, or, with `hint` at the first item of its line or the next
  /// line, in front of those on its line.
  iterator insert(node_type node) noexcept { return insert(std::move(node), ++back_); }
  iterator insert(iterator hint, node_type node) noexcept { return insert(hint, std::move(node), --front_); }

  /// The same with the item's place among those on its line given: items with a smaller `order` come first. For an
  /// owner that keeps several of these in one order.
  iterator insert(Item* item, int64_t order) {
    item->line.order_ = order;
    return join(index_.insert(item));
  }
  iterator insert(node_type node, int64_t order) noexcept {
    node.value()->line.order_ = order;
    return join(index_.insert(std::move(node)));
  }
  iterator insert(iterator hint, node_type node, int64_t order) noexcept {
    node.value()->line.order_ = order;
    return join(index_.insert(hint, std::move(node)));
  }
  /// Whether `a` comes before `b`, by line and then by their places on a line.
  static bool inOrder(const Item* a, const Item* b) noexcept { return ByLine{}(a, b); }
  /// Takes an item out; its line then holds the line itself.
  node_type extract(iterator at) noexcept {
    leave(at);
    return index_.extract(at);
  }
  /// Takes out an item that is here, found by its line and its place on the line.
  node_type extract(const Item* item) noexcept { return extract(index_.find(item)); }

  /// Adds `delta` to the line of every item from `first` on; the number of counted items among them. The caller
  /// keeps the order: no item before `first` may lie beyond the new line of `first`.
  size_t shiftFrom(iterator first, int64_t delta) noexcept {
    size_t counted = 0;
    const auto shift = [&](Item& item) {
      item.line = item.line + delta;
      if (Counted{}(item)) ++counted;
    };
    if (ungrouped_ > 0) {
      for (auto it = first; it != end(); ++it) shift(**it);
    } else if (first != end()) {
      const LineShift* const group = (*first)->line.group_;
      auto it = first;
      for (; it != end() && (*it)->line.group_ == group; ++it) shift(**it);
      for (auto later = std::next(groupOf(*first)->self); later != groups_.end(); ++later) {
        later->shift += static_cast<uint64_t>(delta);
        counted += later->counted;
      }
    }
    return counted;
  }

  /// Lets `change` alter whether an item that is here is counted.
  template <class Change>
  void recount(const Item* item, Change&& change) noexcept {
    Group* const group = groupOf(item);
    if (group && Counted{}(*item)) --group->counted;
    change();
    if (group && Counted{}(*item)) ++group->counted;
  }

 private:
  struct Group;
  using Groups = halvo::List<Group>;
  struct Group : LineShift {
    size_t count = 0;
    size_t counted = 0;
    iterator first;
    typename Groups::iterator self;
  };

  static Group* groupOf(const Item* item) noexcept { return static_cast<Group*>(item->line.group_); }

  /// Puts an item that was just entered in a group.
  iterator join(iterator at) noexcept {
    Item& item = **at;
    const int64_t line = item.line;
    Group* group = nullptr;
    if (at != begin()) {
      group = groupOf(*std::prev(at));
    } else if (std::next(at) != end()) {
      // The next item begins its group, if it has one.
      group = groupOf(*std::next(at));
      if (group) group->first = at;
    } else {
      try {
        group = &groups_.emplace_back();
        group->self = std::prev(groups_.end());
        group->first = at;
      } catch (const std::bad_alloc&) {
        group = nullptr;
      }
    }
    if (!group) {
      ++ungrouped_;
      return at;
    }
    item.line.group_ = group;
    item.line.stored_ = static_cast<uint64_t>(line) - group->shift;
    ++group->count;
    if (Counted{}(item)) ++group->counted;
    if (group->count > 2 * kGroupSize) split(*group);
    return at;
  }

  /// Takes an item that is about to leave out of its group.
  void leave(iterator at) noexcept {
    Item& item = **at;
    Group* const group = groupOf(&item);
    if (!group) {
      --ungrouped_;
      return;
    }
    const int64_t line = item.line;
    item.line.group_ = nullptr;
    item.line.stored_ = static_cast<uint64_t>(line);
    --group->count;
    if (Counted{}(item)) --group->counted;
    if (group->count == 0) {
      groups_.erase(group->self);
    } else if (group->first == at) {
      group->first = std::next(at);
    }
  }

  void split(Group& group) noexcept {
    typename Groups::iterator added;
    try {
      added = groups_.emplace(std::next(group.self));
    } catch (const std::bad_alloc&) {
      return;  // The group stays larger.
    }
    Group& second = *added;
    second.self = added;
    second.shift = group.shift;
    auto at = group.first;
    std::advance(at, group.count / 2);
    second.first = at;
    second.count = group.count - group.count / 2;
    group.count /= 2;
    for (size_t i = 0; i < second.count; ++i, ++at) {
      (*at)->line.group_ = &second;
      if (Counted{}(**at)) ++second.counted;
    }
    group.counted -= second.counted;
  }

  Index index_;
  Groups groups_;
  /// The items that no group took for want of memory; a line shift then moves each by itself.
  size_t ungrouped_ = 0;
  /// The last orders given to items entered after, and in front of, those on their lines.
  int64_t back_ = 0;
  int64_t front_ = 0;
};

}  // namespace vorn
