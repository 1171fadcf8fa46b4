#pragma once

#include <algorithm>
#include <cstdint>

#include <vorn/base/com/guid.h>
#include <vorn/base/com/unknown.h>

#include "platform/clock.h"

namespace vorn::profile {

/// How long a save waits for other processes that save the same source: for the file source's lock, and for the
/// profile's new attempts after another saver has replaced the file since it was read.
inline constexpr uint32_t kSavePatienceMs = 5000;
/// How long a read waits for a saver that is moving the file.
inline constexpr uint32_t kReadPatienceMs = 1000;
/// The pauses between attempts grow from the first to the longest.
inline constexpr uint32_t kFirstPauseMs = 1;
inline constexpr uint32_t kLongestPauseMs = 50;

/// Between half of `longest` milliseconds and all of them, differing from one call to the next: a waiter that paused
/// for the same time over and over could fall into step with a saver that takes the lock at that pace, and find it
/// taken every time.
inline uint32_t varied_pause(uint32_t longest) {
  const uint32_t least = longest - longest / 2;
  return least + static_cast<uint32_t>(platform::clock().monotonicNanoseconds() % (longest - least + 1));
}

/// Calls `attempt(last)` until it answers true, with growing pauses between the calls. The call made once `patienceMs`
/// have passed has `last` true, and must not answer false.
template <class Attempt>
void patiently(Attempt attempt, uint32_t patienceMs = kSavePatienceMs) {
  const platform::Deadline deadline = platform::Deadline::after(patienceMs);
  for (uint32_t pause = kFirstPauseMs; !attempt(deadline.hasPassed()); pause = std::min(pause * 2, kLongestPauseMs)) {
    platform::clock().sleep(varied_pause(pause));
  }
}

/// Answered by a source that several processes may save at once. A write fails rather than lose what another saver
/// wrote since the source was read; the profile then reads the source again, merges it and writes once more.
struct ISaveContention : IUnknown {
  static constexpr GUID kIid = "aa404a62-ad2e-4a9d-a22b-05221df1d0d3"_guid;

  /// Whether the last write failed only because another saver had changed the data since it was read.
  virtual bool metAnotherSaver() = 0;

  /// Takes the lock that a write takes, waiting for it as the write does, and keeps it through the read that follows
  /// until the write after that read is committed, or the source is reset. No other saver can change the data between
  /// that read and that write. Called while the source is closed; throws ProfileSrcException when the lock can't be
  /// had.
  virtual void holdLock() = 0;
};

}  // namespace vorn::profile
