#pragma once

#include <cstdint>
#include <string_view>

#include <vorn/collections/key_and_value.h>
#include <vorn/script/value_changes.h>

// The script types Structure and FixedStructure, as native code sees them. A key is a valid script name in any letter
// case, and is also a property of the object. Keys stay in the order of their first insertion.

namespace vorn {

inline constexpr GUID kStructureTypeId = "4238019d-7e49-4fc9-91db-b6b951d5cf8e"_guid;
inline constexpr GUID kStructureClsid = "c6bdae87-2280-4624-af03-2c1b4371b2e4"_guid;
inline constexpr GUID kFixedStructureTypeId = "3ee983d7-ace7-40f9-bb7e-2e916fcddd56"_guid;
inline constexpr GUID kFixedStructureClsid = "d45d2c6c-5e0d-43cc-8990-6049d879cd60"_guid;

/// What is advised at the connection point of a Structure.
using IChangeNotifySink = IValueChangeSink;

struct VORN_API IStructureValueRO : IUnknown {
  static constexpr GUID kIid = "bdb62773-31c7-4d2d-981e-31b5cc48ec27"_guid;

  virtual uint64_t count() = 0;

  /// As find(), with the English name first and then the Russian one.
  virtual bool findByNames(const Term& names, GenericValue& out) = 0;

  /// If the key is absent, `out` becomes Undefined.
  virtual bool find(std::u16string_view key, GenericValue& out) = 0;

  /// Appends the structure's own pairs, not copies: each shows later assignments to its property. Inserting its key
  /// again puts a new pair in its place.
  virtual void listPairs(PairList& list) = 0;
};

struct VORN_API IStructureValue : IStructureValueRO {
  using Base = IStructureValueRO;
  static constexpr GUID kIid = "d55c9347-9320-49e1-b2e6-a1d2b87c1193"_guid;

  /// Adds the key or replaces its value. False if `key`, which is not trimmed, is no valid name.
  virtual bool insert(std::u16string_view key, const GenericValue& value) = 0;

  virtual void erase(std::u16string_view key) = 0;
  virtual void clear() = 0;

  /// From now on the structure tells the sinks at its connection point about its own changes, and about those that
  /// its values report. Structures that it holds now are turned on too; those inserted later are not.
  virtual void enableChangeNotifications() = 0;
};

/// Marks a FixedStructure, and fills one that no script has seen yet. The operations are those of IStructureValue.
struct VORN_API IFixedStructureValue : IStructureValueRO {
  using Base = IStructureValueRO;
  static constexpr GUID kIid = "6464d2a8-dd8a-48a7-b83b-964137f56410"_guid;

  virtual bool insert(std::u16string_view key, const GenericValue& value) = 0;
  virtual void clear() = 0;
};

/// Null if `object`, a raw pointer or an InterfacePtr, is null or no Structure.
InterfacePtr<IStructureValue> query_structure(const auto& object) { return query<IStructureValue>(object); }

}  // namespace vorn
