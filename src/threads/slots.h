#pragma once

#include <vorn/threads/current.h>

namespace vorn {

class LongOperationCallbacks;
class ThreadStatistics;

/// What the module keeps for each system thread. All of it is borrowed.
struct ThreadSlots {
  Thread* thread = nullptr;
  SCOM_Process* process = nullptr;
  LongOperationCallbacks* callbacks = nullptr;
  ThreadStatistics* statistics = nullptr;
};

// The allocation hooks read these, so reaching them must be a plain load: no call, and above all no allocation.
[[gnu::tls_model("initial-exec")]] inline constinit thread_local ThreadSlots threadSlots;

}  // namespace vorn
