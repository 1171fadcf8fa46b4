#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/test_seam.h"

namespace vorn::platform {

/// The system's ID of the calling thread. Never 0.
uint64_t thread_id() noexcept;

uint64_t process_id() noexcept;

/// The number of processors that are online.
uint32_t processor_count() noexcept;

/// Kernel plus user time of the calling thread, in units of 100 ns.
uint64_t thread_cpu_time() noexcept;

/// The same for any thread of this process; nothing when there is no such thread.
std::optional<uint64_t> thread_cpu_time(uint64_t threadId) noexcept;

/// The addresses of a thread's stack, which grows from `high` down to `low`.
struct StackBounds {
  uintptr_t low;
  uintptr_t high;
};

std::optional<StackBounds> stack_bounds() noexcept;

/// Sets aside at least `bytes` of stack on which the calling thread can handle an overflow of its own. The reserve
/// only grows. Returns its previous size, or nothing on failure.
std::optional<size_t> reserve_overflow_stack(size_t bytes) noexcept;

/// Asks for a higher scheduling priority for the calling thread; the system may refuse an unprivileged process.
bool raise_thread_priority() noexcept;

/// Ends the process at once, without running destructors or exit handlers.
[[noreturn]] void exit_immediately(int exitCode) noexcept;

/// A thread of the system with a 1 MB stack. Destroying the object lets a thread that was not joined run on.
class SystemThread {
 public:
  SystemThread() = default;
  SystemThread(const SystemThread&) = delete;
  SystemThread& operator=(const SystemThread&) = delete;
  ~SystemThread();

  /// False, with the thread's last system error set, when the system has no thread to give. An exception that leaves
  /// `body` ends the process.
  [[nodiscard]] bool start(std::function<void()> body);

  /// Waits for the end of the thread, if one was started.
  void join() noexcept;

 private:
  std::optional<uintptr_t> handle_;
};

/// While an object of this class lives, SystemThread::start fails as if the system were out of threads. For tests.
class VORN_TEST_SEAM ThreadShortage {
 public:
  ThreadShortage() noexcept;
  ThreadShortage(const ThreadShortage&) = delete;
  ThreadShortage& operator=(const ThreadShortage&) = delete;
  ~ThreadShortage();
};

/// A word of which every thread has its own copy, 0 at first.
class TlsSlot {
 public:
  /// Ends the process when the system has no slot left.
  TlsSlot() noexcept;
  TlsSlot(const TlsSlot&) = delete;
  TlsSlot& operator=(const TlsSlot&) = delete;
  ~TlsSlot();

  uintptr_t get() const noexcept;
  void set(uintptr_t value) const noexcept;

 private:
  uint32_t key_ = 0;
};

/// Whether the program has no thread but the calling one. False if the system won't tell.
bool is_only_thread() noexcept;

}  // namespace vorn::platform
