#pragma once

#include <vorn/base/com/guid.h>
#include <vorn/base/com/unknown.h>

namespace vorn {

inline constexpr GUID kThreadTokenClsid = "d595058b-d97e-4b6d-84a4-d9b7a57991cd"_guid;

/// Carries the identity of a client that one thread impersonates to another thread.
struct IThreadToken : IUnknown {
  static constexpr GUID kIid = "f66a4d0e-afc1-4f4f-a4e5-7bc3006c6f1a"_guid;

  /// Takes the calling thread's token. False when it impersonates nobody, which on Linux is always so.
  virtual bool capture() = 0;

  /// Gives the calling thread the captured token, if there is one.
  virtual void apply() = 0;

  /// Lets the calling thread act as the process again.
  virtual void revert() = 0;
};

}  // namespace vorn
