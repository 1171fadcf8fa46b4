#pragma once

#include <vorn/base/com/interface_ptr.h>
#include <vorn/values/composite_id.h>

namespace vorn {

/// An identifier as a script value. It has no members, and threads may share it.
struct VORN_API ICompositeIDValue : IUnknown {
  static constexpr GUID kIid = "d9ea455e-c9a0-47d2-b91e-806b7706c3db"_guid;

  /// Valid as long as the value.
  virtual const CompositeID& getCompositeID() = 0;
};

inline constexpr GUID kCompositeIDTypeId = "60ea359f-3a6e-48bb-8e71-d2a457572918"_guid;
inline constexpr GUID kCompositeIDValueClsid = "0e8f8b2d-0efd-494b-b304-524146082716"_guid;

VORN_API InterfacePtr<ICompositeIDValue> create_composite_id_val(const CompositeID& id);

}  // namespace vorn
