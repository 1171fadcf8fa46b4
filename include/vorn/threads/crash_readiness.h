#pragma once

#include <cstdint>

#include <tsu/export.h>

namespace vorn {

/// Sets aside stack on which the calling thread can handle an overflow of its own: its alternate signal stack, on
/// which the crash handlers run too. A handler that needs more faults rather than writing past it. The reserve only
/// grows, and lasts as long as the thread.
class VORN_API ReserveThreadStackMemory {
 public:
  /// What every thread of the module reserves.
  static constexpr uint32_t kStandardSize = 32768;

  ReserveThreadStackMemory() noexcept = default;
  explicit ReserveThreadStackMemory(uint32_t bytes) noexcept { reserve(&bytes); }

  /// On success `*bytes` becomes the size of the previous reserve.
  void reserve(uint32_t* bytes) noexcept;

  /// Not 0 when the latest request succeeded.
  int32_t StackMemoryRezerved() const noexcept { return result_; }

 private:
  int32_t result_ = 0;
};

/// Prepares the calling thread for a crash: reserves its stack and sees that the module's terminate routine is
/// installed. A thread's first call tells the tech-log handler of crash dumps (event "setTerminateHandler").
VORN_API void setTerminateHandler() noexcept;

/// Installs the module's terminate routine, once for the process. It hands the crash filter of
/// <vorn/threads/crash_handlers.h> a record of code kTerminateExceptionCode, then calls the routine that it replaced.
VORN_API void install_terminate_routine() noexcept;

}  // namespace vorn
