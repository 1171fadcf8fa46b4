#pragma once

#include <atomic>
#include <cstdint>

#include "platform/clock.h"

namespace vorn::platform {

/// A word on which threads can sleep until another thread changes it.
using FutexWord = std::atomic<uint32_t>;

/// Who may wait on a word: the threads of this process, or of every process that maps its memory.
enum class FutexScope { Process, System };

/// Sleeps while `word` holds `expected`. May return without a cause; false once the deadline has passed.
bool futex_wait(const FutexWord& word, uint32_t expected, Deadline deadline = Deadline::never(),
                FutexScope scope = FutexScope::Process) noexcept;

/// Waking uses only the word's address, so it may follow the very store that lets another thread destroy the word.
void futex_wake_one(const FutexWord* word, FutexScope scope = FutexScope::Process) noexcept;
void futex_wake_all(const FutexWord* word, FutexScope scope = FutexScope::Process) noexcept;

/// Tells the processor that the calling thread is spinning.
inline void processor_pause() noexcept {
#if defined(__x86_64__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace vorn::platform
