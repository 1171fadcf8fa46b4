#pragma once

#include <vorn/base/com/guid.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/values/guid_values.h>
#include <vorn/values/term.h>

// Script values that hold one GUID: the UUID of scripts, and an unnamed GUID value that other modules store.

namespace vorn {

class GenericValue;
struct IValue;

inline constexpr GUID kUUIDTypeId = "fc01b5df-97fe-449b-83d4-218a090e681e"_guid;
inline constexpr Term kUUIDValueTypeString{u"UUID", u"УникальныйИдентификатор"};

/// The GUID of the type's default value.
inline constexpr GUID kUUIDNull = kNullGuid;

/// The UUID type's own way to make a value.
struct VORN_API IUUIDValueFactory : IUnknown {
  static constexpr GUID kIid = "b838553d-f015-4d86-9d56-276f01305ba0"_guid;

  virtual InterfacePtr<IValue> create(const GUID& guid) = 0;
};

inline constexpr GUID kGUIDValueTypeId = "ae135932-4f94-44df-92c1-c91f15a92848"_guid;
inline constexpr GUID kGUIDValueClsid = "ce96d3ce-17f3-4a64-ad99-418812f0d90b"_guid;

/// Made through the current process; null without one.
VORN_API InterfacePtr<IUUIDValue> create_uuid_value(const GUID& guid);
VORN_API InterfacePtr<IGUID_Value> create_guid_value(const GUID& guid);

/// Whether `value` is a UUID or a GUID value. Only then is `out` set.
VORN_API bool get_from_val(const GenericValue& value, GUID& out);

}  // namespace vorn
