#pragma once

#include <array>
#include <cstdint>

#include <vorn/base/io/persistence.h>
#include <vorn/errors/exception_object.h>
#include <vorn/script/script_class.h>
#include <vorn/threads/leaks.h>

namespace vorn {

inline constexpr Term kCountTerm{u"Count", u"Количество"};
inline constexpr Term kInsertTerm{u"Insert", u"Вставить"};
inline constexpr Term kDeleteTerm{u"Delete", u"Удалить"};
inline constexpr Term kClearTerm{u"Clear", u"Очистить"};
inline constexpr Term kGetTerm{u"Get", u"Получить"};
inline constexpr Term kKeyTerm{u"Key", u"Ключ"};
inline constexpr Term kValueTerm{u"Value", u"Значение"};

/// A value as a collection keeps it: never null, and half the size of a Value.
using Element = InterfacePtr<IValue>;

/// Lets a chain of nested collections of any length be destroyed on a small stack. Past a certain depth, a collection
/// waits until the outermost one that the thread is destroying has gone.
class NestableObject : public IPersistentObject {
 public:
  using Interfaces = InterfaceList<IPersistentObject>;

  void deleteSelf() noexcept;

 private:
  virtual void deleteNow() noexcept = 0;

  NestableObject* nextWaiting_ = nullptr;
};

/// The base of the collection types: a script object that has a stored form and is tracked for leaks.
///
/// Releasing a value may run any code, which may come back to the collection. So an operation lets go of what it has
/// removed only when the collection is whole again.
template <class Derived, class... Entries>
class CollectionObject : public ScriptObject<Derived, NestableObject, Entries...> {
 public:
  const GUID& clsid() final { return Derived::kType.instanceId; }

 private:
  void deleteNow() noexcept final { delete this->derived(); }

  [[no_unique_address]] LeaksCounter leaks_{Derived::kType.name.english, Derived::kType.name.russian};
};

inline void write_element(IOutPersistenceStorage* storage, const Element& element) {
  WeakValue(element.get()).serialize(storage);
}

inline Element read_element(IInPersistenceStorage* storage) {
  Value value;
  GenericValue::deserialize(storage, value);
  return value.detachIValue();
}

/// Writes the list of a collection (docs/formats/collections.md): the count, then each of `items`.
void write_items(IOutPersistenceStorage* storage, const auto& items, auto writeItem) {
  ListOutStream& out = *storage->listStream();
  out.putRecord([&] {
    out.put(uint64_t{items.size()});
    // By index, since writing a value may fire an event whose handler changes the collection.
    for (size_t i = 0; i < items.size(); ++i) writeItem(items[i]);
  });
}

/// While the outermost collection of a stored form is read, the structure keys read with the same text share one value,
/// so that the many records of a list need not each keep their own copies of the same few names. Only the first
/// `kMostKeys` texts are kept, and none outlives the read.
class SharedKeys {
 public:
  SharedKeys() noexcept;
  ~SharedKeys();
  SharedKeys(const SharedKeys&) = delete;
  SharedKeys& operator=(const SharedKeys&) = delete;

  /// A key read earlier in the same stored form with the same text as `key`, or else `key`.
  static Element share(Element key) noexcept;

 private:
  static constexpr size_t kMostKeys = 16;

  SharedKeys* const outer_;
  std::array<Element, kMostKeys> keys_;
  size_t count_ = 0;
};

/// Reads such a list. `expect` is told the count, which is only a claim: `readItem` runs for each item that is there.
void read_items(IInPersistenceStorage* storage, auto expect, auto readItem) {
  const SharedKeys keys;
  ListInStream& in = *storage->listStream();
  in.getRecord([&] {
    expect(in.next<uint64_t>());
    while (in.getComma()) readItem();
  });
}

void read_items(IInPersistenceStorage* storage, auto readItem) {
  const auto ignoreCount = [](uint64_t) {};
  read_items(storage, ignoreCount, readItem);
}

}  // namespace vorn
