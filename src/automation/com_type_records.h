#pragma once

#include <vorn/automation/com_type.h>

namespace vorn {

/// The records of a type description of this module, without the copies that ICOMType makes for its callers.
struct ICOMTypeRecords : IUnknown {
  static constexpr GUID kIid = "3e9c0a41-7b25-4f6d-8e13-c2a45d7f9b60"_guid;

  /// Null past the end. Lives as long as the description.
  virtual const MethodDesc* methodRecord(int32_t index) = 0;
  /// Null past the end. Lives as long as the description.
  virtual const COMEnumDesc* enumRecord(int64_t index) = 0;
};

}  // namespace vorn
