/*
 * Routes each thread to the pool of its type and hands it to a worker there, for a single run or
 * as a timer with a stop event. The first job also starts the maintenance thread, which refills
 * pools as soon as one reports a shortage and trims them about once a second. `mutex_` guards only
 * the map of pools; the work on a pool is done outside it, except for creating one.
 */
#include "threads/runners/pool_manager.h"

#include <utility>

#include "threads/runners/timer_handle.h"
#include "threads/runners/worker.h"

namespace vorn {
namespace {

constexpr uint32_t kMaintenancePeriodMilliseconds = 1000;
constexpr uint32_t kTimerStopPatienceMilliseconds = 2000;

}  // namespace

// `poolFor` relies on this entry for types that were never configured.
PoolManager::PoolManager() { pools_.try_emplace(Thread::kFallbackPool, WorkerPool::Settings(), maintenanceNeeded_); }

void PoolManager::start(SCOM_Process* process, Thread* thread) { assign(process, thread, nullptr); }

uint64_t PoolManager::startTimer(SCOM_Process* process, Thread* thread) {
  const auto stop = std::make_shared<platform::Event>();
  TimerHandle handle(stop);
  // Should this throw, `handle` still owns its reference and frees it.
  assign(process, thread, stop);
  return handle.release();
}

void PoolManager::stopTimer(uint64_t timer, Thread* thread) {
  TimerHandle<platform::Event>::redeem(timer)->raise();
  // A timer that stops itself from its own tick would be waiting for its own end.
  if (current_thread() != thread) wait_unique(thread, kTimerStopPatienceMilliseconds);
}

void PoolManager::setThreadMode(Thread::PoolType type, uint32_t minimumIdle, int32_t maximumIdle, bool highPriority) {
  const WorkerPool::Settings settings{minimumIdle, maximumIdle, highPriority};
  const ExclusiveLock lock(mutex_);
  const auto [entry, isNew] = pools_.try_emplace(type, settings, maintenanceNeeded_);
  // For a known type `try_emplace` leaves the pool as it was. A new priority reaches only workers
  // spawned later.
  if (!isNew) entry->second.configure(settings);
}

void PoolManager::close() {
  for (WorkerPool* pool : allPools()) pool->close();
  std::call_once(maintenanceStarted_, [] {});  // Too late to start it from here on.
  closing_ = true;
  maintenanceNeeded_.raise();
  maintenanceThread_.join();
}

void PoolManager::assign(SCOM_Process* process, Thread* thread, std::shared_ptr<platform::Event> timerStop) {
  // Must come before `acquire`, which may block until the maintenance thread has added a worker.
  std::call_once(maintenanceStarted_, [this] { start_vital_thread(maintenanceThread_, [this] { maintain(); }); });
  poolFor(thread->poolType()).acquire()->assign(ThreadJob(process, thread), std::move(timerStop));
}

WorkerPool& PoolManager::poolFor(Thread::PoolType type) {
  const SharedLock lock(mutex_);
  const auto entry = pools_.find(type);
  return entry != pools_.end() ? entry->second : pools_.at(Thread::kFallbackPool);
}

// Copies the pointers so that callers can start and join threads without holding `mutex_`.
std::vector<WorkerPool*> PoolManager::allPools() {
  std::vector<WorkerPool*> pools;
  const SharedLock lock(mutex_);
  pools.reserve(pools_.size());
  for (auto& [type, pool] : pools_) pools.push_back(&pool);
  return pools;
}

void PoolManager::maintain() {
  for (uint32_t lastTrim = platform::tick_count(); !closing_;) {
    const uint32_t now = platform::tick_count();
    // The unsigned difference survives a wrap of the clock: from 2^32 - 1000 to 200 it is 1200, so
    // trimming is due.
    const bool mayTrim = now - lastTrim > kMaintenancePeriodMilliseconds;
    if (mayTrim) lastTrim = now;
    for (WorkerPool* pool : allPools()) {
      pool->topUp();
      if (mayTrim) pool->trim();
    }
    maintenanceNeeded_.wait(kMaintenancePeriodMilliseconds);
  }
}

}  // namespace vorn
