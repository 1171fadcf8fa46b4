/*
 * Prepares threads so that a crash can still be handled: setTerminateHandler reserves overflow
 * stack for the calling thread and installs one terminate routine for the process. On termination
 * that routine hands a crash record to the host's filter, then calls the routine it replaced, and
 * aborts if that returns. The host's handlers and filter are kept in atomics, so one thread may
 * set them while another reads them.
 */
#include <atomic>
#include <cstdlib>
#include <exception>

#include <vorn/errors/exception.h>
#include <vorn/threads/crash_handlers.h>
#include <vorn/threads/crash_readiness.h>

#include "platform/crash/crash_signals.h"
#include "platform/threads/thread.h"

namespace vorn {
namespace {

constinit std::atomic<std::terminate_handler> replacedRoutine = nullptr;
constinit std::atomic<CrashFilter> crashFilter = nullptr;
constinit std::atomic<ICrashDumpTechLogSupport*> techLogHandler = nullptr;
constinit std::atomic<ICrashDumpTechLogSupportUI*> uiHandler = nullptr;
constinit std::atomic<ICrashDumpUILogSupport*> uiLogHandler = nullptr;

/// The run time keeps one terminate routine for the process here, so a thread's first preparation is noted apart.
thread_local bool threadPrepared = false;

[[noreturn]] void raise_on_terminate() {
  // Tested here so that no context is captured without a filter, and loaded again in the callback,
  // since the host may have cleared it meanwhile.
  if (crashFilter) {
    platform::with_current_context([](void* context) {
      if (const CrashFilter filter = crashFilter) filter(CrashRecord{kTerminateExceptionCode, 0, 0, nullptr, context});
    });
  }
  if (const std::terminate_handler routine = replacedRoutine) routine();
  std::abort();
}

}  // namespace

void ReserveThreadStackMemory::reserve(uint32_t* bytes) noexcept {
  const std::optional<size_t> previous = platform::reserve_overflow_stack(*bytes);
  // The wanted size goes in and the previous one comes out: a request for 65536 where 0 was
  // reserved leaves 0 in bytes. On failure bytes keeps the request and result_ is false.
  if (previous) *bytes = static_cast<uint32_t>(*previous);
  result_ = previous.has_value();
}

void setTerminateHandler() noexcept {
  if (!threadPrepared) {
    // Set before the event is written, so that a handler which comes back here on this thread
    // doesn't write it again.
    threadPrepared = true;
    if (ICrashDumpTechLogSupport* handler = techLogHandler) {
      try {
        handler->writeEvent(u"setTerminateHandler", u"setTerminateHandler");
      } catch (const Exception&) {  // NOLINT(bugprone-empty-catch): the host's log failing must not stop the thread
      }
    }
    platform::note_thread_stack();
  }
  platform::reserve_overflow_stack(ReserveThreadStackMemory::kStandardSize);
  install_terminate_routine();
}

void install_terminate_routine() noexcept {
  // Only once, so that a routine which the host installs later stays in place.
  [[maybe_unused]] static const bool installed = [] {
    replacedRoutine = std::set_terminate(raise_on_terminate);
    return true;
  }();
}

ICrashDumpTechLogSupport* get_handler() noexcept { return techLogHandler; }
void set_handler(ICrashDumpTechLogSupport* handler) noexcept { techLogHandler = handler; }
ICrashDumpTechLogSupportUI* get_handlerUI() noexcept { return uiHandler; }
void set_handlerUI(ICrashDumpTechLogSupportUI* handler) noexcept { uiHandler = handler; }
ICrashDumpUILogSupport* get_uilog_handler() noexcept { return uiLogHandler; }
void set_uilog_handler(ICrashDumpUILogSupport* handler) noexcept { uiLogHandler = handler; }
void set_crash_filter(CrashFilter filter) noexcept { crashFilter = filter; }

}  // namespace vorn
