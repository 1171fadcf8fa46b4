#include <csignal>
#include <cstring>

#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include "platform/crash/crash_signals.h"
#include "platform/files/file.h"
#include "platform/threads/thread.h"

namespace vorn::platform {
namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
/// How far below the lowest stack address a fault still counts as an overflow: the guard and a frame's reach.
constexpr uintptr_t kGuardReach = 256 * 1024;

struct sigaction replaced[std::size(kCrashSignals)];
bool installed = false;
CrashHandler current = nullptr;

thread_local uintptr_t stackLow = 0;

void on_signal(int signal, siginfo_t* info, void* context) {
  // A copy within a mapped file handles its own faults, which are no crash, through the handler that it installed.
  if (signal == SIGBUS && is_copying_mapped_file()) {
    chain_crash_signal(CrashSignal{signal, info, context});
  } else if (CrashHandler handler = current) {
    handler(CrashSignal{signal, info, context});
  }
}

const struct sigaction* replaced_for(int signal) {
  for (size_t index = 0; index < std::size(kCrashSignals); ++index) {
    if (kCrashSignals[index] == signal) return &replaced[index];
  }
  return nullptr;
}

}  // namespace

void install_crash_handler(CrashHandler handler) noexcept {
  current = handler;
  struct sigaction action {};
  action.sa_sigaction = on_signal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (size_t index = 0; index < std::size(kCrashSignals); ++index) {
    sigaction(kCrashSignals[index], &action, installed ? nullptr : &replaced[index]);
  }
  installed = true;
}

void end_by_default_action(const CrashSignal& crash) noexcept {
  signal(crash.signal, SIG_DFL);
  // A fault comes again when the instruction runs again; a signal that another process sent must be sent again.
  const auto* info = static_cast<const siginfo_t*>(crash.info);
  if (!info || info->si_code <= 0) raise(crash.signal);
}

void chain_crash_signal(const CrashSignal& crash) noexcept {
  const struct sigaction* previous = replaced_for(crash.signal);
  if (!previous || previous->sa_handler == SIG_DFL || previous->sa_handler == SIG_IGN) {
    end_by_default_action(crash);
  } else if (previous->sa_flags & SA_SIGINFO) {
    previous->sa_sigaction(crash.signal, static_cast<siginfo_t*>(crash.info), crash.context);
  } else {
    previous->sa_handler(crash.signal);
  }
}

uint32_t crash_code(const CrashSignal& crash) noexcept {
  const auto* info = static_cast<const siginfo_t*>(crash.info);
  switch (crash.signal) {
    case SIGSEGV: {
      const auto address = info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
      const bool nearStack = stackLow != 0 && address < stackLow + 4096 && address + kGuardReach >= stackLow;
      return nearStack ? kCrashStackOverflow : kCrashAccessViolation;
    }
    case SIGBUS:
      return kCrashInPageError;
    case SIGILL:
      return kCrashIllegalInstruction;
    case SIGFPE:
      return info && (info->si_code == FPE_INTDIV || info->si_code == FPE_FLTDIV) ? kCrashDivideByZero
                                                                                  : kCrashFloatingPoint;
    default:
      return kCrashAccessViolation;
  }
}

uint64_t crash_address(const CrashSignal& crash) noexcept {
  if (!crash.context) return 0;
  const auto* context = static_cast<const ucontext_t*>(crash.context);
#if defined(__x86_64__)
  return static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return context->uc_mcontext.pc;
#else
  return 0;
#endif
}

void note_thread_stack() noexcept {
  if (stackLow != 0) return;
  if (const auto bounds = stack_bounds()) stackLow = bounds->low;
}

void with_current_context(void (*body)(void* context)) noexcept {
  ucontext_t context;
  getcontext(&context);
  body(&context);
}

uint32_t current_thread_id() noexcept { return static_cast<uint32_t>(syscall(SYS_gettid)); }

}  // namespace vorn::platform
