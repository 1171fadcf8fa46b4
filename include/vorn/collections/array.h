#pragma once

#include <cstdint>

#include <vorn/collections/value_collection.h>

// The script types Array and FixedArray, as native code sees them:
//
//     const InterfacePtr<IValueArray> names = create_value_array();
//     names->insert(names->count(), Value(u"Чай"));
//     result.assign(names);

namespace vorn {

inline constexpr GUID kArrayTypeId = "51e7a0d2-530b-11d4-b98a-008048da3034"_guid;
inline constexpr GUID kArrayClsid = "1bb40b60-bbfa-11d5-a3c1-0050bae0a776"_guid;
inline constexpr GUID kFixedArrayTypeId = "4500381b-db30-4a10-9db4-990038032acf"_guid;
inline constexpr GUID kFixedArrayClsid = "96153e21-444d-4b23-91a9-25a2483f7e45"_guid;

struct VORN_API IValueArray : IWritableValueCollection {
  using Base = IWritableValueCollection;
  static constexpr GUID kIid = "b98d9ce2-d69f-4a6a-b49e-b25416cd866f"_guid;

  /// New elements are Undefined.
  virtual void resize(uint64_t count) = 0;

  /// Afterwards `value` is the element at `index`. A gap before it is filled with Undefined.
  virtual void insert(uint64_t index, const GenericValue& value) = 0;

  /// Does nothing past the end.
  virtual void erase(uint64_t index) = 0;
};

/// Marks a FixedArray, and fills one that no script has seen yet.
struct VORN_API IFixedArrayValue : IValueCollection {
  using Base = IValueCollection;
  static constexpr GUID kIid = "d5f124e0-8852-4c8a-9b24-9a440e48dc63"_guid;

  virtual void reserve(uint64_t count) = 0;
  virtual uint64_t capacity() = 0;
  virtual void append(const GenericValue& value) = 0;
  virtual void clear() = 0;
};

/// How a FixedArray copies itself: nested FixedArrays, and whatever else can be copied, are copied too.
using IValueCopy = ICopyableValue;

/// An empty Array from the current process; null if there is no process or it can't make one.
VORN_API InterfacePtr<IValueArray> create_value_array();

/// Null if `object`, a raw pointer or an InterfacePtr, is null or no Array.
InterfacePtr<IValueArray> query_value_array(const auto& object) { return query<IValueArray>(object); }

/// The same for a FixedArray.
InterfacePtr<IFixedArrayValue> query_fixed_array_value(const auto& object) { return query<IFixedArrayValue>(object); }

}  // namespace vorn
