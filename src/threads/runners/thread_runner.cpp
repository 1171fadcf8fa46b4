#include <algorithm>

#include <vorn/threads/thread_runner.h>

#include "platform/thread.h"
#include "threads/runners/pool_manager.h"
#include "threads/runners/work_item_runner.h"

namespace vorn {
namespace {

/// Closes a runner when the module is unloaded. The runner itself stays, since busy threads may yet come back to it.
template <class Runner>
class RunnerOwner {
 public:
  ~RunnerOwner() {
    // A forked child has the runner's tables but none of its threads.
    if (platform::process_id() == creator_) runner_.close();
  }

  static Runner& instance() {
    static Runner& runner = *::new Runner;
    static const RunnerOwner owner(runner);
    return runner;
  }

 private:
  explicit RunnerOwner(Runner& runner) : runner_(runner) {}

  Runner& runner_;
  const uint64_t creator_ = platform::process_id();
};

}  // namespace

IThreadRunner& thread_runner(Thread::PoolType type) {
  if (type == Thread::kWorkItems) return RunnerOwner<WorkItemRunner>::instance();
  return RunnerOwner<PoolManager>::instance();
}

void set_thread_mode(Thread::PoolType type, int32_t minimumIdle, int32_t maximumIdle, bool highPriority) {
  thread_runner(type).setThreadMode(type, static_cast<uint32_t>(std::max(minimumIdle, 0)), maximumIdle, highPriority);
}

}  // namespace vorn
