#include <algorithm>

#include <tsu/immortal.h>
#include <vorn/base/scope_exit.h>
#include <vorn/threads/thread_runner.h>

#include "platform/threads/thread.h"
#include "threads/runners/pool_manager.h"
#include "threads/runners/work_item_runner.h"

namespace vorn {
namespace {

/// Never destroyed, since threads that are busy when the module is unloaded may yet come back to their runner.
template <class Runner>
Runner& runner() {
  static tsu::Immortal<Runner> instance;
  return *instance;
}

const ScopeExit kCloseRunnersAtUnload([loadedIn = platform::process_id()] {
  if (platform::process_id() != loadedIn) return;  // A forked child has the runners' tables but not their threads.
  runner<PoolManager>().close();
  runner<WorkItemRunner>().close();
});

}  // namespace

IThreadRunner& thread_runner(Thread::PoolType type) {
  if (type == Thread::kWorkItems) return runner<WorkItemRunner>();
  return runner<PoolManager>();
}

void set_thread_mode(Thread::PoolType type, int32_t minimumIdle, int32_t maximumIdle, bool highPriority) {
  thread_runner(type).setThreadMode(type, static_cast<uint32_t>(std::max(minimumIdle, 0)), maximumIdle, highPriority);
}

}  // namespace vorn
