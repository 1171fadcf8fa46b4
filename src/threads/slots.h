#pragma once

#include <cstdint>

#include <vorn/threads/current.h>

namespace vorn {

class ThreadStatistics;
struct LongOperationCallbacks;

/// What the module keeps for each system thread. All of it is borrowed.
struct ThreadSlots {
  Thread* thread = nullptr;
  SCOM_Process* process = nullptr;
  LongOperationCallbacks* callbacks = nullptr;
  ThreadStatistics* statistics = nullptr;
};

/// What Thread::setStatisticTlsIndex calls the last of those slots.
inline constexpr uint32_t kStatisticsSlotIndex = 4;

// The allocation hooks read these, so reaching them must be a plain load: no call, and above all no allocation.
[[gnu::tls_model("initial-exec")]] inline constinit thread_local ThreadSlots threadSlots;

}  // namespace vorn
