#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/strings.h>

// Other processes of the computer, named by an id text: blanks, then decimal digits up to the first other character.
// A text without digits, and one whose digits pass 2147483647, names no process, since the system would take 0 and
// negative ids for whole groups of processes. Failed calls are reported to the tech log and turned into the results
// below; nothing here raises.

namespace vorn {

/// The memory that the process alone holds (resident anonymous memory plus its swap), in bytes; the current process
/// for an empty text. 0 when no process has the id or it has ended ("process exited" is reported), −1 on other
/// failures, a refused access included: there is no privilege to enable here.
VORN_API int64_t process_allocated_memory(const WString& id);

/// Gives the memory that the allocator holds free back to the system.
VORN_API void trimWorkingSet() noexcept;

/// Ends the process at once, with a crash dump of it first when `dump` is set. Another process can't be given an exit
/// code here, so it ends by SIGKILL.
VORN_API void kill_process(const WString& id, bool dump);

/// Writes a crash dump of the process, as a crash of this one would (<vorn/host/crash/crash_dumps.h>): `dev` gives it
/// dump type 0 and "_dev" in its name, `forceExternal` leaves it to the external dumper. Dumping another process needs
/// the right to trace it; a refusal is reported on the dump error log.
VORN_API void dump_process(const WString& id, bool dev, bool forceExternal);

/// Ends the current process at once with `code`, running no exit handlers.
[[noreturn]] VORN_API void terminate_process(int32_t code) noexcept;

/// Sends the process the interrupt of Ctrl+C (SIGINT). The current process's own handling of it is left alone.
VORN_API void send_CtrlC_event(const WString& id);

}  // namespace vorn
