#pragma once

#include <vorn/base/com/implements.h>
#include <vorn/threads/thread_runner.h>

#include "platform/threads/work_queue.h"

namespace vorn {

/// Runs the threads that name no pool: a body as a work item, a timer as a chain of delayed ones. A thread for which
/// the system has no room ends as refused.
class WorkItemRunner final : public ImplementsOwned<WorkItemRunner, IThreadRunner> {
 public:
  void start(SCOM_Process* process, Thread* thread) override;
  uint64_t startTimer(SCOM_Process* process, Thread* thread) override;
  void stopTimer(uint64_t timer, Thread* thread) override;
  void setThreadMode(Thread::PoolType, uint32_t, int32_t, bool) override {}

  /// Ends the idle system threads and refuses further work.
  void close() { queue_.close(); }

 private:
  platform::WorkQueue queue_;
};

}  // namespace vorn
