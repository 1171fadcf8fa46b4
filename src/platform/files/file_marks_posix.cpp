#include <algorithm>
#include <atomic>

#include <fcntl.h>
#include <unistd.h>

#include "platform/files/file_marks.h"
#include "platform/files/posix_calls.h"

namespace vorn::platform {
namespace {

constexpr uint64_t kAreaSize = 0x3C6E'F372'FE94'F82B;
constexpr uint64_t kSharingBytes = 2 * kAreaSize;

/// The system's way of saying "every offset".
constexpr Marks::Span kEverything{0, 0};

int control(int descriptor, int command, flock& lock) noexcept {
  return uninterrupted([&] { return ::fcntl(descriptor, command, &lock); });
}

flock lock_of(const Marks::Span& span, int16_t type) noexcept {
  return {.l_type = type,
          .l_whence = SEEK_SET,
          .l_start = static_cast<off_t>(span.start),
          .l_len = static_cast<off_t>(span.length),
          .l_pid = 0};
}

bool set_lock(int descriptor, const Marks::Span& span, int16_t type) noexcept {
  flock lock = lock_of(span, type);
  return control(descriptor, F_OFD_SETLK, lock) == 0;
}

/// Whether the system's lock reaches where no mark does: to the end of the file (a length of 0), or past the sharing
/// bytes.
bool is_foreign(const flock& lock) noexcept {
  constexpr uint64_t kEndOfMarks = kSharingBytes + 4;
  const auto start = static_cast<uint64_t>(lock.l_start);
  const auto length = static_cast<uint64_t>(lock.l_len);
  return length == 0 || start >= kEndOfMarks || length > kEndOfMarks - start;
}

ErrorCode find_marks(int descriptor, const Marks& rivals, ForeignLocks foreign) noexcept {
  for (const Marks::Span& span : rivals) {
    flock lock = lock_of(span, F_WRLCK);
    if (control(descriptor, F_OFD_GETLK, lock) != 0) return last_error();
    if (lock.l_type == F_UNLCK || (foreign == ForeignLocks::Pass && is_foreign(lock))) continue;
    return kErrorLockViolation;
  }
  return 0;
}

ErrorCode set_marks(int descriptor, const Marks& own) noexcept {
  for (const Marks::Span& span : own) {
    // A file that the user may not read takes only write locks, which is stricter than asked but safe.
    if (set_lock(descriptor, span, F_RDLCK) || (errno == EBADF && set_lock(descriptor, span, F_WRLCK))) continue;
    return errno == EAGAIN || errno == EACCES ? kErrorLockViolation : last_error();
  }
  return 0;
}

/// Pauses for an unpredictable few microseconds, so that two rivals fall out of step.
void step_aside() noexcept {
  constexpr uint32_t kLongestPause = 199;
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  ::usleep(static_cast<uint32_t>(now.tv_nsec) % kLongestPause);
}

}  // namespace

Marks Marks::ofOpening(Access access, Access sharing) noexcept {
  return ofSharingBytes({includes(access, Access::Read), !includes(sharing, Access::Write),
                         includes(access, Access::Write), !includes(sharing, Access::Read)});
}

Marks Marks::againstOpening(Access access, Access sharing) noexcept {
  return ofSharingBytes({!includes(sharing, Access::Read), includes(access, Access::Write),
                         !includes(sharing, Access::Write), includes(access, Access::Read)});
}

Marks Marks::ofRange(uint64_t offset, uint64_t length, LockType type) noexcept {
  Marks marks;
  marks.addRange(offset, length, type);
  return marks;
}

Marks Marks::againstRange(uint64_t offset, uint64_t length, LockType type) noexcept {
  Marks marks = ofRange(offset, length, LockType::Exclusive);
  if (type == LockType::Exclusive) marks.addRange(offset, length, LockType::Shared);
  return marks;
}

Marks Marks::ofSharingBytes(const std::array<bool, 4>& wanted) noexcept {
  Marks marks;
  for (size_t byte = 0; byte < wanted.size(); ++byte) {
    if (wanted[byte]) marks.add(kSharingBytes + byte, 1);
  }
  return marks;
}

void Marks::addRange(uint64_t offset, uint64_t length, LockType type) noexcept {
  const uint64_t area = type == LockType::Exclusive ? 0 : kAreaSize;
  const uint64_t start = offset % kAreaSize;
  const uint64_t beforeWrap = std::min(length, kAreaSize - start);
  add(area + start, beforeWrap);
  if (beforeWrap < length) add(area, length - beforeWrap);
}

// Neighbours are joined, since each span costs a system call.
void Marks::add(uint64_t start, uint64_t length) noexcept {
  if (count_ != 0 && spans_[count_ - 1].start + spans_[count_ - 1].length == start) {
    spans_[count_ - 1].length += length;
  } else {
    spans_[count_++] = {start, length};
  }
}

// Looking after announcing means that two rivals can't both miss each other. They may both withdraw, but then the one
// that looks last finds the way clear.
ErrorCode claim_marks(int descriptor, const Marks& own, const Marks& rivals, ForeignLocks foreign) noexcept {
  // The marks of a claim that is bound to fail turn others away while they last. Looking beforehand prevents that, at
  // the price of a system call, which a process pays once it has met a rival.
  static constinit std::atomic<bool> metRival = false;
  for (;; step_aside()) {
    if (metRival.load(std::memory_order_relaxed)) {
      if (const ErrorCode error = find_marks(descriptor, rivals, foreign)) return error;
    }
    const ErrorCode refusal = set_marks(descriptor, own);
    if (refusal == 0 && find_marks(descriptor, rivals, foreign) == 0) return 0;
    clear_marks(descriptor, own);
    if (refusal != 0) return refusal;
    metRival.store(true, std::memory_order_relaxed);
  }
}

void clear_marks(int descriptor, const Marks& own) noexcept {
  for (const Marks::Span& span : own) set_lock(descriptor, span, F_UNLCK);
}

void clear_all_marks(int descriptor) noexcept { set_lock(descriptor, kEverything, F_UNLCK); }

}  // namespace vorn::platform
