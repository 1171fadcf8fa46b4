#pragma once

#include <functional>
#include <memory>

#include <vorn/threads/thread.h>

#include "threads/thread_group.h"

namespace vorn {

/// A started Thread in the hands of its runner. For as long as the job lasts the thread lives, the components of its
/// process stay loaded, and its root process does not end.
class ThreadJob {
 public:
  using Step = std::function<void(Thread&)>;

  /// Made while the thread is being started, once it is running.
  ThreadJob(SCOM_Process* process, Thread* thread);

  Thread& thread() const noexcept { return *thread_; }

  /// Runs `step` on the calling system thread, with the job's thread and process current.
  void run(const Step& step);

  /// The same for the last step, after which the job holds nothing.
  void finish(const Step& step);

  /// The group of the job that the calling system thread is running, or null.
  static const ThreadGroup* groupOfRunningJob() noexcept;

 private:
  ThreadGroup::Lease lease_;
  SCOM_Process* process_;
  std::shared_ptr<void> components_;
  SharedPtr<Thread> thread_;
};

}  // namespace vorn
