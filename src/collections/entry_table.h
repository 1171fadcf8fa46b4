#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include <boost/container/small_vector.hpp>

#include <halvo/vector.h>

namespace vorn {

/// A sequence of entries that can also be searched by their member `uint32_t hash`.
///
/// The entries lie in one vector, the first `kInline` of them inside the table itself. A few are simply scanned; more
/// get an index of their positions, with linear probing and at most half full. If memory runs out, the table stays as
/// it was.
template <class Entry, size_t kInline = 0>
class EntryTable {
 public:
  size_t size() const noexcept { return entries_.size(); }
  Entry& operator[](size_t position) noexcept { return entries_[position]; }
  const Entry& operator[](size_t position) const noexcept { return entries_[position]; }
  auto begin() noexcept { return entries_.begin(); }
  auto end() noexcept { return entries_.end(); }

  size_t positionOf(const Entry& entry) const noexcept { return static_cast<size_t>(&entry - entries_.data()); }

  /// The entry with that hash which `matches`, or null. It is valid until an entry is added or removed.
  Entry* find(uint32_t hash, auto matches) {
    if (slots_.empty()) {
      for (Entry& entry : entries_) {
        if (entry.hash == hash && matches(entry)) return &entry;
      }
      return nullptr;
    }
    for (size_t at = homeOf(hash); !slots_[at].isFree(); at = after(at)) {
      if (slots_[at].hash == hash && matches(entries_[slots_[at].position])) return &entries_[slots_[at].position];
    }
    return nullptr;
  }

  void append(Entry&& entry) {
    if (size() >= kMostScanned && 2 * size() >= slots_.size()) {
      slots_ = halvo::Vector<Slot>(std::bit_ceil(2 * size() + 1));
      indexAll();
    }
    if (entries_.empty()) entries_.reserve(kFirstCapacity);
    entries_.push_back(std::move(entry));
    if (!slots_.empty()) index(size() - 1);
  }

  /// Removes an entry in linear time, and keeps the order of the rest.
  Entry takeInOrder(Entry& entry) noexcept {
    const auto place = begin() + static_cast<ptrdiff_t>(positionOf(entry));
    Entry taken = std::move(*place);
    entries_.erase(place);
    if (!slots_.empty()) {
      std::ranges::fill(slots_, Slot());
      indexAll();
    }
    return taken;
  }

  /// Removes an entry in constant time: the last one takes its place.
  Entry take(Entry& entry) noexcept {
    Entry& last = entries_.back();
    const bool isLast = &entry == &last;
    if (!slots_.empty()) {
      vacate(slotOf(entry));
      if (!isLast) slots_[slotOf(last)].position = static_cast<uint32_t>(positionOf(entry));
    }
    Entry taken = isLast ? std::move(last) : std::exchange(entry, std::move(last));
    entries_.pop_back();
    return taken;
  }

  /// The table is already empty when its entries are destroyed.
  void clear() noexcept { const EntryTable old = std::exchange(*this, {}); }

 private:
  static constexpr size_t kFirstCapacity = 4;
  static constexpr size_t kMostScanned = 8;

  struct Slot {
    bool isFree() const noexcept { return position == UINT32_MAX; }

    uint32_t hash = 0;
    uint32_t position = UINT32_MAX;
  };

  /// Hash codes such as small numbers and addresses are far from random, so their bits are mixed first.
  size_t homeOf(uint32_t hash) const noexcept {
    constexpr uint64_t kGoldenRatio = 0x9E3779B97F4A7C15;
    const uint64_t mixed = hash * kGoldenRatio;
    return wrapped(((mixed ^ (mixed >> 32)) * kGoldenRatio) >> 32);
  }

  size_t wrapped(size_t at) const noexcept { return at & (slots_.size() - 1); }
  size_t after(size_t at) const noexcept { return wrapped(at + 1); }

  size_t slotOf(const Entry& entry) const noexcept {
    size_t at = homeOf(entry.hash);
    while (slots_[at].position != positionOf(entry)) at = after(at);
    return at;
  }

  void index(size_t position) noexcept {
    const uint32_t hash = entries_[position].hash;
    size_t at = homeOf(hash);
    while (!slots_[at].isFree()) at = after(at);
    slots_[at] = {hash, static_cast<uint32_t>(position)};
  }

  void indexAll() noexcept {
    for (size_t position = 0; position < size(); ++position) index(position);
  }

  /// A search stops at a free slot, so the slots that were probed past the gap move back into it.
  void vacate(size_t gap) noexcept {
    for (size_t at = after(gap); !slots_[at].isFree(); at = after(at)) {
      if (wrapped(at - homeOf(slots_[at].hash)) >= wrapped(at - gap)) slots_[std::exchange(gap, at)] = slots_[at];
    }
    slots_[gap] = Slot();
  }

  using Entries = std::conditional_t<kInline == 0, halvo::Vector<Entry>,
                                     boost::container::small_vector<Entry, kInline, halvo::Allocator<Entry>>>;

  Entries entries_;
  halvo::Vector<Slot> slots_;  ///< None, or a power of two.
};

}  // namespace vorn
