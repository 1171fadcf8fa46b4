#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

#include <boost/container/small_vector.hpp>
#include <boost/unordered/unordered_flat_set.hpp>

#include <halvo/unordered_set.h>
#include <halvo/vector.h>
#include <vorn/base/com/guid.h>
#include <vorn/base/com/refcount.h>
#include <vorn/text/compare.h>
#include <vorn/values/value.h>

namespace vorn::profile {

/// What a save does with a folder or a value.
enum class State : uint32_t {
  Clean = 0,      ///< as read from a source or as last written
  Transient = 1,  ///< made in memory and not written: a default, a folder made to hold something
  Modified = 2,   ///< written at the next save
  Dead = 3,       ///< a folder that has left the tree
};

using NameSet = halvo::UnorderedSet<WString, HashNocase, CompareNocase>;

/// Names removed from a folder. Few folders ever remove one, so the set is made with the first name.
class RemovedNames {
 public:
  bool empty() const noexcept { return !held_ || held_->names.empty(); }
  bool contains(std::u16string_view name) const { return held_ && held_->names.find(name) != held_->names.end(); }

  void insert(const WString& name) {
    if (!held_) held_ = std::make_unique<Held>();
    held_->names.insert(name);
  }

  /// Removes the name; false when it wasn't there.
  bool take(std::u16string_view name) {
    if (empty()) return false;
    const auto found = held_->names.find(name);
    if (found == held_->names.end()) return false;
    held_->names.erase(found);
    return true;
  }

  auto begin() const noexcept { return held_ ? held_->names.begin() : NameSet::const_iterator(); }
  auto end() const noexcept { return held_ ? held_->names.end() : NameSet::const_iterator(); }

 private:
  struct Held : halvo::Allocated {
    NameSet names;
  };

  std::unique_ptr<Held> held_;
};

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

struct FolderNode;

struct ValueEntry : Refcountable<ValueEntry> {
  ValueEntry(WString name, const GUID& sourceId, State state, FolderNode* owner)
      : name(std::move(name)), sourceId(sourceId), state(state), owner(owner) {}

  const WString name;
  Value value;
  GUID sourceId;
  State state;
  bool merge = false;
  /// Null once the entry has left its folder.
  FolderNode* owner;
};

struct FolderNode : Refcountable<FolderNode> {
  FolderNode(WString name, State state, FolderNode* parent) : name(std::move(name)), parent(parent), state(state) {}
  FolderNode(const FolderNode&) = delete;
  FolderNode& operator=(const FolderNode&) = delete;
  ~FolderNode() { retire(); }

  bool alive() const noexcept { return state != State::Dead; }
  bool empty() const noexcept { return values.empty() && folders.empty(); }

  bool hasSourceId(const GUID& id) const noexcept;
  void addSourceId(const GUID& id);

  /// This folder and every ancestor become Modified, and the tree is edited.
  void markModifiedUp() noexcept;
  /// The tree that holds this folder has been changed by a folder operation.
  void noteEdit() noexcept;

  /// Empties the subtree, without recursion, cutting every link into it: its nodes become Dead and its entries lose
  /// their owner.
  void retire() noexcept;

  void removeValue(ValueEntry* entry);
  void removeFolder(FolderNode* folder);

  const WString name;
  /// Nearly always one.
  boost::container::small_vector<GUID, 1, halvo::Allocator<GUID>> sourceIds;
  NamedList<ValueEntry> values;
  NamedList<FolderNode> folders;
  /// Names removed here, which a merge doesn't bring back.
  RemovedNames deletedValues;
  RemovedNames deletedFolders;
  /// Null for the root, and once the folder has left the tree.
  FolderNode* parent;
  State state;
  bool merge = false;
  /// Of the root: a folder operation has changed the tree since it was made or last saved, so that a save has
  /// something to write.
  bool edited = false;
};

using FolderPtr = SharedPtr<FolderNode>;
using EntryPtr = SharedPtr<ValueEntry>;

/// Splits off the first name of a path. `rest` empties once the last name is taken; a trailing '/' is ignored.
struct PathNames {
  std::u16string_view rest;

  std::u16string_view next() noexcept {
    const size_t slash = rest.find(u'/');
    const std::u16string_view name = rest.substr(0, slash);
    rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash + 1);
    return name;
  }
};

/// The folder that holds the last name of `path`, which goes to `last`; null when a folder on the way is missing.
FolderNode* find_parent(FolderNode* folder, std::u16string_view path, std::u16string_view& last);

/// The same, making what is missing for a value of `sourceId` to be stored (the creating walk).
FolderNode* make_parent(FolderNode* folder, std::u16string_view path, const GUID& sourceId, std::u16string_view& last);

/// Stores a copy of `source` in `target` that shares nothing that either side could change. Returns false, leaving
/// `target` alone, for a value that can't be copied.
bool copy_profile_value(const GenericValue& source, GenericValue& target);

}  // namespace vorn::profile
