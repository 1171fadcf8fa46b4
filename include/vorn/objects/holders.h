#pragma once

#include <cstdint>

#include <vorn/base/com/guid.h>
#include <vorn/base/com/unknown.h>
#include <vorn/values/value.h>

// Two values that exist only for other modules to keep things in: a bag of values by number, and a holder of one
// object.

namespace vorn {

inline constexpr GUID kValueBagTypeId = "7dfba051-24ad-44e1-9483-edfdda1cafab"_guid;
inline constexpr GUID kValueBagClsid = "d25e7bd5-a4db-4e31-93a6-713cc5862b8b"_guid;

struct VORN_API IValueBag : IUnknown {
  static constexpr GUID kIid = "59235864-177a-4f55-8651-373bc2fb3d4f"_guid;

  /// The null GUID until it is set. Valid until the next setGUID().
  virtual const GUID& getGUID() = 0;
  /// False, leaving `out` alone, when the key has no value.
  virtual bool get(int32_t key, GenericValue& out) = 0;
  virtual void setGUID(const GUID& guid) = 0;
  virtual void set(int32_t key, const GenericValue& value) = 0;
};

inline constexpr GUID kObjectHolderTypeId = "c05d7c6c-3059-4f89-b814-b39e5d2b516d"_guid;
inline constexpr GUID kObjectHolderClsid = "ce910203-c93e-47bb-908d-d95e6444f7b9"_guid;

struct VORN_API IObjectHolder : IUnknown {
  static constexpr GUID kIid = "a763cfbb-f94f-4c67-8e13-0e96a3a7f353"_guid;

  /// Holds `object`, which may be null, in place of the one held before.
  virtual void attach(IUnknown* object) = 0;
  /// Borrowed.
  virtual IUnknown* held() = 0;
};

}  // namespace vorn
