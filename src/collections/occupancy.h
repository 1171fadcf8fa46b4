#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include <halvo/vector.h>

namespace vorn {

/// Which places of a sequence hold an entry: the number of entries before a place, and the place of the nth entry, in
/// logarithmic time. A tree of partial counts: node i (from 1) counts the places (i - lowest bit of i, i].
class Occupancy {
 public:
  size_t places() const noexcept { return held_.size(); }
  bool holds(size_t place) const noexcept { return held_[place] != 0; }

  /// Every one of `places` holds an entry. Raises std::bad_alloc and stays as it was when memory runs out.
  void fill(size_t places) {
    halvo::Vector<uint32_t> counts(places);
    for (size_t node = 1; node <= places; ++node) counts[node - 1] = static_cast<uint32_t>(node & (~node + 1));
    halvo::Vector<uint8_t> held(places, 1);
    counts_ = std::move(counts);
    held_ = std::move(held);
  }

  /// Makes room for one more place; raises std::bad_alloc when memory runs out.
  void reserveOne() {
    if (counts_.size() == counts_.capacity()) counts_.reserve(2 * counts_.size() + 1);
    if (held_.size() == held_.capacity()) held_.reserve(2 * held_.size() + 1);
  }

  /// Adds a place that holds an entry, in the room that reserveOne() made.
  void push() noexcept {
    const size_t node = counts_.size() + 1;
    const size_t lowest = node & (~node + 1);
    counts_.push_back(static_cast<uint32_t>(1 + before(node - 1) - before(node - lowest)));
    held_.push_back(1);
  }

  void pop() noexcept {
    counts_.pop_back();
    held_.pop_back();
  }

  void vacate(size_t place) noexcept {
    held_[place] = 0;
    for (size_t node = place + 1; node <= counts_.size(); node += node & (~node + 1)) --counts_[node - 1];
  }

  /// The entries before `place`.
  size_t before(size_t place) const noexcept {
    size_t count = 0;
    for (size_t node = place; node > 0; node -= node & (~node + 1)) count += counts_[node - 1];
    return count;
  }

  /// The place of the entry with `rank` entries before it.
  size_t placeOf(size_t rank) const noexcept {
    size_t place = 0;
    for (size_t step = std::bit_floor(counts_.size()); step > 0; step >>= 1) {
      if (place + step <= counts_.size() && counts_[place + step - 1] <= rank) {
        place += step;
        rank -= counts_[place - 1];
      }
    }
    return place;
  }

  void clear() noexcept {
    counts_ = {};
    held_ = {};
  }

 private:
  halvo::Vector<uint32_t> counts_;
  halvo::Vector<uint8_t> held_;
};

}  // namespace vorn
