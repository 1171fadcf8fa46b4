#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include <boost/container/small_vector.hpp>

#include <halvo/vector.h>

#include "collections/occupancy.h"

namespace vorn {

/// A sequence of entries that can also be searched by their member `uint32_t hash`.
///
/// The entries lie in one vector, the first `kInline` of them inside the table itself. A few are simply scanned; more
/// get an index of their places, with linear probing and at most half full. Removing an entry in order leaves a gap
/// in the vector, which an Occupancy counts past, until the gaps are as many as the entries or the table is iterated;
/// so removing every entry, from either end, costs time in proportion to the entries. If memory runs out, the table
/// stays as it was.
template <class Entry, size_t kInline = 0>
class EntryTable {
 public:
  size_t size() const noexcept { return entries_.size() - gaps_; }
  Entry& operator[](size_t position) noexcept { return entries_[placeOf(position)]; }
  const Entry& operator[](size_t position) const noexcept { return entries_[placeOf(position)]; }
  /// Iteration first closes the gaps, which costs no more than the iteration.
  auto begin() noexcept {
    closeGaps();
    return entries_.begin();
  }
  auto end() noexcept {
    closeGaps();
    return entries_.end();
  }

  size_t positionOf(const Entry& entry) const noexcept {
    return gaps_ == 0 ? placeOf(entry) : occupancy_.before(placeOf(entry));
  }

  /// The entry with that hash which `matches`, or null. It is valid until an entry is added or removed.
  Entry* find(uint32_t hash, auto matches) {
    if (slots_.empty()) {
      for (Entry& entry : entries_) {
        if (entry.hash == hash && matches(entry)) return &entry;
      }
      return nullptr;
    }
    for (size_t at = homeOf(hash); !slots_[at].isFree(); at = after(at)) {
      if (slots_[at].hash == hash && matches(entries_[slots_[at].place])) return &entries_[slots_[at].place];
    }
    return nullptr;
  }

  void append(Entry&& entry) {
    if (size() >= kMostScanned && 2 * size() >= slots_.size()) {
      slots_ = halvo::Vector<Slot>(std::bit_ceil(2 * size() + 1));
      indexAll();
    }
    if (entries_.empty()) entries_.reserve(kFirstCapacity);
    const bool counted = occupancy_.places() != 0;
    if (counted) occupancy_.reserveOne();
    entries_.push_back(std::move(entry));
    if (counted) occupancy_.push();
    if (!slots_.empty()) index(entries_.size() - 1);
  }

  /// Removes an entry and keeps the order of the rest.
  Entry takeInOrder(Entry& entry) noexcept {
    const size_t place = placeOf(entry);
    if (slots_.empty()) {
      Entry taken = std::move(entry);
      entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(place));
      return taken;
    }
    vacate(slotOf(entry));
    Entry taken = std::move(entry);
    if (place + 1 == entries_.size()) {
      dropLast();
    } else if (leaveGap(place)) {
      if (2 * gaps_ > entries_.size()) closeGaps();
    } else {
      // Without the memory to count gaps, the later entries move down at once.
      entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(place));
      reindex();
    }
    return taken;
  }

  /// Removes an entry in constant time: the last one takes its place.
  Entry take(Entry& taken) noexcept {
    const size_t position = positionOf(taken);
    closeGaps();
    Entry& entry = entries_[position];
    Entry& last = entries_.back();
    const bool isLast = &entry == &last;
    if (!slots_.empty()) {
      vacate(slotOf(entry));
      if (!isLast) slots_[slotOf(last)].place = static_cast<uint32_t>(placeOf(entry));
    }
    Entry result = isLast ? std::move(last) : std::exchange(entry, std::move(last));
    dropPlace();
    return result;
  }

  /// The table is already empty when its entries are destroyed.
  void clear() noexcept { const EntryTable old = std::exchange(*this, {}); }

 private:
  static constexpr size_t kFirstCapacity = 4;
  static constexpr size_t kMostScanned = 8;

  struct Slot {
    bool isFree() const noexcept { return place == UINT32_MAX; }

    uint32_t hash = 0;
    uint32_t place = UINT32_MAX;  ///< In the vector, gaps included.
  };

  size_t placeOf(const Entry& entry) const noexcept { return static_cast<size_t>(&entry - entries_.data()); }
  size_t placeOf(size_t position) const noexcept { return gaps_ == 0 ? position : occupancy_.placeOf(position); }
  bool holds(size_t place) const noexcept { return gaps_ == 0 || occupancy_.holds(place); }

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
    while (slots_[at].place != placeOf(entry)) at = after(at);
    return at;
  }

  void index(size_t place) noexcept {
    const uint32_t hash = entries_[place].hash;
    size_t at = homeOf(hash);
    while (!slots_[at].isFree()) at = after(at);
    slots_[at] = {hash, static_cast<uint32_t>(place)};
  }

  void indexAll() noexcept {
    for (size_t place = 0; place < entries_.size(); ++place) {
      if (holds(place)) index(place);
    }
  }

  void reindex() noexcept {
    std::ranges::fill(slots_, Slot());
    indexAll();
  }

  /// A search stops at a free slot, so the slots that were probed past the gap move back into it.
  void vacate(size_t gap) noexcept {
    for (size_t at = after(gap); !slots_[at].isFree(); at = after(at)) {
      if (wrapped(at - homeOf(slots_[at].hash)) >= wrapped(at - gap)) slots_[std::exchange(gap, at)] = slots_[at];
    }
    slots_[gap] = Slot();
  }

  /// Drops the last place, and the gaps before it. The gaps go on being counted, since more may follow.
  void dropLast() noexcept {
    dropPlace();
    while (gaps_ > 0 && !occupancy_.holds(entries_.size() - 1)) {
      dropPlace();
      --gaps_;
    }
    if (entries_.empty()) occupancy_.clear();
  }

  void dropPlace() noexcept {
    entries_.pop_back();
    if (occupancy_.places() != 0) occupancy_.pop();
  }

  /// Leaves the place of a taken entry empty; false when there is no memory to count it.
  bool leaveGap(size_t place) noexcept {
    if (occupancy_.places() == 0) {
      try {
        occupancy_.fill(entries_.size());
      } catch (const std::bad_alloc&) {
        return false;
      }
    }
    occupancy_.vacate(place);
    ++gaps_;
    return true;
  }

  /// Moves the entries down over the gaps, in order.
  void closeGaps() noexcept {
    if (gaps_ == 0) return;
    size_t kept = 0;
    for (size_t place = 0; place < entries_.size(); ++place) {
      if (!occupancy_.holds(place)) continue;
      if (kept != place) entries_[kept] = std::move(entries_[place]);
      ++kept;
    }
    entries_.erase(entries_.begin() + static_cast<ptrdiff_t>(kept), entries_.end());
    occupancy_.clear();
    gaps_ = 0;
    reindex();
  }

  using Entries = std::conditional_t<kInline == 0, halvo::Vector<Entry>,
                                     boost::container::small_vector<Entry, kInline, halvo::Allocator<Entry>>>;

  Entries entries_;
  halvo::Vector<Slot> slots_;  ///< None, or a power of two.
  /// Counted once an entry has been taken from the middle, until the gaps are closed.
  Occupancy occupancy_;
  size_t gaps_ = 0;
};

}  // namespace vorn
