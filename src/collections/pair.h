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
/// lives in that object from then on.
class StoredPair {
 public:
  explicit StoredPair(Pair pair) noexcept : own_(std::move(pair)) {}

  const Pair& get() const noexcept { return object_ ? object_->pair() : own_; }

  /// The key that the pair was made with, whatever is done to its object.
  IValue& firstKey() const noexcept { return *own_.key; }

  /// Returns the old value.
  Element setValue(Element value) noexcept {
    return std::exchange((object_ ? object_->pair() : own_).value, std::move(value));
  }

  /// The key of `pair` must equal the first. Returns the old pair.
  Pair set(Pair pair) noexcept { return std::exchange(object_ ? object_->pair() : own_, std::move(pair)); }

  const InterfacePtr<KeyAndValue>& object();

 private:
  Pair own_;
  InterfacePtr<KeyAndValue> object_;
};

/// Appends the objects of `entries`, each of which has a StoredPair `pair`.
void list_pairs(auto& entries, PairList& list) {
  if (list.empty()) list.reserve(entries.size());
  for (auto& entry : entries) list.emplace_back(entry.pair.object());
}

void write_pairs(IOutPersistenceStorage* storage, const auto& entries) {
  write_items(storage, entries, [storage](const auto& entry) { entry.pair.get().write(storage); });
}

/// The pairs of a map or a structure, through any of its interfaces that lists them.
PairList pairs_of(auto& collection) {
  PairList list;
  collection.listPairs(list);
  return list;
}

}  // namespace vorn
