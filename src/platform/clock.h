#pragma once

#include <cstdint>

#include "platform/test_seam.h"

namespace vorn::platform {

inline constexpr int64_t kMillisecondsPerSecond = 1000;
inline constexpr int64_t kNanosecondsPerMillisecond = 1'000'000;
inline constexpr int64_t kNanosecondsPerSecond = kMillisecondsPerSecond * kNanosecondsPerMillisecond;

/// The module's source of time. This class reads the system's clocks; a test derives from it to move time by hand or
/// to shorten long waits, and installs its object with ClockOverride.
class VORN_TEST_SEAM Clock {
 public:
  constexpr Clock() = default;
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  /// Time since an arbitrary moment. Never goes back.
  virtual uint64_t monotonicNanoseconds() const noexcept;

  /// Universal time since 1970-01-01.
  virtual int64_t unixMilliseconds() const noexcept;

  /// Blocks the calling thread. 0 only offers the processor to other threads.
  virtual void sleep(uint32_t milliseconds) const noexcept;

  /// How many milliseconds a wait with this time-out really lasts.
  virtual uint32_t waitLength(uint32_t milliseconds) const noexcept { return milliseconds; }

 protected:
  ~Clock() = default;
};

VORN_TEST_SEAM const Clock& clock() noexcept;

/// Milliseconds of the monotonic clock. The count wraps, so only unsigned differences have a meaning.
inline uint32_t tick_count() noexcept {
  return static_cast<uint32_t>(clock().monotonicNanoseconds() / kNanosecondsPerMillisecond);
}

/// Replaces the clock of every thread for a scope. The replacement must outlive the threads that may be using it.
class VORN_TEST_SEAM ClockOverride {
 public:
  explicit ClockOverride(const Clock& replacement) noexcept;
  ClockOverride(const ClockOverride&) = delete;
  ClockOverride& operator=(const ClockOverride&) = delete;
  ~ClockOverride();

 private:
  const Clock* previous_;
};

/// Replaces the clock of the calling thread alone, so the replacement may be a local. It goes before a ClockOverride.
class VORN_TEST_SEAM ThreadClockOverride {
 public:
  explicit ThreadClockOverride(const Clock& replacement) noexcept;
  ThreadClockOverride(const ThreadClockOverride&) = delete;
  ThreadClockOverride& operator=(const ThreadClockOverride&) = delete;
  ~ThreadClockOverride();

 private:
  const Clock* previous_;
};

/// The time-out that never expires.
inline constexpr uint32_t kForever = UINT32_MAX;

/// The moment, in real time, at which a wait gives up.
class Deadline {
 public:
  static constexpr Deadline never() noexcept { return Deadline(kNever); }
  static Deadline after(uint32_t milliseconds) noexcept;

  bool isNever() const noexcept { return nanoseconds_ == kNever; }
  bool hasPassed() const noexcept;

  /// The moment on the system's monotonic clock.
  uint64_t nanoseconds() const noexcept { return nanoseconds_; }

 private:
  static constexpr uint64_t kNever = UINT64_MAX;

  constexpr explicit Deadline(uint64_t nanoseconds) noexcept : nanoseconds_(nanoseconds) {}

  uint64_t nanoseconds_;
};

/// How many seconds the host's wall clock is ahead of universal time at a moment.
int32_t local_time_offset(int64_t unixSeconds) noexcept;

}  // namespace vorn::platform
