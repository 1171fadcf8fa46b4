#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/io/writer.h>

// The process's standard output and standard error as writers, and the console's control events.
//
// The control events are signals: Ctrl+C (SIGINT) and SIGQUIT give kConsoleEventInterrupt, SIGHUP kConsoleEventClose
// and SIGTERM kConsoleEventShutdown. Handlers run on a thread of the module, never in signal context: the module's
// signal handler only wakes that thread, through a pipe. It is installed with SA_RESTART and may run on any thread,
// where a call that the system doesn't restart after a handler, such as poll() or nanosleep(), fails with EINTR. The
// module blocks none of these signals on any thread, so a child process, however it is started and from whichever
// thread, hears them as it would without the module; and its own thread hears them even when every thread of the host
// blocks them. When no handler handles a signal, it acts as it would have without them, its sender told as the system
// told it: an unhandled Ctrl+C ends the program. A disposition that the host sets after the module took a signal is
// the host's from then on. Only run_service keeps its stop signals from ending the program until it
// returns. A process forked without exec has no such thread: each signal acts on it as it did before the first handler
// came, and its handlers don't hear them.

namespace vorn {

inline constexpr uint32_t kConsoleEventInterrupt = 1;
inline constexpr uint32_t kConsoleEventClose = 2;
inline constexpr uint32_t kConsoleEventLogOff = 4;  ///< Never given here.
inline constexpr uint32_t kConsoleEventShutdown = 8;

/// Implemented by whoever wants the console's control events.
struct IOxConsoleEventHandler : IUnknown {
  static constexpr GUID kIid = "3105c58d-0e58-495e-9cc6-5a4b50a8de58"_guid;

  /// Returns 1 when it has dealt with the event. Every handler hears every event, in no promised order.
  virtual uint32_t handle(uint32_t event) = 0;
};

/// Adds a handler once; the registry doesn't count it, so revoke it before it goes. Any thread, even a handler, may
/// register and revoke, and a handler revoked during an event may still hear that event.
VORN_API void ox_console_register_handler(IOxConsoleEventHandler* handler);
VORN_API void ox_console_revoke_handler(IOxConsoleEventHandler* handler);

/// The calling thread's standard streams.
///
/// Lines end in "\n" whether a stream is a terminal, a file or a pipe. Text is written in the character set of the
/// user's locale, the codeset of LC_ALL, LC_CTYPE or LANG, else UTF-8. A writer holds back at
/// most 256 units before it writes, and after its first 256 units it writes at every call.
struct IConsole : IUnknown {
  static constexpr GUID kIid = "abeb3d89-674d-4a0b-8692-491989e83a98"_guid;

  /// Borrowed; the console keeps it.
  virtual IWriter* out() = 0;
  /// Not supported: throws UnsupportedOperationException.
  virtual IWriter* in() = 0;
  /// Borrowed; the console keeps it.
  virtual IWriter* err() = 0;
};

/// The process's console service, found through `get_service<IConsoleService>()`.
struct IConsoleService : IUnknown {
  static constexpr GUID kIid = "eff8cf59-d028-4963-a773-421d47147fdd"_guid;

  /// The calling thread's console, borrowed; it lives as long as the thread's local data.
  virtual IConsole* threadConsole() = 0;
};

inline constexpr GUID kConsoleServiceClsid = "26267db2-2498-40e1-8fe2-c661815d3129"_guid;

}  // namespace vorn
