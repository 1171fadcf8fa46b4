#pragma once

#include <cstdint>
#include <initializer_list>

// Ctrl+C and its relatives. Their handler only writes to a pipe, which a thread of the module reads and hands the
// signals to the routine, so the routine never runs in signal context and may take locks. No thread of the module, nor
// of the program on the module's account, blocks them: a program that the process starts, by whatever call and from
// whatever thread, hears them as it would from a process without the module.
//
// A control signal that the program was started with ignored, as `nohup` and a shell's background jobs start it,
// stays ignored: no handler is installed for it, the routine never hears it, and the programs that the process starts
// inherit it ignored.
//
// A process forked without exec has no such thread: in it each signal acts as it did before it was taken, the routine
// never hears them, and a ControlSignalHold holds nothing.

namespace vorn::platform {

/// The signals that ask a console program to end.
enum class ControlSignal : uint8_t { Interrupt, Quit, HangUp, Terminate };

/// Receives the control signals while it lives. One object at a time.
class ControlSignals {
 public:
  /// Answers whether it has dealt with the signal. When it hasn't, the signal's previous disposition acts on it, so
  /// an unhandled Ctrl+C ends the program as it would have; unless a ControlSignalHold keeps it.
  using Routine = bool (*)(ControlSignal signal);

  /// Starts the thread that runs `routine` and installs the handlers of the signals that aren't ignored. Without a
  /// thread nothing is installed.
  explicit ControlSignals(Routine routine) noexcept;
  ControlSignals(const ControlSignals&) = delete;
  ControlSignals& operator=(const ControlSignals&) = delete;
  /// Restores the previous dispositions and ends the thread, after the routine has returned.
  ~ControlSignals();

  bool active() const noexcept { return thread_ != 0; }

 private:
  Routine routine_;
  uintptr_t thread_ = 0;

  static void* serve(void* self) noexcept;
};

/// Keeps signals taken for a call that takes them as its stop control, for as long as it lives: one that the routine
/// doesn't handle, because the call has stopped already, is dropped rather than left to its previous disposition.
/// When the hold ends, every signal that arrived before has been dealt with under it, so none that came during the
/// call ends the program after it. Holds may overlap, on any threads.
class ControlSignalHold {
 public:
  explicit ControlSignalHold(std::initializer_list<ControlSignal> signals) noexcept;
  ControlSignalHold(const ControlSignalHold&) = delete;
  ControlSignalHold& operator=(const ControlSignalHold&) = delete;
  ~ControlSignalHold();

 private:
  uint8_t held_ = 0;  ///< One bit for each ControlSignal.
};

/// Starts a program as posix_spawn does (posix_spawnp when `searchPath`), but with no signal blocked and no descriptor
/// of this process but the standard three: whatever the calling thread blocks, the program hears Ctrl+C and SIGTERM,
/// and it gets none of the process's files, sockets or locks. What the process ignores, the program ignores too.
/// Returns 0 with the child's id in `child`, or the error number.
int spawn_unmasked(int& child, const char* program, bool searchPath, char* const* arguments,
                   char* const* environment) noexcept;

}  // namespace vorn::platform
