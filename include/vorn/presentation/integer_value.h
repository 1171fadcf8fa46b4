#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/com/guid.h>
#include <vorn/base/com/unknown.h>

// A value that holds one 32-bit integer for other modules, which give the number its meaning. Scripts can't name
// its type or make one. Values compare by their numbers; their hashes are those of their identities.

namespace vorn {

inline constexpr GUID kIntegerValueTypeId = "1e3f1667-0f5b-4ad2-999d-2ea46893f901"_guid;
inline constexpr GUID kIntegerValueClsid = "b426cd85-7f20-43c4-bc43-b8581181937b"_guid;

struct VORN_API IIntegerValue : IUnknown {
  static constexpr GUID kIid = "41cae21f-83ae-4205-9930-1ebccbeb5235"_guid;

  virtual int32_t value() = 0;
  virtual void setValue(int32_t value) = 0;
};

}  // namespace vorn
