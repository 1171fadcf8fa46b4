#include "collections/pair.h"

namespace vorn {

void Pair::write(IOutPersistenceStorage* storage) const {
  // Writing the key may fire an event whose handler removes this pair.
  const Element heldValue = value;
  ListOutStream& out = *storage->listStream();
  out.putBeginOfList();
  write_element(storage, key);
  write_element(storage, heldValue);
  out.putEndOfList();
}

Pair Pair::read(IInPersistenceStorage* storage) {
  ListInStream& in = *storage->listStream();
  in.getBeginOfList();
  Pair pair{read_element(storage), read_element(storage)};
  in.skipListContent();
  in.getEndOfList();
  return pair;
}

const InterfacePtr<KeyAndValue>& StoredPair::object() {
  if (!object_) {
    object_ = make<KeyAndValue>(own_);
    own_.value = create_undefined_value();
  }
  return object_;
}

void KeyAndValue::set(const GenericValue& key, const GenericValue& value) {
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
