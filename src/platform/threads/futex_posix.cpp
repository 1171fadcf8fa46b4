#include <cerrno>
#include <climits>
#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/threads/futex.h"

namespace vorn::platform {
namespace {

/// Returns the call's error number, or 0. `errno` is left alone: taking a lock must not hide an earlier failure.
int futex(const FutexWord* word, int operation, FutexScope scope, uint32_t value, const timespec* until) noexcept {
  if (scope == FutexScope::Process) operation |= FUTEX_PRIVATE_FLAG;
  const int earlierError = errno;
  const int error = syscall(SYS_futex, word, operation, value, until, nullptr, FUTEX_BITSET_MATCH_ANY) < 0 ? errno : 0;
  errno = earlierError;
  return error;
}

}  // namespace

bool futex_wait(const FutexWord& word, uint32_t expected, Deadline deadline, FutexScope scope) noexcept {
  if (deadline.hasPassed()) return false;
  const timespec until{.tv_sec = static_cast<time_t>(deadline.nanoseconds() / kNanosecondsPerSecond),
                       .tv_nsec = static_cast<int64_t>(deadline.nanoseconds() % kNanosecondsPerSecond)};
  return futex(&word, FUTEX_WAIT_BITSET, scope, expected, deadline.isNever() ? nullptr : &until) != ETIMEDOUT;
}

void futex_wake_one(const FutexWord* word, FutexScope scope) noexcept { futex(word, FUTEX_WAKE, scope, 1, nullptr); }

void futex_wake_all(const FutexWord* word, FutexScope scope) noexcept {
  futex(word, FUTEX_WAKE, scope, INT_MAX, nullptr);
}

}  // namespace vorn::platform
