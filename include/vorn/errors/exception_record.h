#pragma once

#include <type_traits>

#include <vorn/base/io/persistence.h>
#include <vorn/errors/exception.h>

// The record of an exception class with fields of its own: the list {root record, field, ...}. A field is a list
// item, an enumeration (stored as its underlying type) or a value with `serialize` and `deserialize`.

namespace vorn {

template <class... Fields>
void put_exception_record(IOutPersistenceStorage* storage, const Exception& root, const Fields&... fields) {
  ListOutStream& out = *storage->listStream();
  const auto putField = [&out]<class Field>(const Field& field) {
    if constexpr (std::is_enum_v<Field>) {
      out.put(static_cast<std::underlying_type_t<Field>>(field));
    } else if constexpr (requires { field.serialize(out); }) {
      field.serialize(out);
    } else {
      out.put(field);
    }
  };
  out.putRecord([&] {
    root.serialize(storage);
    (putField(fields), ...);
  });
}

/// Skips any fields that a later version has added.
template <class... Fields>
void get_exception_record(IInPersistenceStorage* storage, Exception& root, Fields&... fields) {
  ListInStream& in = *storage->listStream();
  const auto getField = [&in]<class Field>(Field& field) {
    if constexpr (std::is_enum_v<Field>) {
      field = static_cast<Field>(in.next<std::underlying_type_t<Field>>());
    } else if constexpr (requires { field.deserialize(in); }) {
      field.deserialize(in);
    } else {
      in.get(field);
    }
  };
  in.getRecord([&] {
    root.deserialize(storage);
    (getField(fields), ...);
  });
}

}  // namespace vorn
