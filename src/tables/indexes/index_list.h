#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

#include <boost/unordered/unordered_map.hpp>

#include <halvo/deque.h>
#include <vorn/base/com/interface_ptr.h>

#include "tables/indexes/collection_index.h"

namespace vorn {

/// The indexes of a collection, in its order. A read or a copy lets one object stand at the places of alike indexes,
/// which cost nothing more until one is handed out: each place then takes an object of its own, sharing the entries.
/// A place leaves at the cost of the places on its shorter side, so that the first goes as cheaply as the last.
class IndexList {
 public:
  using Places = halvo::Deque<InterfacePtr<CollectionIndex>>;

  size_t size() const noexcept { return places_.size(); }
  bool empty() const noexcept { return places_.empty(); }
  /// The objects at the places, those of several places included, for work that all of them share.
  Places::const_iterator begin() const noexcept { return places_.begin(); }
  Places::const_iterator end() const noexcept { return places_.end(); }
  CollectionIndex& operator[](size_t at) const noexcept { return *places_[at]; }
  CollectionIndex& back() const noexcept { return *places_.back(); }

  /// Appends an object of its own place. Raises std::bad_alloc and then stays as it was.
  void append(const InterfacePtr<CollectionIndex>& index) { places_.push_back(index); }

  /// Appends another place for an object in the list. Raises std::bad_alloc and then stays as it was.
  void appendAgain(CollectionIndex& index) {
    places_.emplace_back(&index);
    try {
      ++morePlaces_[&index];
    } catch (...) {
      places_.pop_back();
      throw;
    }
  }

  /// Whether another place holds the object at `at`; such an object has not been handed out.
  bool sharesPlace(size_t at) const noexcept { return morePlaces_.contains(places_[at].get()); }

  /// The index at a place, as an object of that place alone, which may be handed out.
  CollectionIndex& handOut(size_t at) {
    InterfacePtr<CollectionIndex>& index = places_[at];
    const auto more = morePlaces_.find(index.get());
    if (more == morePlaces_.end()) return *index;
    InterfacePtr<CollectionIndex> own = index->twin();
    if (--more->second == 0) morePlaces_.erase(more);
    index = std::move(own);
    return *index;
  }

  /// The place of an object, or size() when none holds it.
  size_t find(const IVTIndex* index) const noexcept {
    return static_cast<size_t>(std::ranges::find_if(places_, [&](const auto& each) { return each.get() == index; }) -
                               places_.begin());
  }

  void erase(size_t at) noexcept {
    if (const auto more = morePlaces_.find(places_[at].get()); more != morePlaces_.end() && --more->second == 0) {
      morePlaces_.erase(more);
    }
    places_.erase(places_.begin() + static_cast<ptrdiff_t>(at));
  }

  void clear() noexcept {
    morePlaces_.clear();
    places_.clear();
  }

 private:
  Places places_;
  /// For an object at several places, the number of places beyond its first.
  boost::unordered_map<const CollectionIndex*, uint32_t, boost::hash<const CollectionIndex*>, std::equal_to<>,
                       halvo::Allocator<std::pair<const CollectionIndex* const, uint32_t>>>
      morePlaces_;
};

}  // namespace vorn
