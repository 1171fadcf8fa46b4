#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <unwind.h>

namespace vorn::platform {

/// Where a walk of the stack is, for visit_call_stack_frame.
struct CallStackWalk {
  std::span<uint64_t> frames;
  uint64_t skip;
  size_t count = 0;
};

_Unwind_Reason_Code visit_call_stack_frame(_Unwind_Context* context, void* walk);

/// Fills `frames` with return addresses of the calling stack and gives their number. The first is the one into the
/// caller, unless `skip` leaves out that many. Allocates nothing.
///
/// Always inlined: the walk then starts in the caller's frame, and no frame of its own costs the unwinder a look-up.
[[gnu::always_inline]] inline size_t capture_call_stack(uint64_t skip, std::span<uint64_t> frames) noexcept {
  CallStackWalk walk{frames, skip};
  _Unwind_Backtrace(visit_call_stack_frame, &walk);
  return walk.count;
}

}  // namespace vorn::platform
