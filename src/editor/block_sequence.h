#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include <halvo/memory.h>
#include <halvo/vector.h>

namespace vorn::editor {

/// Makes room for `count` elements in all, growing by at least half, so that reserving one more at a time stays cheap.
template <class Vector>
void reserve_room(Vector& vector, size_t count) {
  if (count > vector.capacity()) vector.reserve(std::max(count, vector.capacity() + vector.capacity() / 2));
}

/// Insertions into a BlockSequence, made one after another with any erasures between them.
struct InsertionRun {
  uint64_t insertions = 0;
  uint64_t items = 0;

  void add(uint64_t count) noexcept {
    if (count == 0) return;
    ++insertions;
    items += count;
  }
};

/// How a BlockSequence weighs its elements: not at all.
struct Unweighed {};

/// Each element weighs its value.
struct WeighedByValue {
  uint64_t operator()(auto item) const noexcept { return static_cast<uint64_t>(item); }
};

/// A sequence of plain elements kept in blocks, with running sums over the blocks, so that an insertion or removal
/// copies at most a block's worth and finds its place by a logarithmic search. With a `Weight` it also sums what
/// that gives for each element: the weight before an index, the index at which a running weight falls, and the next
/// element that weighs something.
///
/// Only the reserve operations allocate. insert() reserves first and then cannot fail; erase() never fails. A caller
/// that reserves blocks for taking its changes back can therefore always take them back. Blocks come from halvo, so
/// that the thread's limits see them.
template <class T, class Weight = Unweighed, size_t BlockBytes = 4096>
class BlockSequence {
  static_assert(std::is_trivially_copyable_v<T>);
  static constexpr bool kWeighed = !std::is_same_v<Weight, Unweighed>;

 public:
  static constexpr uint64_t kCapacity = (BlockBytes - 2 * sizeof(uint64_t)) / sizeof(T);
  /// How full a block is left when one is split, so that the next insertions find room.
  static constexpr uint64_t kFill = kCapacity * 3 / 4;

  BlockSequence() = default;
  BlockSequence(const BlockSequence&) = delete;
  BlockSequence& operator=(const BlockSequence&) = delete;
  ~BlockSequence() {
    for (Block* block : blocks_) halvo_delete_size(block, sizeof(Block));
    for (Block* block : spare_) halvo_delete_size(block, sizeof(Block));
  }

  uint64_t size() const noexcept { return size_; }
  uint64_t weight() const noexcept { return weight_; }

  /// The number of spare blocks that an insertion of `count` elements may take.
  static uint64_t blocksFor(uint64_t count) noexcept { return count == 0 ? 0 : count / kFill + 4; }

  /// The number of spare blocks that `run` may take in a sequence of `blocks` blocks: what its insertions may take
  /// one by one, or, when that is more, what they may take in all. A block that a split leaves holds at most kFill
  /// elements, so a split of it needs more than kCapacity - kFill new ones; and a split that makes n blocks of a block
  /// overfull by e, with c new elements, takes n - 1 <= (e + c) / (kCapacity - kFill + 1) + (e + c) / kFill more than
  /// it gives back. Only the blocks there before the run start overfull, by at most kCapacity - kFill. Erasures and
  /// merges take no block, and an erasure that empties the sequence gives back the one that the next insertion takes.
  static uint64_t blocksFor(const InsertionRun& run, uint64_t blocks) noexcept {
    constexpr uint64_t kGap = kCapacity - kFill;
    const uint64_t oneByOne = run.items / kFill + 4 * run.insertions;
    const uint64_t worked = kGap * std::min(blocks, run.insertions) + run.items;
    // Two for the rounding, one for the blocks that a split takes before it gives back the one it splits, and one
    // for an empty sequence at the start.
    const uint64_t inAll = worked / (kGap + 1) + worked / kFill + 4;
    return run.insertions == 0 ? 0 : std::min(oneByOne, inAll);
  }

  /// The number of blocks in use.
  uint64_t blockCount() const noexcept { return blocks_.size(); }

  /// Makes sure that `count` spare blocks are at hand, and that the block list can hold them. Raises std::bad_alloc
  /// and changes nothing visible when memory runs out.
  void reserveBlocks(uint64_t count) {
    const uint64_t total = blocks_.size() + std::max<uint64_t>(spare_.size(), count);
    reserve_room(spare_, total);
    reserve_room(blocks_, total);
    reserve_room(counts_, total + 1);
    if constexpr (kWeighed) reserve_room(weights_, total + 1);
    while (spare_.size() < count) {
      void* const block = halvo_new_nothrow(sizeof(Block));
      if (!block) throw std::bad_alloc();
      spare_.push_back(static_cast<Block*>(block));
    }
  }

  /// Lets go of spare blocks beyond `keep`.
  void trimSpare(uint64_t keep = 4) noexcept {
    while (spare_.size() > keep) {
      halvo_delete_size(spare_.back(), sizeof(Block));
      spare_.pop_back();
    }
  }

  void insert(uint64_t index, const T* items, uint64_t count) {
    reserveBlocks(blocksFor(count));
    insertReserved(index, items, count);
  }

  /// Inserts with the blocks reserved before. `index` is at most size().
  void insertReserved(uint64_t index, const T* items, uint64_t count) noexcept {
    if (count == 0) return;
    if (blocks_.empty()) {
      blocks_.push_back(takeSpare());
      rebuild();
    }
    auto [place, offset] = locate(index);
    Block* const block = blocks_[place];
    const uint64_t added = weigh(items, count);
    if (block->size + count <= kCapacity) {
      std::memmove(block->items + offset + count, block->items + offset, (block->size - offset) * sizeof(T));
      std::memcpy(block->items + offset, items, count * sizeof(T));
      block->size += count;
      block->weight += added;
      add(counts_, place, count);
      if constexpr (kWeighed) add(weights_, place, added);
    } else {
      split(place, offset, items, count);
    }
    size_ += count;
    weight_ += added;
  }

  void erase(uint64_t index, uint64_t count) noexcept {
    if (count == 0) return;
    auto [place, offset] = locate(index);
    const size_t first = place;
    size_ -= count;
    bool reshaped = false;
    while (count > 0) {
      Block* const block = blocks_[place];
      const uint64_t taken = std::min(count, block->size - offset);
      const uint64_t removed = weigh(block->items + offset, taken);
      std::memmove(block->items + offset, block->items + offset + taken, (block->size - offset - taken) * sizeof(T));
      block->size -= taken;
      block->weight -= removed;
      weight_ -= removed;
      count -= taken;
      if (block->size == 0) {
        spare_.push_back(block);
        blocks_.erase(blocks_.begin() + static_cast<ptrdiff_t>(place));
        reshaped = true;
      } else {
        if (!reshaped) {
          add(counts_, place, -static_cast<int64_t>(taken));
          if constexpr (kWeighed) add(weights_, place, -static_cast<int64_t>(removed));
        }
        ++place;
      }
      offset = 0;
    }
    reshaped |= mergeAfter(first);
    if (first > 0) reshaped |= mergeAfter(first - 1);
    if (reshaped) rebuild();
  }

  T at(uint64_t index) const noexcept {
    const auto [place, offset] = locate(index);
    return blocks_[place]->items[offset];
  }

  /// Calls `sink(items, count)` for each run of the `count` elements from `index`.
  template <class Sink>
  void read(uint64_t index, uint64_t count, Sink&& sink) const {
    if (count == 0) return;
    auto [place, offset] = locate(index);
    while (count > 0) {
      const Block* const block = blocks_[place++];
      const uint64_t taken = std::min(count, block->size - offset);
      sink(block->items + offset, taken);
      count -= taken;
      offset = 0;
    }
  }

  void copy(uint64_t index, uint64_t count, T* target) const {
    read(index, count, [&](const T* items, uint64_t taken) {
      std::memcpy(target, items, taken * sizeof(T));
      target += taken;
    });
  }

  /// The sum of the elements before `index`.
  uint64_t weightBefore(uint64_t index) const noexcept
    requires kWeighed
  {
    if (index >= size_) return weight_;
    const auto [place, offset] = locate(index);
    return prefix(weights_, place) + weigh(blocks_[place]->items, offset);
  }

  /// The index of the element within which the running weight reaches `weight`, and the weight before it; size() and
  /// weight() when `weight` is the whole weight or more. Elements that weigh nothing are passed over.
  std::pair<uint64_t, uint64_t> indexAtWeight(uint64_t weight) const noexcept
    requires kWeighed
  {
    if (weight >= weight_) return {size_, weight_};
    uint64_t rest = weight;
    const size_t place = descend(weights_, rest);
    const Block* const block = blocks_[place];
    uint64_t index = prefix(counts_, place);
    for (uint64_t i = 0;; ++i, ++index) {
      const uint64_t item = Weight()(block->items[i]);
      if (rest < item) return {index, weight - rest};
      rest -= item;
    }
  }

  /// The index of the first element from `index` on that weighs something; size() when there is none. The blocks
  /// between the two are passed over by their weights.
  uint64_t nextWeighed(uint64_t index) const noexcept
    requires kWeighed
  {
    if (index >= size_) return size_;
    auto [place, offset] = locate(index);
    uint64_t first = index - offset;  // of the block
    for (;;) {
      const Block* const block = blocks_[place];
      for (uint64_t i = offset; i < block->size; ++i) {
        if (Weight()(block->items[i]) != 0) return first + i;
      }
      uint64_t before = prefix(weights_, place + 1);
      if (before >= weight_) return size_;
      place = descend(weights_, before);  // the next block that weighs something
      first = prefix(counts_, place);
      offset = 0;
    }
  }

 private:
  struct Block {
    uint64_t size;
    uint64_t weight;  ///< of its elements
    T items[kCapacity];
  };
  using Tree = halvo::Vector<uint64_t>;

  static uint64_t weigh(const T* items, uint64_t count) noexcept {
    if constexpr (kWeighed) {
      uint64_t sum = 0;
      for (uint64_t i = 0; i < count; ++i) sum += Weight()(items[i]);
      return sum;
    } else {
      return 0;
    }
  }

  Block* takeSpare() noexcept {
    Block* const block = spare_.back();
    spare_.pop_back();
    block->size = 0;
    block->weight = 0;
    return block;
  }

  /// The block and offset of `index`; the end of the last block for size().
  std::pair<size_t, uint64_t> locate(uint64_t index) const noexcept {
    if (index >= size_) return {blocks_.size() - 1, blocks_.back()->size};
    uint64_t rest = index;
    const size_t place = descend(counts_, rest);
    return {place, rest};
  }

  /// The block within which `rest` falls, counting from 0; `rest` becomes the remainder inside it.
  size_t descend(const Tree& tree, uint64_t& rest) const noexcept {
    const size_t blocks = blocks_.size();
    size_t place = 0;
    for (size_t step = std::bit_floor(blocks); step > 0; step >>= 1) {
      if (place + step <= blocks && tree[place + step] <= rest) {
        place += step;
        rest -= tree[place];
      }
    }
    return place;
  }

  static uint64_t prefix(const Tree& tree, size_t blocks) noexcept {
    uint64_t sum = 0;
    for (size_t i = blocks; i > 0; i -= i & (~i + 1)) sum += tree[i];
    return sum;
  }

  void add(Tree& tree, size_t place, int64_t delta) noexcept {
    for (size_t i = place + 1; i < tree.size(); i += i & (~i + 1)) tree[i] += static_cast<uint64_t>(delta);
  }

  void rebuild() noexcept {
    rebuild(counts_, [](const Block* block) { return block->size; });
    if constexpr (kWeighed) rebuild(weights_, [](const Block* block) { return block->weight; });
  }

  void rebuild(Tree& tree, auto measure) noexcept {
    tree.assign(blocks_.size() + 1, 0);  // within the reserved capacity
    for (size_t i = 1; i < tree.size(); ++i) {
      tree[i] += measure(blocks_[i - 1]);
      const size_t parent = i + (i & (~i + 1));
      if (parent < tree.size()) tree[parent] += tree[i];
    }
  }

  /// Folds the block after `place` into it when both fit in one.
  bool mergeAfter(size_t place) noexcept {
    if (place + 1 >= blocks_.size()) return false;
    Block* const block = blocks_[place];
    Block* const next = blocks_[place + 1];
    if (block->size + next->size > kFill) return false;
    std::memcpy(block->items + block->size, next->items, next->size * sizeof(T));
    block->size += next->size;
    block->weight += next->weight;
    spare_.push_back(next);
    blocks_.erase(blocks_.begin() + static_cast<ptrdiff_t>(place) + 1);
    return true;
  }

  /// Replaces the block at `place` by as many new ones as its content and the new items need, filled evenly.
  void split(size_t place, uint64_t offset, const T* items, uint64_t count) noexcept {
    Block* const old = blocks_[place];
    const uint64_t total = old->size + count;
    const uint64_t parts = (total + kFill - 1) / kFill;
    const struct {
      const T* items;
      uint64_t count;
    } sources[] = {{old->items, offset}, {items, count}, {old->items + offset, old->size - offset}};
    Block* target = nullptr;
    uint64_t made = 0;
    uint64_t quota = 0;
    for (const auto& source : sources) {
      for (uint64_t done = 0; done < source.count;) {
        if (!target || target->size == quota) {
          target = takeSpare();
          quota = total / parts + (made < total % parts ? 1 : 0);
          blocks_.insert(blocks_.begin() + static_cast<ptrdiff_t>(place + made), target);
          ++made;
        }
        const uint64_t taken = std::min(source.count - done, quota - target->size);
        std::memcpy(target->items + target->size, source.items + done, taken * sizeof(T));
        target->size += taken;
        target->weight += weigh(source.items + done, taken);
        done += taken;
      }
    }
    blocks_.erase(blocks_.begin() + static_cast<ptrdiff_t>(place + made));
    spare_.push_back(old);
    rebuild();
  }

  halvo::Vector<Block*> blocks_;
  halvo::Vector<Block*> spare_;
  Tree counts_{0};
  Tree weights_{0};
  uint64_t size_ = 0;
  uint64_t weight_ = 0;
};

}  // namespace vorn::editor
