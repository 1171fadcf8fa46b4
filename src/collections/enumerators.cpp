/*
 * Steps through collections, contexts and pair lists with one kind of cursor. The Enumerator
 * template keeps the source and a position, while the derived types supply the size and the fetch.
 * attach() has to come before the first next(), since an enumerator without a source counts as
 * empty. Collections and contexts are read live, their size asked for again by each next() and
 * skip(), but a pair list is moved into the enumerator.
 */
#include "collections/enumerators.h"

#include <algorithm>
#include <utility>

#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>

#include "collections/pair.h"

namespace vorn {
namespace {

/// A position in what the pointer `Source` leads to. `Derived` has `sizeOf(source)` and `fetch(source, index, out)`.
template <class Derived, class Init, class Source>
class Enumerator : public Implements<Derived, Init, IEnumValue> {
 public:
  // The copy starts at the current position and then moves independently, over the same source.
  bool clone(IEnumValue** out) final {
    *out = make<Derived>(*this->derived()).detach();
    return true;
  }

  bool next(GenericValue& out) final {
    if (position_ >= size()) return false;
    const bool fetched = Derived::fetch(*source_, position_, out);
    // The position advances even when the fetch returned false, so the next call tries the
    // following item.
    ++position_;
    return fetched;
  }

  bool reset() final {
    position_ = 0;
    return true;
  }

  bool skip(uint32_t count) final {
    const uint64_t end = size();
    // The result tells whether an item is left, not whether all were skipped: at position 3 of 5,
    // skip(1) gives 4 and true, skip(2) gives 5 and false.
    position_ = std::min(position_ + count, end);
    return position_ < end;
  }

 protected:
  void start(Source source) {
    position_ = 0;
    source_ = std::move(source);
  }

 private:
  uint64_t size() const { return source_ ? Derived::sizeOf(*source_) : 0; }

  Source source_;
  uint64_t position_ = 0;
};

struct CollectionEnumerator final
    : Enumerator<CollectionEnumerator, IEnumCollectionInit, InterfacePtr<IValueCollection>> {
  void attach(IValueCollection* collection) override { start(collection); }

  static uint64_t sizeOf(IValueCollection& collection) { return collection.count(); }

  static bool fetch(IValueCollection& collection, uint64_t index, GenericValue& out) {
    out.assign(collection.get(index));
    return true;
  }
};

struct ContextEnumerator final : Enumerator<ContextEnumerator, IEnumContextInit, InterfacePtr<IContext_>> {
  void attach(IContext_* context) override { start(context); }

  // A negative count would turn into a huge unsigned size, so it is raised to 0 before the cast.
  static uint64_t sizeOf(IContext_& context) { return static_cast<uint64_t>(std::max(context.getNProps(), 0)); }

  static bool fetch(IContext_& context, uint64_t index, GenericValue& out) {
    return context.getPropVal(static_cast<int32_t>(index), out);
  }
};

struct PairListEnumerator final : Enumerator<PairListEnumerator, IEnumPairListInit, CountedPtr<PairList>> {
  void attach(PairList& list) override { start(CountedPtr<PairList>::make(std::move(list))); }

  static uint64_t sizeOf(const PairList& list) { return list.size(); }

  static bool fetch(const PairList& list, uint64_t index, GenericValue& out) {
    IKeyAndValue& listed = *list[index];
    // The pair is wrapped in a new object at each fetch, so an enumerator and its clone give
    // different objects for the same index.
    out.setIValue(make<KeyAndValue>(Pair{listed.key().detachIValue(), listed.value().detachIValue()}).get());
    return true;
  }
};

const ClassEntry<CollectionEnumerator> kCollectionEnumeratorClass{kCollectionEnumeratorClsid};
const ClassEntry<ContextEnumerator> kContextEnumeratorClass{kContextEnumeratorClsid};
const ClassEntry<PairListEnumerator> kPairListEnumeratorClass{kPairListEnumeratorClsid};

}  // namespace

InterfacePtr<IEnumValue> enumerate(IValueCollection& collection) {
  auto enumerator = make<CollectionEnumerator>();
  enumerator->attach(&collection);
  return enumerator;
}

InterfacePtr<IEnumValue> enumerate(PairList pairs) {
  auto enumerator = make<PairListEnumerator>();
  enumerator->attach(pairs);
  return enumerator;
}

InterfacePtr<IEnumCollectionInit> create_collection_enumerator() {
  return create_instance<IEnumCollectionInit>(kCollectionEnumeratorClsid);
}

}  // namespace vorn
