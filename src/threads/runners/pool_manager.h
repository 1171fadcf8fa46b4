#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <vorn/base/com/implements.h>
#include <vorn/threads/thread_runner.h>

#include "platform/threads/event.h"
#include "platform/threads/thread.h"
#include "threads/runners/worker_pool.h"

namespace vorn {

/// Runs threads on the workers of their pool type. From the first start on, a maintenance thread keeps every pool
/// between its minimum and its maximum.
class PoolManager final : public ImplementsOwned<PoolManager, IThreadRunner> {
 public:
  PoolManager();

  void start(SCOM_Process* process, Thread* thread) override;
  uint64_t startTimer(SCOM_Process* process, Thread* thread) override;
  void stopTimer(uint64_t timer, Thread* thread) override;
  void setThreadMode(Thread::PoolType type, uint32_t minimumIdle, int32_t maximumIdle, bool highPriority) override;

  /// Ends the maintenance thread and the idle workers.
  void close();

 private:
  void assign(SCOM_Process* process, Thread* thread, std::shared_ptr<platform::Event> timerStop);
  WorkerPool& poolFor(Thread::PoolType type);
  std::vector<WorkerPool*> allPools();
  void maintain();

  platform::Event maintenanceNeeded_;
  platform::SystemThread maintenanceThread_;
  std::once_flag maintenanceStarted_;
  std::atomic<bool> closing_ = false;
  IRWMutexSimpleImpl mutex_;
  std::map<Thread::PoolType, WorkerPool> pools_;  ///< Only grows, so a pool may be used outside the lock.
};

}  // namespace vorn
