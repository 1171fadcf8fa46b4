#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include <boost/container/small_vector.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include <halvo/vector.h>
#include <vorn/base/com/refcount.h>
#include <vorn/text/compare.h>

namespace vorn::profile {

/// Items in the order in which they came, found by name in any letter case. A name that several items share finds the
/// last of them to come, and none once that one has gone, until another comes.
///
/// A short list is searched from its end, and keeps aside the items that a later one of their name has hidden; a long
/// one keeps a map from each name to the item that it finds.
template <class T>
class NamedList {
 public:
  /// The items in their order; the first lives inside the list, since most folders hold one value or none.
  using Items = boost::container::small_vector<SharedPtr<T>, 1, halvo::Allocator<SharedPtr<T>>>;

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
  T* at(uint32_t index) const noexcept { return index < list_.size() ? list_[index].get() : nullptr; }
  uint32_t size() const noexcept { return static_cast<uint32_t>(list_.size()); }
  bool empty() const noexcept { return list_.empty(); }
  auto begin() const noexcept { return list_.begin(); }
  auto end() const noexcept { return list_.end(); }

  void append(SharedPtr<T> item) {
    // Room first, so that a failure changes nothing; by doubling, so that appends stay linear.
    if (list_.size() == list_.capacity()) list_.reserve(std::max<size_t>(kFirstCapacity, list_.size() * 2));
    if (!indexed() && list_.size() == kLongestSearch) index();
    const std::u16string_view name(item->name);
    if (indexed()) {
      const auto [place, added] = lookup_->map.insert(Slot{item.get(), HashNocase{}(name)});
      if (!added) place->item = item.get();
    } else if (T* previous = find(name)) {
      madeLookup().hidden.push_back(previous);
    }
    list_.push_back(std::move(item));
  }

  /// Gives the removed item to `retire` once it is out.
  void remove(T* item, auto retire) {
    const auto place = std::ranges::find_if(list_, [item](const SharedPtr<T>& each) { return each.get() == item; });
    if (place == list_.end()) return;
    forget(item);
    const SharedPtr<T> kept = std::move(*place);
    list_.erase(place);
    retire(item);
  }

  /// Removes, in one pass, every item for which `leaves` is true, and gives each to `retire` once it is out.
  void removeIf(auto leaves, auto retire) {
    auto kept = list_.begin();
    halvo::Vector<SharedPtr<T>> removed;
    for (auto& item : list_) {
      if (leaves(*item)) {
        forget(item.get());
        removed.push_back(std::move(item));
      } else {
        *kept++ = std::move(item);
      }
    }
    list_.erase(kept, list_.end());
    for (const auto& item : removed) retire(item.get());
  }

  /// Whether the list holds an item that its name doesn't find, as when a name stands for several.
  bool hasRepeats() const noexcept {
    if (!lookup_) return false;
    return lookup_->indexed ? lookup_->map.size() != list_.size() : !lookup_->hidden.empty();
  }

  /// Takes the items of `other` into this empty list, in their order.
  void takeOver(NamedList& other) noexcept {
    lookup_ = std::move(other.lookup_);
    list_ = std::exchange(other.list_, {});
  }

  /// Takes every item out, in list order.
  Items takeAll() noexcept {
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
  /// their name has hidden; for a long one, the map from each name to the item that it finds.
  struct Lookup : halvo::Allocated {
    halvo::Vector<T*> hidden;
    Map map;
    bool indexed = false;
  };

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

  Items list_;
  /// Null until a name is repeated or the list grows long.
  std::unique_ptr<Lookup> lookup_;
};

}  // namespace vorn::profile
