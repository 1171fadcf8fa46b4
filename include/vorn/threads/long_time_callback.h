#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/com/unknown.h>

namespace vorn {

/// Gets a turn whenever long-running code on its thread calls long_time_callback().
struct ILongTimeCallback : IUnknown {
  static constexpr GUID kIid = "16fc5ec4-acb5-4e43-a14a-4a31ef802749"_guid;

  virtual bool needsTime() = 0;

  /// `milliseconds` is from get_milliseconds(), or 0 unless this or an earlier callback needs the time.
  virtual void onLongTime(uint32_t milliseconds) = 0;
};

/// Registers a callback with the calling thread, to run while the process that is current now is current.
/// Registrations are counted, and each needs its own `clear`. Null is ignored.
VORN_API void set_long_time_callback(ILongTimeCallback* callback);
VORN_API void clear_long_time_callback(ILongTimeCallback* callback);

/// For long loops to call now and then; it is cheap. Checks the thread's memory limits, then runs its callbacks in the
/// order of registration. What one of them throws passes to the caller.
VORN_API void long_time_callback();

/// Whether, in all threads, long_time_callback() reports and throws a ContextException while its thread is above a
/// memory limit, without the tolerance that allocations have. Off at first.
VORN_API void setUseOnLongTimeCallback(bool use) noexcept;

/// Keeps the calling thread's callbacks from running for a scope. The limits are still checked.
class VORN_API LongTimeTempDisabler {
 public:
  LongTimeTempDisabler() noexcept;
  LongTimeTempDisabler(const LongTimeTempDisabler&) = delete;
  LongTimeTempDisabler& operator=(const LongTimeTempDisabler&) = delete;
  ~LongTimeTempDisabler();

 private:
  bool disabledHere_;
};

}  // namespace vorn
