#pragma once

#include <vorn/base/com/guid.h>
#include <vorn/base/com/unknown.h>
#include <vorn/values/composite_id.h>
#include <vorn/values/interfaces.h>

// Two script types of fixed, named values: Chars, the characters that a string literal can't hold, and
// FixedCollection, which other modules fill with named elements and hand to scripts to read.

namespace vorn {

inline constexpr GUID kCharsTypeId = "2d3f0556-fec0-46a6-9d74-83f8f85a7a72"_guid;
/// The one Chars value of a process.
inline constexpr GUID kCharsClsid = "1f2449d2-1058-4ddc-8df5-38570cbc45b0"_guid;

inline constexpr GUID kFixedCollectionTypeId = "fbce8b98-8a58-4aa1-be5d-2cc283fee0ff"_guid;
inline constexpr GUID kFixedCollectionClsid = "e50b6986-894f-437d-9b33-241c19246064"_guid;

/// Fills a FixedCollection before a script sees it. Scripts find an element by either name, ignoring case; other
/// modules find it by its identifier through IValueFieldAccess::getFieldValue, which gives Undefined when none has it.
struct VORN_API IFixedCollectionBuilder : IUnknown {
  static constexpr GUID kIid = "965fd6ed-1cdd-4902-9adb-5e7e25926218"_guid;

  /// Appends an element. `russian` may be empty, `value` and `id` null.
  virtual void add(const WString& english, const WString& russian, IValue* value, const CompositeID* id) = 0;
};

}  // namespace vorn
