#pragma once

#include <vorn/errors/exception.h>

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

}  // namespace vorn::fuzz
