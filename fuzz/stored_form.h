#pragma once

#include <optional>

#include <vorn/errors/exception.h>
#include <vorn/values/value.h>

#include "fuzzer.h"
#include "support/list_storage.h"

namespace vorn::fuzz {

/// Calls `read` on the input as a list stream: text if it begins with a brace, binary otherwise. False if `read`
/// refuses it with an exception of the family.
bool read_stored_form(const uint8_t* data, size_t size, auto read) {
  try {
    if (as_bytes(data, size).starts_with('{')) {
      test::read_text(as_text(data, size), read);
    } else {
      test::read_binary(as_bytes(data, size), read);
    }
  } catch (const Exception&) {
    return false;
  }
  return true;
}

/// The value whose record the input is; nothing if it is refused.
inline std::optional<Value> read_stored_value(const uint8_t* data, size_t size) {
  Value value;
  const auto read = [&](IInPersistenceStorage* in) { GenericValue::deserialize(in, value); };
  return read_stored_form(data, size, read) ? std::optional(value) : std::nullopt;
}

}  // namespace vorn::fuzz
