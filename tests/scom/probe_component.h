#pragma once

#include <vorn/base/com/unknown.h>
#include <vorn/scom/components.h>

namespace vorn::test {

/// A class of the test program to which a probe component reports every call of its entry point.
struct IProbeObserver : IUnknown {
  static constexpr GUID kIid = "0b5e0001-0000-4000-8000-000000000001"_guid;

  virtual void onMain(const char* component, ComponentPhase phase) = 0;
};

/// Both the class "Probe" and the service of a probe component.
struct IProbe : IUnknown {
  static constexpr GUID kIid = "0b5e0002-0000-4000-8000-000000000001"_guid;

  /// An address inside the component.
  virtual uintptr_t address() = 0;
};

inline constexpr GUID kProbeObserverClsid = "0b5e0003-0000-4000-8000-000000000001"_guid;
inline constexpr GUID kProbeClsid = "0b5e0004-0000-4000-8000-000000000001"_guid;

}  // namespace vorn::test
