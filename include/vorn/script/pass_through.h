#pragma once

#include <cstdint>

#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/strings.h>

namespace vorn {

/// Hooks to which other modules give their meaning, so they are known here only by their order.
struct VORN_API IPassThrough : IUnknown {
  static constexpr GUID kIid = "5f5fb07f-ca62-42ee-b03a-28aade4a408d"_guid;

  /// The object to use in place of `object`.
  virtual InterfacePtr<IUnknown> substitute1(const void* first, const void* second, IUnknown* object) = 0;
  virtual InterfacePtr<IUnknown> substitute2(const void* first, const void* second, IUnknown* object) = 0;
  virtual InterfacePtr<IUnknown> substitute3(const void* first, const void* second, IUnknown* object) = 0;
  virtual InterfacePtr<IUnknown> substitute4(const void* first, const void* second, IUnknown* object) = 0;
  virtual InterfacePtr<IUnknown> substitute5(const void* first, const void* second, IUnknown* object) = 0;

  virtual void notify1() = 0;
  virtual void notify2() = 0;
  virtual void notify3() = 0;
  virtual void notify4() = 0;
  virtual void notify5() = 0;
  virtual void notify6() = 0;
  virtual void notify7() = 0;
  virtual void notify8() = 0;
  virtual void notify9() = 0;
  virtual void notify10() = 0;
  virtual void notify11() = 0;
  virtual void notify12() = 0;

  virtual CString text() = 0;
  virtual int32_t number() = 0;
};

/// The hooks that change nothing: every object stands for itself, the text is empty and the number 0.
inline constexpr GUID kPassThroughClsid = "2093891d-02c5-4eae-a082-0111c357cbcf"_guid;

}  // namespace vorn
