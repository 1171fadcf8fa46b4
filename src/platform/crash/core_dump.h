#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ELF core files of a process, written by this module's own code: gdb and the system's core tools read them.

namespace vorn::platform {

/// Parts of memory that a core holds besides every thread's registers and stack and the list of mapped files.
inline constexpr uint32_t kDumpFileData = 0x1;   ///< the writable data of mapped files
inline constexpr uint32_t kDumpAllMemory = 0x2;  ///< all readable memory

/// The thread whose registers are to stand first in the core, as a crash left them.
struct CrashedThread {
  uint32_t id = 0;
  int32_t signal = 0;
  /// The signal's ucontext_t in the dumped process's memory, or null for the registers that ptrace reads.
  const void* context = nullptr;
};

/// The working memory of a writer, made ready before it is needed, since a crash can't allocate. A helper process
/// shares it with the process that made it.
struct CoreDumpBuffers;

/// Maps the memory; null on failure.
CoreDumpBuffers* create_core_dump_buffers() noexcept;
void destroy_core_dump_buffers(CoreDumpBuffers* buffers) noexcept;

/// Stops every thread of process `id` with ptrace, writes its core to the open file `file`, and lets the threads go
/// on. Allocates nothing. 0, or the system error of the call that failed: a refused ptrace is kErrorAccessDenied.
uint32_t write_core_dump(uint32_t id, int file, uint32_t type, const CrashedThread& crashed,
                         CoreDumpBuffers& buffers) noexcept;

/// Copies `size` bytes at `address` in process `id` to `out`; false unless all of them could be read.
bool read_process_memory(uint32_t id, uint64_t address, void* out, size_t size) noexcept;

/// The same for the calling process, from a helper process forked for the purpose. The helper reads nothing until the
/// process has named it as the one process that may trace it, and the name is taken back once the helper has ended.
/// Allocates nothing and takes no lock, so a signal handler may call it; `buffers` must have been made before.
/// `*error` receives the failure.
bool write_own_core_dump(int file, uint32_t type, const CrashedThread& crashed, CoreDumpBuffers& buffers,
                         uint32_t* error) noexcept;

/// Makes the folder `path` and every folder above it that is missing, each readable, writable and searchable by its
/// owner alone whatever the umask; those that exist keep their mode. Allocates nothing and takes no lock, so a signal
/// handler may call it. 0, or the system error of the last folder that couldn't be made.
uint32_t create_private_folders(const char* path) noexcept;

/// Whether `path` names a regular file, no link, that this process's user owns: a core that a dumper started by this
/// process wrote, and not one that another user put at its name. Allocates nothing and takes no lock.
bool is_own_regular_file(const char* path) noexcept;

}  // namespace vorn::platform

namespace vorn::platform {

/// Starts the program `path` with `arguments` (the first is its name) and this process's environment, in which the
/// "NAME=value" entries of `variables` stand in place of any of the same names, and waits for its end at most `timeout`
/// milliseconds. With `mayTraceUs` the program may trace this process until then, where the system lets only a
/// process's ancestors do so: it is named as the one process that may, before it runs. Only the argument and
/// environment arrays are allocated, before the program is started; the start itself allocates nothing and takes no
/// lock. False with the system error in `error` when it can't be started; a time-out is no failure.
bool run_program(const std::string& path, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& variables, uint32_t timeout, bool mayTraceUs, uint32_t& error);

/// The folder that the process runs in, ending in '/'.
std::string working_folder();

}  // namespace vorn::platform
