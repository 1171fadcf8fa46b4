#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string_view>
#include <utility>

#include <boost/container/small_vector.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include <halvo/vector.h>
#include <vorn/base/com/refcount.h>
#include <vorn/text/compare.h>

namespace vorn::profile {

/// Items in the order in which they came, found by name in any letter case and by place. A name that several items
/// share finds the last of them to come, and none once that one has gone, until another comes.
///
/// `T` has a `name`, and a `uint32_t place` that the list keeps while it holds the item, so that an item leaves
/// without a search.
///
/// A short list is searched from its end, and keeps aside the items that a later one of their name has hidden; a long
/// one keeps a map from each name to the item that it finds. An item leaves a short list at once; in a long one it
/// leaves a hole, which a count of the items before each stretch of places passes over, and the holes go once they
/// outnumber the items. So a removal costs a logarithm of the list's length, and a look-up by place as well while
/// there are holes.
template <class T>
class NamedList {
 public:
  /// The items in their order; the first lives inside the list, since most folders hold one value or none.
  using Items = boost::container::small_vector<SharedPtr<T>, 1, halvo::Allocator<SharedPtr<T>>>;

  /// Goes through the items in their order, passing over holes.
  class Iterator {
   public:
    using value_type = SharedPtr<T>;
    using difference_type = std::ptrdiff_t;
    using reference = const SharedPtr<T>&;
    using pointer = const SharedPtr<T>*;
    using iterator_category = std::forward_iterator_tag;

    Iterator() = default;
    Iterator(typename Items::const_iterator at, typename Items::const_iterator end) : at_(at), end_(end) { skip(); }

    reference operator*() const noexcept { return *at_; }
    pointer operator->() const noexcept { return &*at_; }
    Iterator& operator++() noexcept {
      ++at_;
      skip();
      return *this;
    }
    Iterator operator++(int) noexcept {
      Iterator was = *this;
      ++*this;
      return was;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) noexcept { return a.at_ == b.at_; }

   private:
    void skip() noexcept {
      while (at_ != end_ && !*at_) ++at_;
    }

    typename Items::const_iterator at_{};
    typename Items::const_iterator end_{};
  };

  T* find(std::u16string_view name) const {
    if (indexed()) {
      const auto found = lookup_->map.find(Key{name, HashNocase{}(name)});
      return found == lookup_->map.end() ? nullptr : found->item;
    }
    for (auto item = list_.rbegin(); item != list_.rend(); ++item) {
      if (equal_nocase((*item)->name, name)) return isHidden(item->get()) ? nullptr : item->get();
    }
    return nullptr;
  }

  /// Null past the end.
  T* at(uint32_t index) const noexcept {
    if (index >= size()) return nullptr;
    return list_[holes() == 0 ? index : lookup_->placeOf(index)].get();
  }
  uint32_t size() const noexcept { return static_cast<uint32_t>(list_.size()) - holes(); }
  bool empty() const noexcept { return size() == 0; }
  Iterator begin() const noexcept { return {list_.begin(), list_.end()}; }
  Iterator end() const noexcept { return {list_.end(), list_.end()}; }

  void append(SharedPtr<T> item) {
    // Room first, so that a failure changes nothing; by doubling, so that appends stay linear.
    if (list_.size() == list_.capacity()) list_.reserve(std::max<size_t>(kFirstCapacity, list_.size() * 2));
    if (holes() != 0) lookup_->counts.reserve(list_.capacity());
    if (!indexed() && list_.size() == kLongestSearch) index();
    const std::u16string_view name(item->name);
    if (indexed()) {
      const auto [place, added] = lookup_->map.insert(Slot{item.get(), HashNocase{}(name)});
      if (!added) place->item = item.get();
    } else if (T* previous = find(name)) {
      madeLookup().hidden.push_back(previous);
    }
    item->place = static_cast<uint32_t>(list_.size());
    list_.push_back(std::move(item));
    if (holes() != 0) lookup_->addCount();
  }

  /// Gives the removed item to `retire` once it is out. An item that the list doesn't hold changes nothing.
  void remove(T* item, auto retire) {
    const uint32_t place = item->place;
    if (place >= list_.size() || list_[place].get() != item) return;
    if (indexed() && lookup_->counts.empty()) lookup_->countAll(list_.size());
    forget(item);
    const SharedPtr<T> kept = std::move(list_[place]);
    if (indexed()) {
      lookup_->leave(place);
      if (holes() > size()) closeHoles();
    } else {
      list_.erase(list_.begin() + place);
      renumber(place);
    }
    retire(item);
  }

  /// Removes, in one pass, every item for which `leaves` is true, and gives each to `retire` once it is out.
  void removeIf(auto leaves, auto retire) {
    halvo::Vector<SharedPtr<T>> removed;
    for (auto& item : list_) {
      if (item && leaves(*item)) {
        // Room for all at the first, so that no item leaves before the pass can end.
        if (removed.empty()) removed.reserve(list_.size());
        forget(item.get());
        removed.push_back(std::move(item));
      }
    }
    closeHoles();
    for (const auto& item : removed) retire(item.get());
  }

  /// Whether the list holds an item that its name doesn't find, as when a name stands for several.
  bool hasRepeats() const noexcept {
    if (!lookup_) return false;
    return lookup_->indexed ? lookup_->map.size() != size() : !lookup_->hidden.empty();
  }

  /// Takes the items of `other` into this empty list, in their order.
  void takeOver(NamedList& other) noexcept {
    lookup_ = std::move(other.lookup_);
    list_ = std::exchange(other.list_, {});
  }

  /// Takes every item out, in list order.
  Items takeAll() noexcept {
    if (holes() != 0) closeHoles();
    lookup_.reset();
    return std::exchange(list_, {});
  }

 private:
  static constexpr size_t kFirstCapacity = 4;
  static constexpr size_t kLongestSearch = 8;

  /// An item of the map with the hash of its name, so that a map that grows never reads the names again. A later item
  /// of the same name takes the place of the one there.
  struct Slot {
    mutable T* item;
    size_t hash;
  };
  /// A name looked up, with its hash.
  struct Key {
    std::u16string_view name;
    size_t hash;
  };
  struct SlotTraits {
    using is_transparent = void;

    static std::u16string_view nameOf(const Slot& slot) noexcept { return slot.item->name; }
    static std::u16string_view nameOf(const Key& key) noexcept { return key.name; }

    size_t operator()(const auto& either) const noexcept { return either.hash; }
    bool operator()(const auto& a, const auto& b) const noexcept {
      return a.hash == b.hash && equal_nocase(nameOf(a), nameOf(b));
    }
  };

  using Map = boost::unordered_flat_set<Slot, SlotTraits, SlotTraits, halvo::Allocator<Slot>>;

  /// What a search from the end can't tell, made when first needed: for a short list, the items that a later one of
  /// their name has hidden; for a long one, the map from each name to the item that it finds, and the holes that
  /// items have left.
  struct Lookup : halvo::Allocated {
    halvo::Vector<T*> hidden;
    Map map;
    bool indexed = false;
    uint32_t holes = 0;
    /// While there are holes: a tree of counts over the places, in which element i (from 1) counts the items at the
    /// places from i - lowest_bit(i) to i - 1.
    halvo::Vector<uint32_t> counts;

    /// The stretch of places that a node counts has this length.
    static size_t stretch(size_t node) noexcept { return node & (~node + 1); }

    void countAll(size_t places) {
      counts.assign(places, 1);
      for (size_t node = 1; node <= places; ++node) {
        const size_t parent = node + stretch(node);
        if (parent <= places) counts[parent - 1] += counts[node - 1];
      }
    }

    /// Counts an item at a new last place, once the room is there.
    void addCount() noexcept {
      const size_t node = counts.size() + 1;
      uint32_t count = 1;
      // The stretch that the node counts is made of the stretches of the nodes below it.
      for (size_t below = node - 1, first = node - stretch(node); below > first; below -= stretch(below)) {
        count += counts[below - 1];
      }
      counts.push_back(count);
    }

    void leave(uint32_t place) noexcept {
      ++holes;
      for (size_t node = place + 1; node <= counts.size(); node += stretch(node)) --counts[node - 1];
    }

    /// The place of the item at `index`, which is below the number of items.
    uint32_t placeOf(uint32_t index) const noexcept {
      size_t node = 0;
      uint32_t rest = index;
      for (size_t step = std::bit_floor(counts.size()); step != 0; step /= 2) {
        if (node + step <= counts.size() && counts[node + step - 1] <= rest) {
          node += step;
          rest -= counts[node - 1];
        }
      }
      return static_cast<uint32_t>(node);
    }
  };

  uint32_t holes() const noexcept { return lookup_ ? lookup_->holes : 0; }
  bool indexed() const noexcept { return lookup_ && lookup_->indexed; }

  bool isHidden(const T* item) const noexcept {
    return lookup_ && std::ranges::find(lookup_->hidden, item) != lookup_->hidden.end();
  }

  Lookup& madeLookup() {
    if (!lookup_) lookup_ = std::make_unique<Lookup>();
    return *lookup_;
  }

  /// The map of a list that has grown long.
  void index() {
    Map map;
    map.reserve(list_.size() * 2);
    for (const SharedPtr<T>& item : list_) {
      if (!isHidden(item.get())) map.insert(Slot{item.get(), HashNocase{}(std::u16string_view(item->name))});
    }
    Lookup& lookup = madeLookup();
    lookup.map = std::move(map);
    lookup.hidden = {};
    lookup.indexed = true;
  }

  /// Takes an item that leaves the list out of what finds it.
  void forget(T* item) {
    if (!lookup_) return;
    if (!lookup_->indexed) {
      std::erase(lookup_->hidden, item);
      return;
    }
    const std::u16string_view name(item->name);
    const auto found = lookup_->map.find(Key{name, HashNocase{}(name)});
    if (found != lookup_->map.end() && found->item == item) lookup_->map.erase(found);
  }

  /// Moves the items up over the holes.
  void closeHoles() noexcept {
    list_.erase(std::remove(list_.begin(), list_.end(), nullptr), list_.end());
    renumber(0);
    if (!lookup_) return;
    lookup_->holes = 0;
    lookup_->counts = {};
  }

  void renumber(size_t from) noexcept {
    for (size_t place = from; place < list_.size(); ++place) list_[place]->place = static_cast<uint32_t>(place);
  }

  Items list_;
  /// Null until a name is repeated or the list grows long.
  std::unique_ptr<Lookup> lookup_;
};

}  // namespace vorn::profile
