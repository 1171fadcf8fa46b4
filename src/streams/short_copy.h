#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>

// Copying for items so short that the mispredicted end of a loop would cost more than the work.

namespace vorn {

constexpr size_t kShortCopy = 64;

/// Copies up to kShortCopy bytes in two overlapping moves, which costs less than a call of `memcpy`.
template <size_t kStep = 1>
[[gnu::always_inline]] inline void copy_short(char* to, const char* from, size_t count) noexcept {
  if constexpr (2 * kStep < kShortCopy) {
    if (count > 2 * kStep) return copy_short<2 * kStep>(to, from, count);
  }
  if (kStep == 1 && count == 0) return;
  std::memcpy(to, from, kStep);
  std::memcpy(to + count - kStep, from + count - kStep, kStep);
}

/// Covers `count` units with calls of `handle(offset, length)`. The length is a constant, 4 if there are that many
/// units and else 1; the last run may overlap the one before it.
void for_each_run(size_t count, auto handle) {
  constexpr std::integral_constant<size_t, 4> kRun;
  if (count < kRun) {
    for (size_t offset = 0; offset < count; ++offset) handle(offset, std::integral_constant<size_t, 1>());
    return;
  }
  handle(0, kRun);
  for (size_t offset = kRun; offset < count - kRun; offset += kRun) handle(offset, kRun);
  handle(count - kRun, kRun);
}

/// Copies units to a narrower or a wider type.
template <class From, class To>
void convert_units(const From* from, size_t count, To* to) {
  for_each_run(count, [=](size_t offset, auto length) {
    From run[length];
    std::memcpy(run, from + offset, sizeof run);
    for (size_t i = 0; i < length; ++i) to[offset + i] = static_cast<To>(run[i]);
  });
}

}  // namespace vorn
