#pragma once

#include <vorn/base/com/guid.h>
#include <vorn/base/com/unknown.h>

// The interfaces of the script values that hold one GUID, which `objects` makes (<vorn/objects/uuid_value.h>). They
// stand here so that the tables keyed by values can see the GUID that such a value's equality compares.

namespace vorn {

/// A UUID. It never changes.
struct VORN_API IUUIDValue : IUnknown {
  static constexpr GUID kIid = "a3155a8d-52c5-4ef4-be73-eccf77d7784a"_guid;

  /// Valid as long as the value.
  virtual const GUID& getGUID() = 0;
};

/// The GUID value, which its maker may set.
struct VORN_API IGUID_Value : IUnknown {
  static constexpr GUID kIid = "9d347bed-2d12-4f86-ade1-51d165b4f6c0"_guid;

  virtual void setGUID(const GUID& guid) = 0;
  /// Valid until the next setGUID().
  virtual const GUID& getGUID() = 0;
};

}  // namespace vorn
