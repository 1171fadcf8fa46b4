#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/com/unknown.h>
#include <vorn/threads/thread.h>

namespace vorn {

/// Supplies the system threads on which Thread objects run. Thread calls it; nobody else has to.
struct IThreadRunner : IUnknown {
  static constexpr GUID kIid = "3920dd3d-82c7-45ad-bd1d-8fdb7be37c6f"_guid;

  /// Has `thread->threadMain()` run with the thread and `process` current.
  virtual void start(SCOM_Process* process, Thread* thread) = 0;

  /// The same for `timerMain` at every tick. Returns a handle that must reach `stopTimer` once, or 0 on failure.
  virtual uint64_t startTimer(SCOM_Process* process, Thread* thread) = 0;

  virtual void stopTimer(uint64_t timer, Thread* thread) = 0;

  /// See set_thread_mode.
  virtual void setThreadMode(Thread::PoolType type, uint32_t minimumIdle, int32_t maximumIdle, bool highPriority) = 0;
};

VORN_API IThreadRunner& thread_runner(Thread::PoolType type);

/// Gives a pool type a pool of its own, or changes that pool. Thread::kWorkItems has none.
///
/// A new pool starts with `maximumIdle` workers. Workers beyond that number end after 20 idle seconds; -1 keeps them
/// all. With a `minimumIdle` above 0, workers are made ahead of need in the background, and a start waits for one.
/// `highPriority` applies to workers made from now on, where the system grants it.
///
/// There is no maximum of running workers: a start that finds no idle worker makes one, so 400 threads started in a
/// loop may run on as many system threads. To bound the work, start as many threads as may run at once and let each
/// take the next piece of work from a shared counter or queue until none is left.
VORN_API void set_thread_mode(Thread::PoolType type, int32_t minimumIdle, int32_t maximumIdle, bool highPriority);

}  // namespace vorn
