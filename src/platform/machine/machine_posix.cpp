#include <cerrno>
#include <charconv>
#include <climits>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "platform/machine/machine.h"
#include "platform/system_error.h"

namespace vorn::platform {
namespace {

constexpr uint32_t kMaskBits = 64;
constexpr uint64_t kKilobyte = 1024;
/// More processors than any kernel supports, which bounds the lists we read.
constexpr uint32_t kMaxProcessors = 1u << 16;

/// The highest user address of this architecture, which Linux gives every process.
#if defined(__x86_64__)
constexpr uint64_t kUserAddressSpace = 0x7FFFFFFFF000;
#elif defined(__aarch64__)
constexpr uint64_t kUserAddressSpace = 0x1000000000000;
#else
constexpr uint64_t kUserAddressSpace = uint64_t{1} << 31;
#endif

std::string_view trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

template <typename Number>
std::optional<Number> number(std::string_view text) {
  text = trim(text);
  Number value{};
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failure != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

/// The cgroup (version 2) folder of this process, ending without a separator; empty without one.
std::string cgroup_folder() {
  const std::string membership = read_system_file("/proc/self/cgroup");
  const size_t entry = membership.find("0::");
  if (entry == std::string::npos) return {};
  const size_t end = membership.find('\n', entry);
  std::string_view path(membership.data() + entry + 3,
                        (end == std::string::npos ? membership.size() : end) - entry - 3);
  if (path == "/") path = {};
  return "/sys/fs/cgroup" + std::string(path);
}

template <typename Visit>
std::optional<uint32_t> walk_cpu_list(std::string_view list, Visit visit) {
  list = trim(list);
  if (list.empty()) return std::nullopt;
  uint32_t count = 0;
  for (bool more = true; more;) {
    const size_t comma = list.find(',');
    const std::string_view range = list.substr(0, comma);
    more = comma != std::string_view::npos;
    if (more) list.remove_prefix(comma + 1);
    const size_t dash = range.find('-');
    const auto first = number<uint32_t>(range.substr(0, dash));
    const auto last = dash == std::string_view::npos ? first : number<uint32_t>(range.substr(dash + 1));
    if (!first || !last || *last < *first || *last >= kMaxProcessors) return std::nullopt;
    count += *last - *first + 1;
    for (uint32_t cpu = *first; cpu <= *last; ++cpu) visit(cpu);
  }
  return count;
}

std::string online_cpus() {
  std::string list = read_system_file(cgroup_folder() + "/cpuset.cpus.effective");
  if (trim(list).empty()) list = read_system_file("/sys/devices/system/cpu/online");
  return list;
}

uint64_t mask_of(const cpu_set_t& set) {
  uint64_t mask = 0;
  for (uint32_t cpu = 0; cpu < kMaskBits; ++cpu) {
    if (CPU_ISSET(cpu, &set)) mask |= uint64_t{1} << cpu;
  }
  return mask;
}

}  // namespace

std::string read_system_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return std::move(text).str();
}

std::optional<std::string> key_value(std::string_view text, std::string_view key, char separator) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const size_t split = line.find(separator);
    if (split == std::string_view::npos || trim(line.substr(0, split)) != key) continue;
    std::string_view value = trim(line.substr(split + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
  }
  return std::nullopt;
}

std::string os_description() {
  std::string release = read_system_file("/etc/os-release");
  if (release.empty()) release = read_system_file("/usr/lib/os-release");
  std::string text = key_value(release, "PRETTY_NAME", '=').value_or(std::string());
  utsname system{};
  if (uname(&system) == 0 && *system.release) {
    if (!text.empty()) text += ' ';
    text += system.release;
  }
  return text;
}

std::string processor_description(std::string_view cpuinfo) {
  // Only the first processor's block, which ends at the first empty line.
  const size_t blockEnd = cpuinfo.find("\n\n");
  if (blockEnd != std::string_view::npos) cpuinfo = cpuinfo.substr(0, blockEnd);
  std::string text;
  const auto add = [&text](std::string_view part) {
    if (part.empty()) return;
    if (!text.empty()) text += ' ';
    text += part;
  };
  add(key_value(cpuinfo, "vendor_id", ':').value_or(std::string()));
  add(key_value(cpuinfo, "model name", ':').value_or(std::string()));
  if (const auto mhz = key_value(cpuinfo, "cpu MHz", ':')) {
    const std::string_view whole = std::string_view(*mhz).substr(0, mhz->find('.'));
    if (const auto value = number<uint64_t>(whole)) add(std::to_string(*value) + " MHz");
  }
  return text;
}

std::string processor_description() { return processor_description(read_system_file("/proc/cpuinfo")); }

std::optional<uint32_t> cpu_list_count(std::string_view list) {
  return walk_cpu_list(list, [](uint32_t) {});
}

std::optional<uint64_t> cpu_list_mask(std::string_view list) {
  uint64_t mask = 0;
  const auto add = [&mask](uint32_t cpu) {
    if (cpu < kMaskBits) mask |= uint64_t{1} << cpu;
  };
  if (!walk_cpu_list(list, add)) return std::nullopt;
  return mask;
}

std::optional<ProcessorCounts> processor_counts() {
  std::set<std::pair<int64_t, int64_t>> cores;
  bool topologyKnown = true;
  const auto logical = walk_cpu_list(read_system_file("/sys/devices/system/cpu/online"), [&](uint32_t cpu) {
    if (!topologyKnown) return;
    const std::string folder = "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/";
    const auto package = number<int64_t>(read_system_file(folder + "physical_package_id"));
    const auto core = number<int64_t>(read_system_file(folder + "core_id"));
    if (package && core) {
      cores.emplace(*package, *core);
    } else {
      topologyKnown = false;
    }
  });
  if (!logical || *logical == 0) return std::nullopt;
  // Without a topology every processor counts as a core of its own.
  return ProcessorCounts{topologyKnown ? static_cast<uint32_t>(cores.size()) : *logical, *logical};
}

std::optional<uint64_t> meminfo_bytes(std::string_view text, std::string_view key) {
  const auto value = key_value(text, key, ':');
  if (!value) return std::nullopt;
  std::string_view digits = *value;
  const bool kilobytes = digits.size() > 3 && digits.substr(digits.size() - 3) == " kB";
  if (kilobytes) digits.remove_suffix(3);
  const auto amount = number<uint64_t>(digits);
  if (!amount) return std::nullopt;
  return kilobytes ? *amount * kKilobyte : *amount;
}

MemoryStatus memory_status() {
  MemoryStatus status;
  const std::string meminfo = read_system_file("/proc/meminfo");
  status.totalPhysical = meminfo_bytes(meminfo, "MemTotal").value_or(0);
  status.availablePhysical = meminfo_bytes(meminfo, "MemAvailable").value_or(0);
  const std::string cgroup = cgroup_folder();
  if (!cgroup.empty()) {
    // "max" is no limit, and reads as no number.
    const auto limit = number<uint64_t>(read_system_file(cgroup + "/memory.max"));
    const auto used = number<uint64_t>(read_system_file(cgroup + "/memory.current"));
    if (limit && *limit < status.totalPhysical) {
      status.totalPhysical = *limit;
      const uint64_t left = used && *used < *limit ? *limit - *used : 0;
      if (left < status.availablePhysical) status.availablePhysical = left;
    }
  }
  status.totalVirtual = kUserAddressSpace;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < status.totalVirtual) {
    status.totalVirtual = limit.rlim_cur;
  }
  const uint64_t mapped = meminfo_bytes(read_system_file("/proc/self/status"), "VmSize").value_or(0);
  status.availableVirtual = mapped < status.totalVirtual ? status.totalVirtual - mapped : 0;
  return status;
}

uint64_t system_processor_mask(uint32_t& error) {
  const auto mask = cpu_list_mask(online_cpus());
  error = mask ? 0 : kErrorNotSupported;
  return mask.value_or(0);
}

uint64_t process_processor_mask(uint32_t& error) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) {
    error = last_error();
    return 0;
  }
  error = 0;
  return mask_of(set);
}

bool set_process_processor_mask(uint64_t mask, uint32_t& error) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (uint32_t cpu = 0; cpu < kMaskBits; ++cpu) {
    if (mask & (uint64_t{1} << cpu)) CPU_SET(cpu, &set);
  }
  // The mask belongs to each thread, so every thread of the process gets it.
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) {
    error = last_error();
    return false;
  }
  error = 0;
  while (const dirent* entry = readdir(tasks)) {
    const auto thread = number<pid_t>(entry->d_name);
    // A thread that ended since the folder was read is no failure.
    if (thread && sched_setaffinity(*thread, sizeof set, &set) != 0 && errno != ESRCH && error == 0) {
      error = last_error();
    }
  }
  closedir(tasks);
  return error == 0;
}

std::string executable_path() {
  std::string path(PATH_MAX, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0) return {};
  path.resize(static_cast<size_t>(length));
  return path;
}

}  // namespace vorn::platform
