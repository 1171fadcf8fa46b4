#pragma once

#include <cstdint>

#include <vorn/collections/key_and_value.h>

// The script types Map and FixedMap, as native code sees them. Two keys are the same if IValue::isEqual says so: the
// number 1 and the text "1" differ, and an Array is only itself. The order of the pairs is not promised.

namespace vorn {

inline constexpr GUID kMapTypeId = "3d48feae-a9c6-4c5a-a099-9eb6477630c6"_guid;
inline constexpr GUID kMapClsid = "ca8cb955-479c-4fae-819c-d7cd6b78d678"_guid;
inline constexpr GUID kFixedMapTypeId = "220455ea-6c85-4513-996f-bbe79ed07774"_guid;
inline constexpr GUID kFixedMapClsid = "87e3233a-112b-465d-a7de-9a84b088e2ab"_guid;

struct VORN_API IMapValueRO : IUnknown {
  static constexpr GUID kIid = "5a92a1f0-3320-48ec-8f1c-a9ef9dcbe8a3"_guid;

  virtual uint64_t count() = 0;

  /// A copy of the key's pair; null if the key is absent.
  virtual InterfacePtr<IKeyAndValue> find(const GenericValue& key) = 0;
};

struct VORN_API IMapValue : IMapValueRO {
  using Base = IMapValueRO;
  static constexpr GUID kIid = "4aa3cd71-8332-467a-991f-cebf1b50f1d6"_guid;

  /// Other IDs under which a Map gives this interface.
  static constexpr GUID kOtherIids[] = {"6443da7c-7e2c-4bb6-bf3e-ce7c45e2a0af"_guid,
                                        "9fac26c0-a5dd-4a93-878c-1004378d94e7"_guid};

  /// Does nothing if the key is absent.
  virtual void replaceValue(const GenericValue& key, const GenericValue& value) = 0;

  /// Adds the key or replaces its value. Up to compatibility version 80320, the key Undefined is ignored.
  virtual void insert(const GenericValue& key, const GenericValue& value) = 0;

  virtual void erase(const GenericValue& key) = 0;
  virtual void clear() = 0;

  /// Appends the map's own pairs, not copies: each shows later changes of its value.
  virtual void listPairs(PairList& list) = 0;
};

/// Marks a FixedMap, and fills one that no script has seen yet. The operations are those of IMapValue.
struct VORN_API IFixedMapValue : IMapValueRO {
  using Base = IMapValueRO;
  static constexpr GUID kIid = "c55d0073-98b0-438e-a9fc-d6a700a23005"_guid;

  virtual void insert(const GenericValue& key, const GenericValue& value) = 0;
  virtual void clear() = 0;
  virtual void listPairs(PairList& list) = 0;
};

}  // namespace vorn
