/*
 * Stores a pair as one record, key first, and gives a stored entry its script object only when one
 * is asked for.
 */
#include "collections/pair.h"

namespace vorn {

void Pair::write(IOutPersistenceStorage* storage) const {
  // Writing the key may fire an event whose handler removes this pair.
  const Element heldValue = value;
  storage->listStream()->putRecord([&] {
    write_element(storage, key);
    write_element(storage, heldValue);
  });
}

Pair Pair::read(IInPersistenceStorage* storage) {
  // Braces fix the order of evaluation, so the key is read before the value.
  return storage->listStream()->getRecord([&] { return Pair{read_element(storage), read_element(storage)}; });
}

InterfacePtr<KeyAndValue> StoredPair::object() {
  if (listed_) return InterfacePtr<KeyAndValue>(&listing());
  InterfacePtr<KeyAndValue> made = make<KeyAndValue>(own_);
  // The object has taken over the pair by now, so it can occupy the value's slot itself; listed_
  // records that the slot no longer holds the plain value.
  own_.value = made;
  listed_ = true;
  return made;
}

void KeyAndValue::set(const GenericValue& key, const GenericValue& value) {
  // The old pair is released last, when pair_ is already complete.
  const Pair old = std::exchange(pair_, {key.getIValue(), value.getIValue()});
}

constinit const TypeTable KeyAndValue::kType{
    .name = {u"KeyAndValue", u"КлючИЗначение"},
    .id = kKeyAndValueTypeId,
    .instanceId = kKeyAndValueClsid,
    .presentation = "IDS_TYPE_PRESENTATION_VALUEPAIR",
    .isMutable = false,
    .properties = {{kKeyTerm, {}, getter<&KeyAndValue::key>}, {kValueTerm, {}, getter<&KeyAndValue::value>}},
};

namespace {

const ScriptClass<KeyAndValue> kKeyAndValueClass;

}  // namespace
}  // namespace vorn
