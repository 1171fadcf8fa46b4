#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/strings.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/threads/crash_handlers.h>

// Crash dumps: ELF cores that gdb reads, written when a thread crashes or the run time ends the process, and on
// request for another process (dump_process in <vorn/host/processes/processes.h>). Names, contents and the external
// dumper's arguments are described in docs/formats/crash_dumps.md. Nothing here raises: every failure is reported on an
// error log and to the tech-log handler.

namespace vorn {

/// A log of failures that only grows, with the lock of its writers.
struct ErrDescr {
  WString text;
  RWMutex lock;
};

/// The process's dump error log.
VORN_API ErrDescr& dump_error_log() noexcept;

/// Dump types: 0 is every thread's registers and stack and the list of mapped files; the bits add memory.
inline constexpr uint32_t kDumpWithFileData = 0x1;   ///< the writable data of mapped files
inline constexpr uint32_t kDumpWithAllMemory = 0x2;  ///< all readable memory

/// Installs the crash filter for the process, once, and sees that the terminate routine is installed. With
/// `terminate` the process ends with exit code 1 after a crash's dump; a stack overflow ends it in any case. Without
/// it the crash goes on as the system handles it.
VORN_API void setUnhandledExceptionFilter(bool terminate);

/// Writes one core of process `processId` (0 for this one) to `path`, stopping its threads with ptrace. With
/// `exception`, thread `threadId` (0 for the calling one) stands first with the registers of the crash; for another
/// process `exception` is the address of the record in that process, as its external dumper is given it. False,
/// with a report appended to `errors`, on failure.
VORN_API bool WriteDump(uint32_t dumpType, const WString& path, const CrashRecord* exception, uint32_t processId,
                        uint32_t threadId, ErrDescr& errors);

/// Appends to `out`, on a line of its own, the text of the resource key used as a format for `argument`, then the
/// description of the system error `error` (nothing for 0).
VORN_API void write_call_message(int32_t error, const char* key, const char16_t* argument, WString& out);

}  // namespace vorn
