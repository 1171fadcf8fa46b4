#pragma once

#include <algorithm>
#include <array>
#include <new>

#include <vorn/errors/stack_trace.h>

#include "platform/call_stack.h"

namespace vorn {

/// As get_stack_trace, for the function that this is inlined into: its own frame is left out, then `skip` more.
///
/// Always inlined, so that a raising error's stack is walked from its constructor on, through no frame of a helper.
[[gnu::always_inline]] inline StackTrace capture_stack_trace(uint64_t skip, uint64_t count) noexcept {
  constexpr size_t kUsualDepth = 128;
  const uint64_t withOwnFrame = std::max(skip, skip + 1);

  StackTrace trace;
  try {
    std::array<uint64_t, kUsualDepth> local;
    StackTrace larger;
    std::span<uint64_t> buffer = std::span(local).first(std::min(count, kUsualDepth));
    for (;;) {
      const auto frames = buffer.first(platform::capture_call_stack(withOwnFrame, buffer));
      trace.assign(frames.begin(), frames.end());
      if (frames.size() < buffer.size() || frames.size() == count) break;
      larger.resize(std::min(count, buffer.size() * 2));
      buffer = larger;
    }
  } catch (const std::bad_alloc&) {
    // A shorter trace serves better than a second error raised while the first is being described.
  }
  return trace;
}

}  // namespace vorn
