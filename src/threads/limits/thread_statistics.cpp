/*
 * Measures a thread's use of memory against its limits, each as the distance between a running
 * counter and the reading stored when the limit began. Counting takes no lock, but adding or
 * removing a limit and entering or leaving safe mode take the mutex, so that `read` can copy the
 * data from another thread. Safe mode counts the same traffic a second time and books it by name
 * on leaving. The stack check stands apart from this, with a budget fixed at construction.
 */
#include "threads/limits/thread_statistics.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/threads/thread.h"

namespace vorn {
namespace {

/// What is left of the stack for raising and handling an overflow.
constexpr uintptr_t kStackReserve = 0x50000;

/// Unlike the address of a local, this lies on the real stack under a sanitizer too.
[[gnu::always_inline]] inline uintptr_t stack_position() noexcept {
  return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
}

// How far the stack may still grow down from `position` before it reaches the reserve. With a low
// end of 0x100000 and a position of 0x900000, the floor is 0x150000 and the budget 0x7B0000.
// Unknown bounds give the largest budget.
uint32_t stack_budget(uintptr_t position) noexcept {
  const std::optional<platform::StackBounds> bounds = platform::stack_bounds();
  if (!bounds) return UINT32_MAX;
  const uintptr_t floor = bounds->low + kStackReserve;
  return position > floor ? static_cast<uint32_t>(std::min<uintptr_t>(position - floor, UINT32_MAX)) : 0;
}

int64_t saturated(uint64_t limit) noexcept { return static_cast<int64_t>(std::min<uint64_t>(limit, INT64_MAX)); }

// Adds a tenth: 1000 becomes 1100. Dividing first keeps the product within 64 unsigned bits even
// for INT64_MAX.
int64_t with_tolerance(int64_t limit) noexcept { return saturated(static_cast<uint64_t>(limit) / 10 * 11); }

void add(SafeModeCounters& total, const SafeModeCounters& period) noexcept {
  total.memory += period.memory;
  total.read += period.read;
  total.written += period.written;
  total.milliseconds += period.milliseconds;
  total.cpuTime += period.cpuTime;
}

}  // namespace

ThreadStatistics::ThreadStatistics() : stackStart_(stack_position()), stackBudget_(stack_budget(stackStart_)) {}

size_t ThreadStatistics::indexOf(const GUID& id) const noexcept {
  const std::span<const Limit> all = limits();
  return static_cast<size_t>(std::ranges::find(all, id, &Limit::id) - all.begin());
}

void ThreadStatistics::startLimit(const GUID& id, uint64_t limit, int64_t adjust) noexcept {
  if (limitCount_ == 0) exceeded_ = false;
  const size_t index = indexOf(id);
  // An unknown ID gets the count as its index, so a new limit is dropped when the table is full,
  // while a known one restarts in its own slot.
  if (index == kMaxLimits) return;

  // A positive `adjust` counts as used from the start: at a reading of 1000, 200 puts the base at
  // 800. The base may wrap below zero, as `difference` wraps back.
  const uint64_t base = traffic_.memory.get() - static_cast<uint64_t>(adjust);
  const ExclusiveLock lock(mutex_);
  limits_[index] = {.id = id,
                    .base = base,
                    .peak = base,
                    .soft = saturated(limit),
                    .hard = with_tolerance(saturated(limit)),
                    .readAtStart = traffic_.read.get(),
                    .writtenAtStart = traffic_.written.get()};
  if (index == limitCount_) ++limitCount_;
}

void ThreadStatistics::finishLimit(const GUID& id) noexcept {
  const std::span<Limit> rest = limits().subspan(indexOf(id));
  if (rest.empty()) return;
  const ExclusiveLock lock(mutex_);
  // Closes the gap, since the limits in use must fill the front of the array.
  std::shift_left(rest.begin(), rest.end(), 1);
  --limitCount_;
}

bool ThreadStatistics::isAboveLimit() const noexcept {
  const uint64_t memory = traffic_.memory.get();
  const auto isPassed = [memory](const Limit& limit) { return difference(memory, limit.base) > limit.soft; };
  return !exceeded_ && std::ranges::any_of(limits(), isPassed);
}

bool ThreadStatistics::isStackWithinBudget() const noexcept {
  // The stack grows downwards, so the start minus the current position is the depth.
  return difference(stackStart_, stack_position()) <= int64_t{stackBudget_};
}

void ThreadStatistics::enterSafeMode(WString name) noexcept {
  const ExclusiveLock lock(mutex_);
  safeModeStartTick_ = platform::tick_count();
  safeModeStartCpuTime_ = platform::thread_cpu_time();
  safeModeName_.swap(name);
  measuring_ = true;
}

void ThreadStatistics::leaveSafeMode() {
  // Without a start, the clocks' whole readings would be booked as a period.
  if (!std::exchange(measuring_, false)) return;

  // The two times in here are still the start readings, and the next lines replace them with the
  // time elapsed.
  SafeModeCounters period = safeModeCounters();
  period.milliseconds = platform::tick_count() - safeModeStartTick_;
  period.cpuTime = platform::thread_cpu_time() - safeModeStartCpuTime_;

  const ExclusiveLock lock(mutex_);
  safeModeTraffic_ = {};
  safeModeStartTick_ = 0;
  safeModeStartCpuTime_ = 0;
  const WString name = std::exchange(safeModeName_, {});
  // A name that was booked before keeps its entry, and the period is added to it.
  add(safeModeTotals_.try_emplace(name, SafeModeTotal{{}, name}).first->second.counters, period);
}

SafeModeCounters ThreadStatistics::safeModeCounters() const noexcept {
  return {.memory = static_cast<int64_t>(safeModeTraffic_.memory.get()),
          .read = safeModeTraffic_.read.get(),
          .written = safeModeTraffic_.written.get(),
          .milliseconds = safeModeStartTick_,
          .cpuTime = safeModeStartCpuTime_};
}

bool ThreadStatistics::read(ThreadStat& stat) const {
  // Keeps the limit table, the name and the totals still. The counters may move on meanwhile, so
  // the figures need not belong to one instant.
  const SharedLock lock(mutex_);
  const size_t index = indexOf(stat.id);
  if (index == limitCount_) return false;

  const Limit& limit = limits_[index];
  stat.memory = difference(traffic_.memory.get(), limit.base);
  stat.peak = difference(limit.peak.get(), limit.base);
  stat.read = traffic_.read.get() - limit.readAtStart;
  stat.written = traffic_.written.get() - limit.writtenAtStart;
  stat.safeModeTotals = safeModeTotals_;
  stat.safeMode = safeModeCounters();
  stat.safeModeName = safeModeName_;
  return true;
}

}  // namespace vorn
