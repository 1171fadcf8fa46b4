#pragma once

#include <cstdint>

#include <halvo/monitors.h>

#include "platform/clock.h"

namespace vorn {

/// Sleeps between two attempts, with the thread's suspend monitor told.
inline void pause_thread(uint32_t milliseconds) noexcept {
  const halvo::SuspendScope suspended;
  platform::clock().sleep(milliseconds);
}

}  // namespace vorn
