#pragma once

#include <vorn/values/value.h>

#include "support/list_storage.h"

namespace vorn::test {

/// The value whose record is `text`; serialized() gives that.
inline Value value_from_record(std::u16string_view text) {
  Value value;
  read_text(text, [&](IInPersistenceStorage* in) { GenericValue::deserialize(in, value); });
  return value;
}

/// What `value` reads back as from its record in the binary encoding.
inline Value stored_and_read(const Value& value) {
  Value copy;
  read_binary(write_binary([&](IOutPersistenceStorage* out) { value.serialize(out); }),
              [&](IInPersistenceStorage* in) { GenericValue::deserialize(in, copy); });
  return copy;
}

}  // namespace vorn::test
