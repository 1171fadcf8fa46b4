#pragma once

#include <memory>

#include "platform/threads/event.h"
#include "platform/threads/thread.h"
#include "threads/thread_job.h"

namespace vorn {

class WorkerPool;

/// A system thread that runs one job after another and goes back to its pool in between. It holds itself for as long
/// as that thread runs.
class Worker {
 public:
  /// A new, idle worker. When the system has no thread to give, the failure is reported and the process ends.
  static std::shared_ptr<Worker> spawn(WorkerPool& pool, bool highPriority);

  /// Hands an idle worker a job, and returns once the job is current there. With `timerStop` the job is a timer that
  /// ticks until that event is raised.
  void assign(ThreadJob job, std::shared_ptr<platform::Event> timerStop);

  /// Ends an idle worker and waits for its thread.
  void retire() noexcept;

 private:
  struct Assignment {
    ThreadJob job;
    std::shared_ptr<platform::Event> timerStop;
    platform::Event taken;
  };

  /// False when the worker was retired instead.
  bool runNextJob();

  platform::SystemThread thread_;
  platform::Event wakeUp_;
  Assignment* assignment_ = nullptr;  ///< On the stack of whoever waits in `assign`.
};

/// Starts a thread that the pools can't do without: a failure is reported to the tech log and ends the process.
void start_vital_thread(platform::SystemThread& thread, std::function<void()> body);

}  // namespace vorn
