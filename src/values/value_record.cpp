#include <algorithm>
#include <optional>

#include <vorn/base/io/failures.h>
#include <vorn/base/io/persistence.h>
#include <vorn/errors/exception_object.h>
#include <vorn/scom/compatibility.h>
#include <vorn/scom/events.h>
#include <vorn/scom/instances.h>
#include <vorn/values/value.h>

#include "values/primitive_types.h"

namespace vorn {
namespace {

struct PrimitiveHead {
  TypeCode code;
  char16_t letter;
};

constexpr PrimitiveHead kPrimitiveHeads[] = {
    {TypeCode::String, u'S'},    {TypeCode::Number, u'N'}, {TypeCode::Boolean, u'B'}, {TypeCode::Date, u'D'},
    {TypeCode::Undefined, u'U'}, {TypeCode::Null, u'L'},   {TypeCode::Type, u'T'},
};
constexpr char16_t kObjectHead = u'#';
constexpr char16_t kAltObjectHead = u'@';

/// Up to this version, an object without a stored form loses its data unreported.
constexpr int32_t kLastSilentLossVersion = 80304;

void report_lost_data(IValue& value) {
  if (compatibility_version() <= kLastSilentLossVersion) return;
  if (IEventService* events = current_event_service()) events->fire(kSerializeErrorEvent, nullptr, &value);
}

void write_object(IValue& value, IType& type, IOutPersistenceStorage* storage) {
  const StoredNesting nesting;
  const auto alternative = storage->flag() ? query<IAltSerializableValue>(&value) : nullptr;
  ListOutStream& out = *storage->listStream();
  out.put(alternative ? &kAltObjectHead : &kObjectHead, size_t{1});
  out.put(type.getCLSID());

  if (const auto serializable = query<ISerializableValue>(&value)) {
    serializable->serialize(storage);
  } else if (alternative) {
    alternative->writeBinaryPart(storage, false);
  } else if (const auto persistent = query<IPersistentObject>(&value)) {
    persistent->write(storage);
  } else {
    report_lost_data(value);
  }
}

void write_primitive(IValue& value, TypeCode code, IOutPersistenceStorage* storage) {
  const auto* head = std::ranges::find(kPrimitiveHeads, code, &PrimitiveHead::code);
  if (head != std::end(kPrimitiveHeads)) storage->listStream()->put(&head->letter, size_t{1});
  if (const auto serializable = query<ISerializableValue>(&value)) serializable->serialize(storage);
}

/// Null stands for Undefined.
InterfacePtr<IValue> read_object(IInPersistenceStorage* storage, bool alternativeForm) {
  const StoredNesting nesting;
  const auto type = create_instance<IType>(storage->listStream()->next<GUID>());
  if (!type) return nullptr;
  if (const auto deserializer = query<IValueDeserializer>(type)) return deserializer->deserialize(storage);

  InterfacePtr<IValue> value = type->createIValue();
  if (alternativeForm) {
    const auto alternative = query<IAltSerializableValue>(value);
    if (!alternative) return nullptr;
    alternative->readBinaryPart(storage, false);
  } else {
    const auto persistent = query<IPersistentObject>(value);
    if (!persistent) return nullptr;
    persistent->read(storage);
  }
  return value;
}

/// Nothing for a head that this version does not know.
std::optional<InterfacePtr<IValue>> read_data(char16_t letter, IInPersistenceStorage* storage) {
  if (letter == kObjectHead || letter == kAltObjectHead) return read_object(storage, letter == kAltObjectHead);
  const auto* head = std::ranges::find(kPrimitiveHeads, letter, &PrimitiveHead::letter);
  if (head == std::end(kPrimitiveHeads)) return std::nullopt;
  return read_primitive_value(head->code, storage);
}

}  // namespace

// Every collection stores its items through GenericValue, so this one bound keeps both hostile input and a
// collection that holds itself from overflowing the stack.
namespace {
constinit thread_local int32_t stored_depth = 0;
}  // namespace

StoredNesting::StoredNesting() {
  if (stored_depth == kMaxStoredValueDepth) throw_list_stream_exception();
  ++stored_depth;
}

StoredNesting::~StoredNesting() { --stored_depth; }

void GenericValue::serialize(IOutPersistenceStorage* storage) const {
  const InterfacePtr<IValue> value = getIValue();
  const Type type(value->getIType());
  storage->listStream()->putRecord([&] {
    if (const TypeCode code = type.getTypeCode(); code == TypeCode::Object) {
      write_object(*value, *type.getIType(), storage);
    } else {
      write_primitive(*value, code, storage);
    }
  });
}

void GenericValue::deserialize(IInPersistenceStorage* storage, GenericValue& target) {
  ListInStream& in = *storage->listStream();
  const auto value = in.getRecord([&] {
    char16_t head[2] = {};
    in.get(head, std::size(head));
    return read_data(head[0], storage);
  });
  if (value) target.setIValue(value->get());
}

}  // namespace vorn
