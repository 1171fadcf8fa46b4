#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include <vorn/calendar/date.h>

#include "platform/clock.h"

namespace vorn::test {

/// While it lives, the time of day stands still for the calling thread.
class StoppedClock final : platform::Clock {
 public:
  explicit StoppedClock(int64_t unixMilliseconds) : now_(unixMilliseconds) {}
  explicit StoppedClock(const Date& universal) { set(universal); }

  void set(const Date& universal) {
    now_ = (universal - Date(Date::kUnixEpochTicks)).getTicks() / kTicksPerMillisecond;
  }

 private:
  int64_t unixMilliseconds() const noexcept override { return now_; }

  int64_t now_ = 0;
  platform::ThreadClockOverride override_{*this};
};

/// While it lives, the calling thread's time passes only in sleeps, which are noted and return at once.
class SkippedSleeps final : platform::Clock {
 public:
  mutable std::vector<uint32_t> sleeps;
  std::function<void()> afterSleep = [] {};

 private:
  uint64_t monotonicNanoseconds() const noexcept override { return now_; }

  void sleep(uint32_t milliseconds) const noexcept override {
    sleeps.push_back(milliseconds);
    now_ += milliseconds * uint64_t{1'000'000};
    afterSleep();
  }

  mutable uint64_t now_ = Clock::monotonicNanoseconds();
  platform::ThreadClockOverride override_{*this};
};

/// Stands still unless it is moved or slept on. It is for several threads, which may outlast a test, so make it a
/// static and install it with platform::ClockOverride.
struct HandClock final : platform::Clock {
  uint64_t monotonicNanoseconds() const noexcept override { return milliseconds * 1'000'000; }
  void sleep(uint32_t duration) const noexcept override { milliseconds += duration; }
  uint32_t waitLength(uint32_t duration) const noexcept override { return duration == skippedWait ? 1 : duration; }

  mutable std::atomic<uint64_t> milliseconds = 0;
  /// A wait with this time-out ends at once.
  std::atomic<uint32_t> skippedWait = 0;
};

}  // namespace vorn::test
