#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/files/file.h"

// Sharing modes and range locks, built on the system's open-file-description locks.
//
// The system grants a write lock only to a descriptor that can write, but lets any descriptor ask whether somebody else
// holds a lock. So every lock taken here is a read lock, a "mark" that merely announces something, and the rules are
// applied by looking for the marks of others. The offsets of a file are divided into three areas:
//
//   0                 exclusive ranges, each at its offset modulo kAreaSize
//   kAreaSize         shared ranges, likewise
//   2 * kAreaSize     four bytes: "reads", "denies writing", "writes", "denies reading"
//
// No range that a caller locks can therefore meet a sharing mark. Ranges that lie a multiple of the size apart
// do conflict; it is far from any round number, so that the offsets that protocols choose (near 0, 2^32 and 2^63)
// don't.

namespace vorn::platform {

/// A few stretches of a file's offsets.
class Marks {
 public:
  struct Span {
    uint64_t start;
    uint64_t length;
  };

  /// What an opening announces, and what it can't tolerate in another.
  static Marks ofOpening(Access access, Access sharing) noexcept;
  static Marks againstOpening(Access access, Access sharing) noexcept;

  /// The same for a locked range, which may not wrap around 2^64.
  static Marks ofRange(uint64_t offset, uint64_t length, LockType type) noexcept;
  static Marks againstRange(uint64_t offset, uint64_t length, LockType type) noexcept;

  const Span* begin() const noexcept { return spans_.data(); }
  const Span* end() const noexcept { return spans_.data() + count_; }

 private:
  static Marks ofSharingBytes(const std::array<bool, 4>& wanted) noexcept;
  void addRange(uint64_t offset, uint64_t length, LockType type) noexcept;
  void add(uint64_t start, uint64_t length) noexcept;

  std::array<Span, 4> spans_{};
  size_t count_ = 0;
};

/// Sets `own`, or clears all of it and fails: with kErrorLockViolation if another descriptor has a mark within
/// `rivals`. Of descriptors that try at the same moment, one succeeds.
ErrorCode claim_marks(int descriptor, const Marks& own, const Marks& rivals,
                      ForeignLocks foreign = ForeignLocks::Stop) noexcept;

void clear_marks(int descriptor, const Marks& own) noexcept;
void clear_all_marks(int descriptor) noexcept;

}  // namespace vorn::platform
