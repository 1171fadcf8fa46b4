/*
 * Gives each thread that asks a ThreadStatistics record, which counts its use of resources and
 * applies limits named by a GUID. The registry owns the records, while threadSlots.statistics
 * leads a thread to its own, so counting takes no registry lock. Other threads read a record
 * through its handle under the shared lock, and destroying one takes the exclusive lock. Without a
 * record the counters do nothing and no limit starts.
 */
#include <map>
#include <memory>

#include <tsu/immortal.h>
#include <vorn/threads/resource_control.h>
#include <vorn/threads/thread.h>

#include "platform/threads/thread.h"
#include "threads/limits/thread_statistics.h"
#include "threads/slots.h"

namespace vorn {
namespace {

/// Owns the records of all threads, so that one can't end while another thread reads it.
class Registry {
 public:
  ThreadStatistics* create() {
    auto record = std::make_unique<ThreadStatistics>();
    ThreadStatistics* handle = record.get();
    const ExclusiveLock lock(mutex_);
    records_.emplace(handle, std::move(record));
    return handle;
  }

  void destroy(const void* handle) noexcept {
    const ExclusiveLock lock(mutex_);
    records_.erase(handle);
  }

  /// False for an unknown handle.
  bool read(ThreadStat& stat) {
    const SharedLock lock(mutex_);
    const auto found = records_.find(stat.handle);
    if (found == records_.end()) return false;
    found->second->read(stat);
    return true;
  }

 private:
  RWMutex mutex_;
  std::map<const void*, std::unique_ptr<ThreadStatistics>> records_;
};

Registry& registry() {
  static tsu::Immortal<Registry> instance;
  return *instance;
}

void end_thread_resource_control() noexcept {
  // The slot is emptied first, since freeing the record may itself reach the release hook, which
  // must not find a record that is being destroyed.
  if (const ThreadStatistics* record = std::exchange(threadSlots.statistics, nullptr)) registry().destroy(record);
}

void measure_safe_mode(bool measure) noexcept {
  if (Thread* thread = threadSlots.thread) thread->setStatisticTlsIndex(measure ? kStatisticsSlotIndex : 0);
}

}  // namespace

void start_thread_resource_control() {
  end_thread_resource_control();
  threadSlots.statistics = registry().create();
}

ThreadResourceControl::ThreadResourceControl() { start_thread_resource_control(); }

ThreadResourceControl::~ThreadResourceControl() { end_thread_resource_control(); }

// Returns the handle by which other threads can read this record through a ThreadStat, or null if
// the thread has none.
void* resource_control_start(const GUID& id, uint64_t limit, int64_t adjust) {
  measure_safe_mode(true);
  ThreadStatistics* record = threadSlots.statistics;
  if (record) record->startLimit(id, limit, adjust);
  return record;
}

void resource_control_finish(const GUID& id) {
  measure_safe_mode(false);
  if (ThreadStatistics* record = threadSlots.statistics) record->finishLimit(id);
}

std::optional<ThreadStat> resource_control_current(const GUID& id) {
  ThreadStatistics* record = threadSlots.statistics;
  ThreadStat stat;
  stat.handle = record;
  stat.id = id;
  // Needs no registry lock, as only the thread itself ends its record.
  if (!record || !record->read(stat)) return std::nullopt;
  return stat;
}

void resource_control_current(ThreadStat& stat) { registry().read(stat); }

void resource_control_current_with_cpu_time(ThreadStat& stat, uint64_t threadId) {
  // An unknown handle leaves cpuTime as it was; a time that the platform can't give becomes 0.
  if (registry().read(stat)) stat.cpuTime = platform::thread_cpu_time(threadId).value_or(0);
}

// True means that the stack is within its budget, or that the thread has no record to judge by.
bool check_stack_overflow() noexcept {
  const ThreadStatistics* record = threadSlots.statistics;
  return !record || record->isStackWithinBudget();
}

void on_read(uint64_t bytes) noexcept {
  if (ThreadStatistics* record = threadSlots.statistics) record->countRead(bytes);
}

void on_write(uint64_t bytes) noexcept {
  if (ThreadStatistics* record = threadSlots.statistics) record->countWritten(bytes);
}

}  // namespace vorn
