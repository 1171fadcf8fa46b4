#include "threads/thread_job.h"

#include <utility>

#include <halvo/memory.h>
#include <vorn/scom/components.h>
#include <vorn/threads/crash_readiness.h>

namespace vorn {
namespace {

constinit thread_local const ThreadGroup* runningGroup = nullptr;

/// The stay of a job on a system thread.
class JobScope {
 public:
  JobScope(Thread* thread, SCOM_Process* process, const ThreadGroup* group) noexcept
      : attach_(thread, process), outerGroup_(std::exchange(runningGroup, group)) {
    setTerminateHandler();
  }
  JobScope(const JobScope&) = delete;
  JobScope& operator=(const JobScope&) = delete;

  ~JobScope() {
    runningGroup = outerGroup_;
    halvo::memory_heap().endWorkUnit();
  }

 private:
  const ThreadAttach attach_;
  const ThreadGroup* const outerGroup_;
};

}  // namespace

ThreadJob::ThreadJob(SCOM_Process* process, Thread* thread)
    : lease_(thread->group_), process_(process), components_(hold_component_libraries(process)), thread_(thread) {}

void ThreadJob::run(const Step& step) {
  const JobScope scope(thread_.get(), process_, lease_.group());
  step(*thread_);
}

void ThreadJob::finish(const Step& step) {
  // The thread's destructor may need its process and the code of a component, so it goes first and the lease last.
  const ThreadGroup::Lease lease = std::move(lease_);
  const JobScope scope(thread_.get(), process_, lease.group());
  step(*thread_);
  thread_.reset();
  components_.reset();
}

const ThreadGroup* ThreadJob::groupOfRunningJob() noexcept { return runningGroup; }

}  // namespace vorn
