#pragma once

#include <cstdint>
#include <initializer_list>

// Ctrl+C and its relatives. A thread of the module, which blocks them, reads them from a signal descriptor and hands
// them to the routine, so the routine never runs in signal context and may take locks. A thread that blocks them too
// leaves them to that thread; in any other, a handler only passes the signal on to it.
//
// A control signal that the program was started with ignored, as `nohup` and a shell's background jobs start it,
// stays ignored: no handler is installed for it, the routine never hears it, and the programs that the process starts
// inherit it ignored.
//
// A process forked without exec has no such thread: in it the signals act as they did before they were taken, the
// routine never hears them, and a ControlSignalHold holds nothing.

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

/// Keeps the control signals away from the calling thread, and from the threads that it starts meanwhile, while it
/// lives: they are left to the thread of ControlSignals. A copy that such a thread forks without exec gets back the
/// mask of the control signals that the thread had before the module first kept them away from it, so that it hears
/// them as any process does.
class ControlSignalMask {
 public:
  /// Which control signals a thread blocked of its own accord: one bit for each ControlSignal.
  using Origin = uint8_t;

  ControlSignalMask() noexcept;
  ControlSignalMask(const ControlSignalMask&) = delete;
  ControlSignalMask& operator=(const ControlSignalMask&) = delete;
  ~ControlSignalMask();

  /// What the calling thread blocked before the outermost mask on it; for a thread that a mask is keeping them from.
  static Origin origin() noexcept;
  /// Called first on a thread that was started under a mask, with its creator's origin: the thread is born with the
  /// signals blocked and keeps them so for its life.
  static void adopt(Origin origin) noexcept;

 private:
  alignas(8) unsigned char previous_[128];  ///< The thread's signal mask before.
};

/// Starts a program as posix_spawn does (posix_spawnp when `searchPath`), but with no signal blocked and no descriptor
/// of this process but the standard three: a thread that keeps the control signals away would otherwise hand that
/// mask down, and the program would never hear Ctrl+C or SIGTERM; nor does it get the process's files, sockets or
/// locks. What the process ignores, the program ignores too. Returns 0 with the child's id in `child`, or the error
/// number.
int spawn_unmasked(int& child, const char* program, bool searchPath, char* const* arguments,
                   char* const* environment) noexcept;

}  // namespace vorn::platform
