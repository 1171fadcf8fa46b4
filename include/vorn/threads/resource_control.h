#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include <tsu/export.h>
#include <vorn/base/com/guid.h>
#include <vorn/base/strings.h>

// A thread that creates a statistics record for itself has its memory, file traffic and stack depth accounted, and can
// put limits on its memory. On a thread without a record these functions do nothing.
//
//     constexpr GUID kRequestLimit = "40fa6fe7-22c4-4444-bbb0-afdc120d4d7b"_guid;  // the limit's own
//     const ThreadResourceControl control;
//     resource_control_start(kRequestLimit, 64 << 20, 0);
//     serve(request);
//     resource_control_finish(kRequestLimit);

namespace vorn {

/// What a thread has consumed in safe mode.
struct SafeModeCounters {
  int64_t memory = 0;
  uint64_t read = 0;
  uint64_t written = 0;
  uint64_t milliseconds = 0;
  uint64_t cpuTime = 0;  ///< In units of 100 ns.
};

/// The sum over the finished safe-mode periods of one name.
struct SafeModeTotal {
  SafeModeCounters counters;
  WString name;
};

/// What a thread has consumed since one of its limits was started. Each block counts with 16 extra bytes, and a
/// release counts for the thread that makes it.
struct ThreadStat {
  void* handle = nullptr;
  GUID id = kNullGuid;
  int64_t memory = 0;
  int64_t peak = 0;
  uint64_t read = 0;
  uint64_t written = 0;
  uint64_t cpuTime = 0;  ///< Over the system thread's whole life, in units of 100 ns.
  std::map<WString, SafeModeTotal> safeModeTotals;
  SafeModeCounters safeMode;  ///< Of the period under way, whose two times are the clocks' readings at its start.
  WString safeModeName;
};

/// Gives the calling system thread a fresh record, in place of any that it has.
VORN_API void start_thread_resource_control();

/// Keeps a record for a scope.
class VORN_API ThreadResourceControl {
 public:
  ThreadResourceControl();
  ThreadResourceControl(const ThreadResourceControl&) = delete;
  ThreadResourceControl& operator=(const ThreadResourceControl&) = delete;
  ~ThreadResourceControl();
};

/// Starts or restarts the limit `id`, with `adjust` bytes counted as used already; an eleventh ID is ignored. Returns
/// the handle by which other threads can ask about this one, or null without a record.
///
/// The first allocation that passes a limit by more than a tenth is reported to the technological log and fails as out
/// of memory. Later ones pass, so that the thread can unwind, until all its limits are finished.
VORN_API void* resource_control_start(const GUID& id, uint64_t limit, int64_t adjust);
VORN_API void resource_control_finish(const GUID& id);

/// About the calling thread, with a CPU time of 0. Nothing if it has no such limit.
VORN_API std::optional<ThreadStat> resource_control_current(const GUID& id);

/// About any thread: the caller sets `handle` and `id`. If either is unknown, `stat` stays as it is. The CPU time is
/// never touched.
VORN_API void resource_control_current(ThreadStat& stat);

/// The same, and for a known handle also the CPU time of the system thread `threadId`: 0 if there is no such thread.
VORN_API void resource_control_current_with_cpu_time(ThreadStat& stat, uint64_t threadId);

/// False when no more than the last 320 KB of the stack are left. The caller decides what to raise, usually a
/// StackOverflowException.
[[nodiscard]] VORN_API bool check_stack_overflow() noexcept;

/// Files report each successful read and write of the system.
VORN_API void on_read(uint64_t bytes) noexcept;
VORN_API void on_write(uint64_t bytes) noexcept;

}  // namespace vorn
