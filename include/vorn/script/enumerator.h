#pragma once

#include <cstdint>

#include <vorn/values/interfaces.h>

namespace vorn {

/// A position in a collection, for the script's For Each.
struct VORN_API IEnumValue : IUnknown {
  static constexpr GUID kIid = "a4de49f0-62be-11d4-941d-008048da11f9"_guid;

  /// Stores a counted enumerator that goes on from the same position on its own.
  virtual bool clone(IEnumValue** out) = 0;

  /// False at the end, with `out` as it was.
  virtual bool next(GenericValue& out) = 0;

  virtual bool reset() = 0;

  /// Whether an element remains after the new position.
  virtual bool skip(uint32_t count) = 0;
};

/// A value that For Each can walk.
struct VORN_API IEnumValueSource : IUnknown {
  static constexpr GUID kIid = "487a8c70-62d4-11d4-941d-008048da11f9"_guid;

  /// Stores a counted enumerator that stands before the first element.
  virtual void createEnumerator(IEnumValue** out) = 0;
};

}  // namespace vorn
