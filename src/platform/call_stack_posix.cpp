#include <unwind.h>

#include "platform/call_stack.h"

namespace vorn::platform {
namespace {

struct Walk {
  std::span<uint64_t> frames;
  uint64_t skip;
  size_t count = 0;
  bool inOwnFrame = true;
};

_Unwind_Reason_Code visit_frame(_Unwind_Context* context, void* argument) {
  Walk& walk = *static_cast<Walk*>(argument);
  const uint64_t address = _Unwind_GetIP(context);
  if (address == 0 || walk.count == walk.frames.size()) return _URC_END_OF_STACK;
  if (walk.inOwnFrame) {
    walk.inOwnFrame = false;
  } else if (walk.skip > 0) {
    --walk.skip;
  } else {
    walk.frames[walk.count++] = address;
  }
  return _URC_NO_REASON;
}

}  // namespace

[[gnu::noinline]] size_t capture_call_stack(uint64_t skip, std::span<uint64_t> frames) noexcept {
  Walk walk{frames, skip};
  _Unwind_Backtrace(visit_frame, &walk);
  return walk.count;
}

}  // namespace vorn::platform
