/*
 * Reads the system's clocks and picks the Clock that clock() returns: the calling thread's
 * override first, else the one that all threads share. An override keeps the pointer it displaces
 * and puts it back at its end, so nested ones must end in reverse order. A Deadline asks the
 * current clock only how long the wait lasts, and measures that on the system's monotonic clock.
 */
#include <atomic>
#include <cerrno>
#include <ctime>
#include <utility>

#include <sched.h>

#include "platform/clock.h"

namespace vorn::platform {
namespace {

class SystemClock final : public Clock {};

constexpr SystemClock kSystemClock;
constinit std::atomic<const Clock*> activeClock = &kSystemClock;
constinit thread_local const Clock* threadClock = nullptr;

int64_t read_nanoseconds(clockid_t id) noexcept {
  timespec now{};
  clock_gettime(id, &now);
  return now.tv_sec * kNanosecondsPerSecond + now.tv_nsec;
}

}  // namespace

uint64_t Clock::monotonicNanoseconds() const noexcept {
  return static_cast<uint64_t>(read_nanoseconds(CLOCK_MONOTONIC));
}

int64_t Clock::unixMilliseconds() const noexcept {
  return read_nanoseconds(CLOCK_REALTIME) / kNanosecondsPerMillisecond;
}

void Clock::sleep(uint32_t milliseconds) const noexcept {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  timespec rest{.tv_sec = milliseconds / kMillisecondsPerSecond,
                .tv_nsec = milliseconds % kMillisecondsPerSecond * kNanosecondsPerMillisecond};
  // nanosleep writes the time left into `rest`, so a sleep broken by a signal goes on with the
  // remainder instead of starting over.
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
  }
}

const Clock& clock() noexcept { return threadClock ? *threadClock : *activeClock.load(std::memory_order_acquire); }

ClockOverride::ClockOverride(const Clock& replacement) noexcept : previous_(activeClock.exchange(&replacement)) {}

ClockOverride::~ClockOverride() { activeClock = previous_; }

ThreadClockOverride::ThreadClockOverride(const Clock& replacement) noexcept
    : previous_(std::exchange(threadClock, &replacement)) {}

ThreadClockOverride::~ThreadClockOverride() { threadClock = previous_; }

Deadline Deadline::after(uint32_t milliseconds) noexcept {
  if (milliseconds == kForever) return never();
  // 250 ms with an unchanged waitLength adds 250,000,000 ns. kForever has returned above and is
  // never scaled.
  const auto length = static_cast<uint64_t>(clock().waitLength(milliseconds) * kNanosecondsPerMillisecond);
  return Deadline(kSystemClock.monotonicNanoseconds() + length);
}

bool Deadline::hasPassed() const noexcept { return !isNever() && kSystemClock.monotonicNanoseconds() >= nanoseconds_; }

int32_t local_time_offset(int64_t unixSeconds) noexcept {
  const time_t moment = unixSeconds;
  tm fields{};
  return localtime_r(&moment, &fields) ? static_cast<int32_t>(fields.tm_gmtoff) : 0;
}

}  // namespace vorn::platform
