#pragma once

#include <cstdint>

#include <vorn/values/value.h>

// What the indexed collections have in common. Unlike their script methods, these operations never throw for an index
// past the end.

namespace vorn {

struct VORN_API IValueCollection : IUnknown {
  static constexpr GUID kIid = "920e4923-2caf-4e62-9618-c80b9c3d75ec"_guid;

  virtual uint64_t count() = 0;

  /// Undefined past the end.
  virtual Value get(uint64_t index) = 0;
};

struct VORN_API IWritableValueCollection : IValueCollection {
  using Base = IValueCollection;
  static constexpr GUID kIid = "0d4b9a60-a032-4afd-8e5a-c7fa10d1ca2c"_guid;

  /// Does nothing past the end.
  virtual void set(uint64_t index, const GenericValue& value) = 0;
};

/// Null if `object`, a raw pointer or an InterfacePtr, is null or no indexed collection.
InterfacePtr<IValueCollection> query_value_collection(const auto& object) { return query<IValueCollection>(object); }

/// The same, assigned to `target`.
void reset_value_collection(InterfacePtr<IValueCollection>& target, const auto& object) {
  target = query_value_collection(object);
}

}  // namespace vorn
