#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <random>
#include <utility>

namespace vorn {

/// An item's line in GroupedLines, signed: lines before the first one are below 0. In a GroupedLines the item is a
/// node of its tree and keeps its line as the difference from its parent's (in wrapping arithmetic), so that a shift
/// of every later line changes the nodes of one path. A read sums the path up to the root, and keeps the sum until a
/// change of the tree moves lines otherwise than all together. A copy holds the line itself, and belongs to no tree.
class GroupedLine {
 public:
  GroupedLine(int64_t line = 0) noexcept : stored_(static_cast<uint64_t>(line)) {}
  GroupedLine(const GroupedLine& other) noexcept : GroupedLine(static_cast<int64_t>(other)) {}
  GroupedLine& operator=(const GroupedLine& other) noexcept { return *this = static_cast<int64_t>(other); }
  /// In a tree, moves this item alone; the caller keeps the order.
  GroupedLine& operator=(int64_t line) noexcept {
    if (!head_) {
      stored_ = static_cast<uint64_t>(line);
      return *this;
    }
    const uint64_t change = static_cast<uint64_t>(line) - static_cast<uint64_t>(static_cast<int64_t>(*this));
    stored_ += change;
    cached_ += change;
    for (GroupedLine* child : {left_, right_})
      if (child) child->stored_ -= change;
    // The root's children keep their sums below it.
    if (head_->left_ == this) head_->changed();
    return *this;
  }
  operator int64_t() const noexcept {
    if (!head_) return static_cast<int64_t>(stored_);
    if (stamp_ != head_->stamp_) relearn();
    return static_cast<int64_t>(head_->left_->stored_ + cached_);
  }

 private:
  template <class, class>
  friend class GroupedLines;

  /// In a tree's head: lines kept before this no longer hold.
  void changed() noexcept { ++stamp_; }
  /// Keeps `sum`, this node's line less the root's, until the tree changes.
  void keep(uint64_t sum) const noexcept {
    cached_ = sum;
    stamp_ = head_->stamp_;
  }

  /// Sums the differences up to the first node whose sum is kept, or to the root, and keeps the sum of each node on
  /// the way: reads of nearby lines, as a search of another index makes, then stop early.
  void relearn() const noexcept {
    const GroupedLine* const root = head_->left_;
    uint64_t sum = 0;
    const GroupedLine* known = this;
    for (; known != root && known->stamp_ != head_->stamp_; known = known->parent_) sum += known->stored_;
    if (known != root) sum += known->cached_;
    for (const GroupedLine* node = this; node != known; node = node->parent_) {
      node->keep(sum);
      sum -= node->stored_;
    }
    if (known == root) root->keep(0);
  }

  /// The line itself out of a tree, the difference from the parent's line in one (the root's from 0).
  uint64_t stored_;
  /// The sum of the differences from here up to the root, the root's left out, while `stamp_` is the head's; in a
  /// tree's head, `stamp_` counts the changes that moved lines otherwise than all together.
  mutable uint64_t cached_ = 0;
  mutable uint64_t stamp_ = 0;
  GroupedLine* left_ = nullptr;
  GroupedLine* right_ = nullptr;
  GroupedLine* parent_ = nullptr;
  /// The head of the tree, whose left child is the root; null out of a tree.
  GroupedLine* head_ = nullptr;
  void* item_ = nullptr;
  /// The counted items of the subtree.
  size_t counted_ = 0;
  /// Orders the tree as a heap, so that it stays balanced whatever the order in which items enter.
  uint64_t priority_ = 0;
  /// Orders the items of one line in GroupedLines: later entries after, entries in front before.
  int64_t order_ = 0;
};

/// A seed for the priorities of one GroupedLines: drawn from the system once per process and then taken in turn, so
/// that no order of entry, such as one read from a file made to match the draws, can make a tree a chain.
inline uint64_t grouped_lines_seed() noexcept {
  static const uint64_t process = [] {
    try {
      std::random_device device;
      return (uint64_t{device()} << 32U) ^ device();
    } catch (...) {
      // Without a source of the system's, the clock differs from run to run.
      return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
  }();
  static std::atomic<uint64_t> taken{0};
  return process + 0x9E3779B97F4A7C15U * taken.fetch_add(1, std::memory_order_relaxed);
}

/// Items ordered by line in a balanced tree (a treap whose priorities come from a generator seeded at random) that the
/// items' GroupedLines make up: each node holds its line as the difference from its parent's and the number of items
/// in its subtree that `Counted` picks, so that a shift of every line from an item on changes the nodes of the path to
/// it and tells how many counted items it moved without visiting them. Entering and taking out allocate nothing.
///
/// `Item` has a member `line`, a GroupedLine; `Counted` is a function object of `const Item&`, whose answer changes
/// only through recount() while the item is here. Items are owned by the caller. Move-only: a move tells each item
/// its new tree, and iterators at items and node handles stay valid across it; the items that a GroupedLines held may
/// not be read once another is moved onto it.
template <class Item, class Counted>
class GroupedLines {
  using Node = GroupedLine;

 public:
  /// Walks the items in order.
  class iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = Item*;
    using difference_type = std::ptrdiff_t;
    using pointer = Item* const*;
    using reference = Item*;

    iterator() = default;
    Item* operator*() const noexcept { return itemOf(at_); }
    iterator& operator++() noexcept {
      if (at_->right_) {
        at_ = leftmost(at_->right_);
      } else {
        while (at_->parent_->right_ == at_) at_ = at_->parent_;
        at_ = at_->parent_;
      }
      return *this;
    }
    iterator operator++(int) noexcept {
      iterator before = *this;
      ++*this;
      return before;
    }
    iterator& operator--() noexcept {
      if (!at_->item_) {
        at_ = rightmost(at_->left_);
      } else if (at_->left_) {
        at_ = rightmost(at_->left_);
      } else {
        while (at_->parent_->left_ == at_) at_ = at_->parent_;
        at_ = at_->parent_;
      }
      return *this;
    }
    iterator operator--(int) noexcept {
      iterator before = *this;
      --*this;
      return before;
    }
    bool operator==(const iterator& other) const noexcept { return at_ == other.at_; }

   private:
    friend class GroupedLines;
    explicit iterator(Node* at) noexcept : at_(at) {}
    /// An item, or the head at the end.
    Node* at_ = nullptr;
  };

  /// An item taken out, to be entered again.
  class node_type {
   public:
    node_type() = default;
    node_type(node_type&& other) noexcept : item_(std::exchange(other.item_, nullptr)) {}
    node_type& operator=(node_type&& other) noexcept {
      item_ = std::exchange(other.item_, nullptr);
      return *this;
    }
    bool empty() const noexcept { return !item_; }
    explicit operator bool() const noexcept { return item_; }
    Item* value() const noexcept { return item_; }

   private:
    friend class GroupedLines;
    explicit node_type(Item* item) noexcept : item_(item) {}
    Item* item_ = nullptr;
  };

  GroupedLines() = default;
  GroupedLines(GroupedLines&& other) noexcept { take(other); }
  GroupedLines& operator=(GroupedLines&& other) noexcept {
    if (this != &other) take(other);
    return *this;
  }
  ~GroupedLines() = default;

  iterator begin() const noexcept { return iterator(first_ ? first_ : head()); }
  iterator end() const noexcept { return iterator(head()); }
  size_t size() const noexcept { return size_; }
  /// The first item on `line` or later.
  iterator from(int64_t line) const noexcept {
    Node* found = head();
    Node* const top = root();
    if (!top) return iterator(found);
    // The sums below the root, which the nodes on the way keep.
    uint64_t sum = 0;
    for (Node* node = top; node;) {
      if (node != top) sum += node->stored_;
      node->keep(sum);
      if (static_cast<int64_t>(sum + top->stored_) < line) {
        node = node->right_;
      } else {
        found = node;
        node = node->left_;
      }
    }
    return iterator(found);
  }
  std::pair<iterator, iterator> onLine(int64_t line) const noexcept { return {from(line), from(line + 1)}; }

  /// Enters the item after those on its line.
  iterator insert(Item* item) noexcept { return insert(item, ++back_); }
  /// Enters an extracted item after those on its line, or, with `hint` at the first item of its line or the next
  /// line, in front of those on its line.
  iterator insert(node_type node) noexcept { return insert(node.value(), ++back_); }
  iterator insert(iterator hint, node_type node) noexcept {
    Item* const item = node.value();
    item->line.order_ = --front_;
    // After the item before the hint, or after the last item when the hint is at the end, if there is one.
    Node* parent = hint.at_;
    bool left = true;
    if (parent->left_) {
      parent = rightmost(parent->left_);
      left = false;
    }
    const uint64_t above = parent->item_ ? static_cast<uint64_t>(static_cast<int64_t>(*parent)) : 0;
    return link(item, parent, left, above);
  }

  /// The same with the item's place among those on its line given: items with a smaller `order` come first. For an
  /// owner that keeps several of these in one order.
  iterator insert(Item* item, int64_t order) noexcept {
    Node& line = item->line;
    line.order_ = order;
    const auto at = static_cast<uint64_t>(static_cast<int64_t>(line));
    // Down to the leaf that the item hangs from, adding up the lines on the way.
    Node* parent = head();
    uint64_t above = 0;
    bool left = true;
    for (Node* node = root(); node;) {
      above += node->stored_;
      parent = node;
      const auto there = static_cast<int64_t>(above);
      left = static_cast<int64_t>(at) < there || (static_cast<int64_t>(at) == there && order < node->order_);
      node = left ? node->left_ : node->right_;
    }
    return link(item, parent, left, above);
  }
  /// Whether `a` comes before `b`, by line and then by their places on a line.
  static bool inOrder(const Item* a, const Item* b) noexcept {
    const int64_t x = a->line;
    const int64_t y = b->line;
    return x < y || (x == y && a->line.order_ < b->line.order_);
  }
  /// Takes an item out; its line then holds the line itself.
  node_type extract(iterator at) noexcept { return extract(itemOf(at.at_)); }
  /// Takes out an item that is here.
  node_type extract(const Item* item) noexcept {
    Item* const taken = const_cast<Item*>(item);
    Node* const node = &taken->line;
    const auto line = static_cast<int64_t>(*node);
    if (node == first_) {
      Node* const second = (++iterator(node)).at_;
      first_ = second->item_ ? second : nullptr;
    }
    // Down to where it has a child at most, then its child takes its place.
    while (node->left_ && node->right_) {
      raise(node->left_->priority_ > node->right_->priority_ ? node->left_ : node->right_);
    }
    Node* const child = node->left_ ? node->left_ : node->right_;
    Node* const parent = node->parent_;
    if (child) {
      child->stored_ += node->stored_;
      child->parent_ = parent;
      // The sums below a new root change.
      if (!parent->item_) head_.changed();
    }
    (parent->left_ == node ? parent->left_ : parent->right_) = child;
    const size_t own = node->counted_ - counted(child);
    for (Node* above = parent; above->item_; above = above->parent_) above->counted_ -= own;
    node->left_ = node->right_ = node->parent_ = node->head_ = nullptr;
    node->counted_ = 0;
    node->stored_ = static_cast<uint64_t>(line);
    --size_;
    return node_type(taken);
  }

  /// Adds `delta` to the line of every item from `first` on; the number of counted items among them. The caller
  /// keeps the order: no item before `first` may lie beyond the new line of `first`.
  size_t shiftFrom(iterator first, int64_t delta) noexcept {
    Node* node = first.at_;
    if (!node->item_) return 0;
    const auto by = static_cast<uint64_t>(delta);
    // Up from `first`: a node moves when the path comes to it from its left, as its right subtree does with it; a
    // node whose parent moves otherwise than itself changes its difference.
    // When only the root changes, every item moves, and the sums below the root stay.
    bool below = node->left_;
    if (node->left_) node->left_->stored_ -= by;
    size_t moved = node->counted_ - counted(node->left_);
    bool moves = true;
    for (; node->parent_->item_; node = node->parent_) {
      Node* const parent = node->parent_;
      const bool parentMoves = parent->left_ == node;
      if (parentMoves != moves) {
        node->stored_ += moves ? by : uint64_t{0} - by;
        below = true;
      }
      if (parentMoves) moved += parent->counted_ - node->counted_;
      moves = parentMoves;
    }
    if (moves) node->stored_ += by;
    if (below) head_.changed();
    return moved;
  }

  /// Lets `change` alter whether an item that is here is counted.
  template <class Change>
  void recount(const Item* item, Change&& change) noexcept {
    const bool before = Counted{}(*item);
    change();
    const bool after = Counted{}(*item);
    if (before == after) return;
    for (Node* node = const_cast<Node*>(&item->line); node->item_; node = node->parent_)
      after ? ++node->counted_ : --node->counted_;
  }

  /// The most nodes on a path from the root down. For tests.
  size_t height() const noexcept { return heightOf(root()); }

  /// Whether the tree holds together: links both ways, items in order, the subtrees' counts, the heap of priorities
  /// and the lines that reads keep. For tests.
  bool holdsTogether() const noexcept {
    size_t items = 0;
    const Node* previous = nullptr;
    uint64_t previousLine = 0;
    return holds(root(), head(), 0, previous, previousLine, items) && items == size_ &&
           first_ == (root() ? leftmost(root()) : nullptr);
  }

 private:
  static Item* itemOf(const Node* node) noexcept { return static_cast<Item*>(node->item_); }
  static size_t counted(const Node* node) noexcept { return node ? node->counted_ : 0; }
  static size_t heightOf(const Node* node) noexcept {
    return node ? 1 + std::max(heightOf(node->left_), heightOf(node->right_)) : 0;
  }
  static Node* leftmost(Node* node) noexcept {
    while (node->left_) node = node->left_;
    return node;
  }
  static Node* rightmost(Node* node) noexcept {
    while (node->right_) node = node->right_;
    return node;
  }

  Node* head() const noexcept { return const_cast<Node*>(&head_); }
  Node* root() const noexcept { return head_.left_; }

  /// Hangs `item` from `parent` on the side given, `above` being the parent's line, and lifts it to its place in the
  /// heap.
  iterator link(Item* item, Node* parent, bool left, uint64_t above) noexcept {
    Node& node = item->line;
    const auto line = static_cast<uint64_t>(static_cast<int64_t>(node));
    node.head_ = head();
    node.item_ = item;
    node.parent_ = parent;
    node.left_ = node.right_ = nullptr;
    node.stored_ = line - above;
    node.counted_ = Counted{}(*item) ? 1 : 0;
    node.priority_ = nextPriority();
    (left ? parent->left_ : parent->right_) = &node;
    if (left && (parent == first_ || !first_)) first_ = &node;
    for (Node* up = parent; up->item_; up = up->parent_) up->counted_ += node.counted_;
    node.keep(line - root()->stored_);
    while (node.parent_->item_ && node.parent_->priority_ < node.priority_) raise(&node);
    ++size_;
    return iterator(&node);
  }

  /// Rotates `node` above its parent; every line stays.
  void raise(Node* node) noexcept {
    Node* const parent = node->parent_;
    Node* const grand = parent->parent_;
    Node* middle = nullptr;
    if (parent->left_ == node) {
      middle = node->right_;
      parent->left_ = middle;
      node->right_ = parent;
    } else {
      middle = node->left_;
      parent->right_ = middle;
      node->left_ = parent;
    }
    const uint64_t step = node->stored_;
    if (middle) {
      middle->parent_ = parent;
      middle->stored_ += step;
    }
    node->stored_ = parent->stored_ + step;
    parent->stored_ = uint64_t{0} - step;
    const size_t all = parent->counted_;
    parent->counted_ = all - node->counted_ + counted(middle);
    node->counted_ = all;
    (grand->left_ == parent ? grand->left_ : grand->right_) = node;
    node->parent_ = grand;
    parent->parent_ = node;
    if (!grand->item_) head_.changed();
  }

  uint64_t nextPriority() noexcept {
    // splitmix64
    uint64_t z = (seed_ += 0x9E3779B97F4A7C15U);
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9U;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBU;
    return z ^ (z >> 31U);
  }

  void take(GroupedLines& other) noexcept {
    head_.left_ = std::exchange(other.head_.left_, nullptr);
    if (head_.left_) head_.left_->parent_ = &head_;
    first_ = std::exchange(other.first_, nullptr);
    size_ = std::exchange(other.size_, 0);
    head_.stamp_ = other.head_.stamp_;
    for (auto at = begin(); at != end(); ++at) at.at_->head_ = &head_;
    seed_ = other.seed_;
    back_ = other.back_;
    front_ = other.front_;
  }

  /// Whether the subtree at `node` holds together, `above` being its parent's line; counts its items, and
  /// `previous` is the last item before it in order, on `previousLine`.
  bool holds(const Node* node, const Node* parent, uint64_t above, const Node*& previous, uint64_t& previousLine,
             size_t& items) const noexcept {
    if (!node) return true;
    const uint64_t line = above + node->stored_;
    if (node->parent_ != parent || node->head_ != head() || !node->item_ || &itemOf(node)->line != node ||
        (parent->item_ && parent->priority_ < node->priority_) ||
        (node->stamp_ == head_.stamp_ && node->cached_ != line - root()->stored_) ||
        !holds(node->left_, node, line, previous, previousLine, items))
      return false;
    const auto at = static_cast<int64_t>(line);
    const auto before = static_cast<int64_t>(previousLine);
    if (previous && (before > at || (before == at && previous->order_ >= node->order_))) return false;
    previous = node;
    previousLine = line;
    ++items;
    const size_t own = Counted{}(*itemOf(node)) ? 1 : 0;
    return holds(node->right_, node, line, previous, previousLine, items) &&
           node->counted_ == own + counted(node->left_) + counted(node->right_);
  }

  /// Above the root, as its parent; the end of a walk.
  GroupedLine head_;
  Node* first_ = nullptr;
  size_t size_ = 0;
  uint64_t seed_ = grouped_lines_seed();
  /// The last orders given to items entered after, and in front of, those on their lines.
  int64_t back_ = 0;
  int64_t front_ = 0;
};

}  // namespace vorn
