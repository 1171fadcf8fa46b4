#pragma once

#include <cstdint>

#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>

namespace vorn {

/// An object value of two texts that passes for a string: its type has the names of String, and it shows part 1.
struct VORN_API IStringPair : IUnknown {
  static constexpr GUID kIid = "287ef2ad-bf22-4a8c-947e-8ebdac00e078"_guid;

  /// Empty for an index other than 0 and 1.
  virtual WString getPart(int32_t index) = 0;
  /// Does nothing for an index other than 0 and 1.
  virtual void setPart(int32_t index, const WString& text) = 0;
};

inline constexpr GUID kStringPairTypeId = "06d174d6-3451-4a84-ac7b-69280d9a4063"_guid;
inline constexpr GUID kStringPairValueClsid = "7f303f6c-9c0d-4a8a-b105-4cc70951d963"_guid;

}  // namespace vorn
