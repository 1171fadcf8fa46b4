#include <atomic>
#include <cstdlib>
#include <exception>

#include <vorn/threads/crash_readiness.h>

#include "platform/threads/thread.h"

namespace vorn {
namespace {

constinit std::atomic<std::terminate_handler> replacedRoutine = nullptr;

[[noreturn]] void raise_on_terminate() {
  if (const std::terminate_handler routine = replacedRoutine) routine();
  std::abort();
}

}  // namespace

void ReserveThreadStackMemory::reserve(uint32_t* bytes) noexcept {
  const std::optional<size_t> previous = platform::reserve_overflow_stack(*bytes);
  if (previous) *bytes = static_cast<uint32_t>(*previous);
  result_ = previous.has_value();
}

void setTerminateHandler() noexcept {
  platform::reserve_overflow_stack(ReserveThreadStackMemory::kStandardSize);

  // Only once, so that a routine which the host installs later stays in place.
  [[maybe_unused]] static const bool installed = [] {
    replacedRoutine = std::set_terminate(raise_on_terminate);
    return true;
  }();
}

}  // namespace vorn
