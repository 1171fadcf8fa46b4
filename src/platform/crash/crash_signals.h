#pragma once

#include <cstdint>

// The signals of a crash: SIGSEGV, SIGBUS, SIGILL and SIGFPE.

namespace vorn::platform {

/// The platform's codes of a crash.
inline constexpr uint32_t kCrashAccessViolation = 0xC0000005;
inline constexpr uint32_t kCrashIllegalInstruction = 0xC000001D;
inline constexpr uint32_t kCrashDivideByZero = 0xC0000094;
inline constexpr uint32_t kCrashFloatingPoint = 0xC0000090;
inline constexpr uint32_t kCrashStackOverflow = 0xC00000FD;
inline constexpr uint32_t kCrashInPageError = 0xC0000006;

/// What the handler learns of one crash.
struct CrashSignal {
  int signal = 0;
  void* info = nullptr;     ///< siginfo_t
  void* context = nullptr;  ///< ucontext_t
};

using CrashHandler = void (*)(const CrashSignal& crash) noexcept;

/// Installs `handler` for the four signals, on the thread's alternate stack; the first call keeps the handlers that it
/// replaces.
void install_crash_handler(CrashHandler handler) noexcept;

/// Hands the crash to the handler that install_crash_handler() replaced; with none, does what the plain form does.
void chain_crash_signal(const CrashSignal& crash) noexcept;

/// Restores the signal's default action and raises it again as the handler returns, so that the process ends as the
/// system ends a crashed one, with its core where the system asks for one.
void end_by_default_action(const CrashSignal& crash) noexcept;

/// The platform's code for the crash: a SIGSEGV next to the thread's stack limit is the stack overflow.
uint32_t crash_code(const CrashSignal& crash) noexcept;

/// The address of the instruction that failed.
uint64_t crash_address(const CrashSignal& crash) noexcept;

/// Notes the calling thread's stack, which crash_code() needs to tell an overflow; call it before any crash.
void note_thread_stack() noexcept;

/// Calls `body` with the calling thread's context (a ucontext_t) as it is at the call.
void with_current_context(void (*body)(void* context)) noexcept;

/// The calling thread's id.
uint32_t current_thread_id() noexcept;

}  // namespace vorn::platform
