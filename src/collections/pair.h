#pragma once

#include <utility>

#include <vorn/collections/key_and_value.h>

#include "collections/collection_object.h"

namespace vorn {

struct Pair {
  Element key = create_undefined_value();
  Element value = create_undefined_value();

  void write(IOutPersistenceStorage* storage) const;
  static Pair read(IInPersistenceStorage* storage);
};

class KeyAndValue final : public CollectionObject<KeyAndValue, IKeyAndValue> {
 public:
  static const TypeTable kType;

  KeyAndValue() = default;
  explicit KeyAndValue(Pair pair) : pair_(std::move(pair)) {}

  Pair& pair() noexcept { return pair_; }

  void set(const GenericValue& key, const GenericValue& value) override;
  Value key() override { return pair_.key; }
  Value value() override { return pair_.value; }

  void write(IOutPersistenceStorage* storage) override { pair_.write(storage); }
  void read(IInPersistenceStorage* storage) override { pair_ = Pair::read(storage); }

 private:
  Pair pair_;
};

/// A pair inside a map or a structure. Most are never listed, so one gets its KeyAndValue object only when it is, and
/// lives in that object from then on: the object takes the place of the value, so that a pair costs two words and
/// the owner's hash.
class StoredPair {
 public:
  explicit StoredPair(Pair pair, uint32_t hash = 0) noexcept : own_(std::move(pair)), hash(hash) {}

  const Pair& get() const noexcept { return listed_ ? listing().pair() : own_; }

  /// The key that the pair was made with, whatever is done to its object.
  IValue& firstKey() const noexcept { return *own_.key; }

  /// Returns the old value.
  Element setValue(Element value) noexcept {
    return std::exchange((listed_ ? listing().pair() : own_).value, std::move(value));
  }

  /// The key of `pair` must equal the first. Returns the old pair.
  Pair set(Pair pair) noexcept {
    if (listed_) return std::exchange(listing().pair(), std::move(pair));
    return std::exchange(own_, std::move(pair));
  }

  InterfacePtr<KeyAndValue> object();

 private:
  KeyAndValue& listing() const noexcept { return static_cast<KeyAndValue&>(*own_.value); }

  Pair own_;  ///< Once listed, the first key and the object.

 public:
  /// Free for the owner, in what would be padding: a map files the pair under it.
  uint32_t hash;

 private:
  bool listed_ = false;
};

/// The pair of an entry that is a StoredPair, or that has one as its member `pair`.
inline StoredPair& stored_pair(StoredPair& entry) noexcept { return entry; }
inline const StoredPair& stored_pair(const StoredPair& entry) noexcept { return entry; }
auto& stored_pair(auto& entry) noexcept { return entry.pair; }

/// Appends the objects of `entries`.
void list_pairs(auto& entries, PairList& list) {
  if (list.empty()) list.reserve(entries.size());
  for (auto& entry : entries) list.emplace_back(stored_pair(entry).object());
}

void write_pairs(IOutPersistenceStorage* storage, const auto& entries) {
  write_items(storage, entries, [storage](const auto& entry) { stored_pair(entry).get().write(storage); });
}

/// The pairs of a map or a structure, through any of its interfaces that lists them.
PairList pairs_of(auto& collection) {
  PairList list;
  collection.listPairs(list);
  return list;
}

}  // namespace vorn
