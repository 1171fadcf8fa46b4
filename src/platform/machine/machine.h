#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/test_seam.h"

// What the operating system says about the machine and this process.

namespace vorn::platform {

/// The whole of a small system file, as those of /proc and /sys are; empty when it can't be read.
std::string read_system_file(const std::string& path);

/// The value of `key` in text of KEY=value lines, as os-release and /proc/PID/status-like files hold; quotes around
/// the value are removed. Nothing if no line has the key.
VORN_TEST_SEAM std::optional<std::string> key_value(std::string_view text, std::string_view key, char separator);

/// The distribution's PRETTY_NAME and the kernel release, separated by a blank; either may be missing.
std::string os_description();

/// "vendor model MHz" from the text of /proc/cpuinfo: the first processor's vendor_id, model name and cpu MHz
/// (whole), each preceded by a blank when the text is not empty. Missing fields are left out.
VORN_TEST_SEAM std::string processor_description(std::string_view cpuinfo);
std::string processor_description();

/// The number of processors in a CPU list such as "0-3,8,10-11"; nothing for a malformed list.
VORN_TEST_SEAM std::optional<uint32_t> cpu_list_count(std::string_view list);
/// The processors of a CPU list as a mask of the first 64 processors; nothing for a malformed list.
VORN_TEST_SEAM std::optional<uint64_t> cpu_list_mask(std::string_view list);

struct ProcessorCounts {
  uint32_t cores = 0;
  uint32_t logical = 0;
};

/// Online processors and the distinct (package, core) pairs among them, from the sysfs CPU topology.
std::optional<ProcessorCounts> processor_counts();

/// Memory in bytes.
struct MemoryStatus {
  uint64_t totalPhysical = 0;
  uint64_t availablePhysical = 0;
  uint64_t totalVirtual = 0;
  uint64_t availableVirtual = 0;
};

/// A field of /proc/meminfo-like text ("MemTotal:  16318276 kB"), in bytes.
VORN_TEST_SEAM std::optional<uint64_t> meminfo_bytes(std::string_view text, std::string_view key);

/// Physical memory from /proc/meminfo, bounded by the process's cgroup limit where that is smaller; virtual memory
/// is the user address space, or RLIMIT_AS when set, less what the process has mapped.
MemoryStatus memory_status();

/// The processors that the process may run on (the cgroup's effective set, else every online one), as a mask of the
/// first 64. 0 with the system error in `error` on failure.
VORN_TEST_SEAM uint64_t system_processor_mask(uint32_t& error);
/// The current thread's processors, as a mask of the first 64.
VORN_TEST_SEAM uint64_t process_processor_mask(uint32_t& error);
/// Restricts every thread of the process to the processors of `mask`; threads made later inherit it.
bool set_process_processor_mask(uint64_t mask, uint32_t& error);

/// The absolute path of the running program's file; empty if it can't be read.
std::string executable_path();

}  // namespace vorn::platform
