#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <fstream>
#include <sstream>

#include <malloc.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/machine/machine.h"
#include "platform/processes/process.h"
#include "platform/system_error.h"

namespace vorn::platform {
namespace {

constexpr uint32_t kLargestId = 2147483647;
constexpr char kZombie = 'Z';
constexpr char kDead = 'X';

std::string proc_path(uint32_t id, const char* entry) { return "/proc/" + std::to_string(id) + "/" + entry; }

/// The file's text; nothing, with the system error, when it can't be opened.
std::optional<std::string> read_proc(uint32_t id, const char* entry, uint32_t& error) {
  std::ifstream file(proc_path(id, entry), std::ios::binary);
  if (!file) {
    error = last_error();
    return std::nullopt;
  }
  std::ostringstream text;
  text << file.rdbuf();
  error = 0;
  return std::move(text).str();
}

bool send(int handle, int signal, uint32_t& error) {
  if (syscall(SYS_pidfd_send_signal, handle, signal, nullptr, 0) == 0) {
    error = 0;
    return true;
  }
  error = last_error();
  return false;
}

}  // namespace

std::optional<ProcessStat> parse_process_stat(std::string_view text) {
  // "PID (comm) S PPID ...": the name ends at the last parenthesis.
  const size_t close = text.rfind(')');
  if (close == std::string_view::npos || text.find('(') > close || close + 4 > text.size()) return std::nullopt;
  std::string_view rest = text.substr(close + 1);
  if (rest.size() < 4 || rest[0] != ' ' || rest[2] != ' ') return std::nullopt;
  ProcessStat stat;
  stat.state = rest[1];
  rest.remove_prefix(3);
  const auto [end, failure] = std::from_chars(rest.data(), rest.data() + rest.size(), stat.parent);
  if (failure != std::errc() || end == rest.data() || (end != rest.data() + rest.size() && *end != ' ')) {
    return std::nullopt;
  }
  return stat;
}

std::optional<uint64_t> private_memory_of_status(std::string_view text) {
  const auto resident = meminfo_bytes(text, "RssAnon");
  if (!resident) return std::nullopt;
  return *resident + meminfo_bytes(text, "VmSwap").value_or(0);
}

Process::~Process() {
  if (handle_ >= 0) close(handle_);
}

Process Process::open(uint32_t id, uint32_t& error) {
  Process process;
  if (id == 0 || id > kLargestId) {
    error = kErrorInvalidParameter;
    return process;
  }
  // Called directly: this C library declares the wrapper without C linkage.
  process.handle_ = static_cast<int>(syscall(SYS_pidfd_open, static_cast<pid_t>(id), 0));
  error = process.handle_ >= 0 ? 0 : last_error();
  process.id_ = id;
  return process;
}

std::optional<ProcessStat> Process::stat(uint32_t& error) const {
  const auto text = read_proc(id_, "stat", error);
  if (!text) return std::nullopt;
  // The id may have passed to a new process once ours was reaped; the signal of 0 asks whether it is still ours.
  if (!send(handle_, 0, error) && error != kErrorAccessDenied) return std::nullopt;
  const auto stat = parse_process_stat(*text);
  if (!stat) error = kErrorInvalidParameter;
  return stat;
}

std::optional<uint64_t> Process::privateMemory(uint32_t& error) const {
  const auto text = read_proc(id_, "status", error);
  if (!text) return std::nullopt;
  const auto memory = private_memory_of_status(*text);
  // A zombie's status has no memory lines at all.
  if (!memory) error = kErrorInvalidParameter;
  return memory;
}

bool Process::kill(uint32_t& error) const { return send(handle_, SIGKILL, error); }

bool Process::interrupt(uint32_t& error) const { return send(handle_, SIGINT, error); }

bool is_process_running(uint32_t id) {
  uint32_t error = 0;
  const Process process = Process::open(id, error);
  if (!process) return false;
  const auto stat = process.stat(error);
  return stat && stat->state != kZombie && stat->state != kDead;
}

std::string process_executable(uint32_t id) {
  std::string path(4096, '\0');
  const ssize_t length = readlink(proc_path(id, "exe").c_str(), path.data(), path.size());
  if (length <= 0) return {};
  path.resize(static_cast<size_t>(length));
  return path;
}

std::string process_command_line(uint32_t id) {
  uint32_t error = 0;
  std::string line = read_proc(id, "cmdline", error).value_or(std::string());
  while (!line.empty() && line.back() == '\0') line.pop_back();
  std::replace(line.begin(), line.end(), '\0', ' ');
  return line;
}

uint32_t current_process_id() noexcept { return static_cast<uint32_t>(getpid()); }

void exit_process_now(int code) noexcept { _exit(code); }

void trim_heap() noexcept { malloc_trim(0); }

}  // namespace vorn::platform
