#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <vorn/base/strings.h>
#include <vorn/host/crash/crash_dumps.h>
#include <vorn/threads/crash_handlers.h>

namespace vorn {

/// Writes the dump of process `processId` with its companions (screenshot, user-interface log), as the settings of
/// the tech-log handler ask. A `dev` dump has type 0 and "_dev" in its name; `forceExternal` leaves the writing to the
/// external dumper. Reports every failure and raises nothing.
void write_crash_dump(uint32_t processId, const CrashRecord* exception, bool dev, bool forceExternal) noexcept;

/// Starts the external dumper "sekrum" in the folder "Dir/Bin" for the dump and waits for it. False, after a report,
/// when it can't be started.
bool start_external_dumper(uint32_t type, const WString& dumpPath, uint32_t processId, const CrashRecord* exception,
                           bool continuesSearch, const WString& parameters);

/// "name:0x<offset> " for each address, the offset in 16 upper-case hexadecimal digits: the module that holds it, with
/// the offset from its base when the module lies in this library's folder and 0 otherwise; "unknown" with 0 for an
/// address in no module.
WString stack_modules_text(const std::vector<uint64_t>& addresses);

/// The reports of the dump writer, each appended to `errors` on a line of its own and told to the tech-log handler.
void report_dump_error(const WString& text, ErrDescr& errors);
void report_api_call_error(uint32_t error, const WString& call, ErrDescr& errors);

/// Whether the library of the user interface's frame is loaded.
bool frame_module_loaded();

/// A path or argument as the system takes it.
std::string utf8(const WString& text);

}  // namespace vorn

namespace vorn {

void report_dump_created(const WString& path);
/// The line "<base name> enabled[ external][ screen]" or "<base name> disabled", as an exception event.
void record_dump_mode(const WString& baseName, bool enabled, bool external, bool screenshot);

}  // namespace vorn
