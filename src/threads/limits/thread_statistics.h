#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>

#include <vorn/base/sync/mutex.h>
#include <vorn/threads/resource_control.h>

namespace vorn {

/// What one system thread consumes, and its memory limits. Only that thread changes the record; any may call `read`.
class ThreadStatistics {
 public:
  /// A limit that an allocation would have passed.
  struct Excess {
    int64_t hardLimit;
    int64_t used;
  };

  /// While this lives, allocations are counted but not checked.
  class Grace {
   public:
    explicit Grace(ThreadStatistics& record) noexcept
        : record_(record), wasExceeded_(std::exchange(record.exceeded_, true)) {}
    Grace(const Grace&) = delete;
    Grace& operator=(const Grace&) = delete;
    ~Grace() { record_.exceeded_ = wasExceeded_; }

   private:
    ThreadStatistics& record_;
    const bool wasExceeded_;
  };

  ThreadStatistics();

  void startLimit(const GUID& id, uint64_t limit, int64_t adjust) noexcept;
  void finishLimit(const GUID& id) noexcept;

  /// Counts a block even if it is in excess. Only the first excess is returned.
  std::optional<Excess> countAllocation(uint64_t size) noexcept {
    countMemory(weight(size));
    if (exceeded_) return std::nullopt;
    const uint64_t memory = traffic_.memory.get();
    for (Limit& limit : limits()) {
      if (difference(memory, limit.peak.get()) > 0) limit.peak.set(memory);
      if (const int64_t used = difference(memory, limit.base); used > limit.hard) [[unlikely]] {
        exceeded_ = true;
        return Excess{limit.hard, used};
      }
    }
    return std::nullopt;
  }

  void countRelease(uint64_t size) noexcept { countMemory(0 - weight(size)); }
  void countRead(uint64_t bytes) noexcept { count(&Traffic::read, bytes); }
  void countWritten(uint64_t bytes) noexcept { count(&Traffic::written, bytes); }

  /// Without the tolerance. False once an allocation has been refused.
  bool isAboveLimit() const noexcept;

  bool isStackWithinBudget() const noexcept;

  void enterSafeMode(WString name) noexcept;
  void leaveSafeMode();

  /// Fills in all that follows the ID, except the CPU time. False if no limit has that ID.
  bool read(ThreadStat& stat) const;

 private:
  /// A wrapping number with a single writer, which therefore needs no locked instruction.
  class Counter {
   public:
    Counter() = default;
    Counter(uint64_t value) noexcept : value_(value) {}
    Counter(const Counter& other) noexcept : value_(other.get()) {}
    Counter& operator=(const Counter& other) noexcept {
      set(other.get());
      return *this;
    }

    uint64_t get() const noexcept { return value_.load(std::memory_order_relaxed); }
    void set(uint64_t value) noexcept { value_.store(value, std::memory_order_relaxed); }
    void add(uint64_t amount) noexcept { set(get() + amount); }

   private:
    std::atomic<uint64_t> value_ = 0;
  };

  struct Traffic {
    Counter memory;
    Counter read;
    Counter written;
  };

  struct Limit {
    GUID id;
    uint64_t base;  ///< The reading of the memory counter at which nothing is used.
    Counter peak;
    int64_t soft;
    int64_t hard;
    uint64_t readAtStart;
    uint64_t writtenAtStart;
  };

  static constexpr size_t kMaxLimits = 10;

  static int64_t difference(uint64_t a, uint64_t b) noexcept { return static_cast<int64_t>(a - b); }

  /// An absurd request is cut down to one that is still absurd but can't wrap into a small one.
  static uint64_t weight(uint64_t size) noexcept {
    constexpr uint64_t kBlockOverhead = 16;
    constexpr uint64_t kAbsurdSize = uint64_t{1} << 62;
    return (size < kAbsurdSize ? size : kAbsurdSize) + kBlockOverhead;
  }

  void countMemory(uint64_t amount) noexcept { count(&Traffic::memory, amount); }
  void count(Counter Traffic::*counter, uint64_t amount) noexcept {
    (traffic_.*counter).add(amount);
    if (measuring_) (safeModeTraffic_.*counter).add(amount);
  }

  std::span<Limit> limits() noexcept { return {limits_.data(), limitCount_}; }
  std::span<const Limit> limits() const noexcept { return {limits_.data(), limitCount_}; }

  /// The count of limits if there is no such one.
  size_t indexOf(const GUID& id) const noexcept;

  SafeModeCounters safeModeCounters() const noexcept;

  Traffic traffic_;
  Traffic safeModeTraffic_;
  bool exceeded_ = false;
  bool measuring_ = false;
  const uintptr_t stackStart_;
  const uint32_t stackBudget_;

  mutable RWMutex mutex_;  ///< The owner takes it to change what follows, except for the counters, but not to read it.
  size_t limitCount_ = 0;
  std::array<Limit, kMaxLimits> limits_{};
  uint32_t safeModeStartTick_ = 0;
  uint64_t safeModeStartCpuTime_ = 0;
  WString safeModeName_;
  std::map<WString, SafeModeTotal> safeModeTotals_;
};

}  // namespace vorn
