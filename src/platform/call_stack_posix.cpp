/*
 * Takes one frame at a time from the unwinder, counts down the skipped ones, stores the next, and
 * ends the walk at a zero address or a full span.
 */
#include "platform/call_stack.h"

namespace vorn::platform {

_Unwind_Reason_Code visit_call_stack_frame(_Unwind_Context* context, void* argument) {
  CallStackWalk& walk = *static_cast<CallStackWalk*>(argument);
  const uint64_t address = _Unwind_GetIP(context);
  if (address == 0 || walk.count == walk.frames.size()) return _URC_END_OF_STACK;
  if (walk.skip > 0) {
    --walk.skip;
  } else {
    walk.frames[walk.count++] = address;
  }
  return _URC_NO_REASON;
}

}  // namespace vorn::platform
