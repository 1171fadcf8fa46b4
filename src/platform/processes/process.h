#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/test_seam.h"

// Other processes of the computer, found by id. Ids above 2147483647 and 0 name no process here: the system would
// take them for whole groups.

namespace vorn::platform {

/// What /proc/PID/stat says: the state letter and the parent's id.
struct ProcessStat {
  char state = 0;
  uint32_t parent = 0;
};

/// Reads the text of /proc/PID/stat, whose command name in parentheses may hold blanks and parentheses itself.
VORN_TEST_SEAM std::optional<ProcessStat> parse_process_stat(std::string_view text);

/// RssAnon plus VmSwap of /proc/PID/status text, in bytes: the memory that the process alone holds.
VORN_TEST_SEAM std::optional<uint64_t> private_memory_of_status(std::string_view text);

/// A process held open by its id, so that a later signal can't reach another process that reuses the id.
class Process {
 public:
  Process() = default;
  Process(Process&& other) noexcept : handle_(other.handle_), id_(other.id_) { other.handle_ = -1; }
  Process& operator=(Process&&) = delete;
  ~Process();

  /// Empty, with the system error in `error`, when no process has the id.
  static Process open(uint32_t id, uint32_t& error);

  explicit operator bool() const noexcept { return handle_ >= 0; }
  uint32_t id() const noexcept { return id_; }

  /// The process's state; nothing once it has gone entirely, with the system error in `error`.
  std::optional<ProcessStat> stat(uint32_t& error) const;
  /// Its private memory; nothing with the system error in `error`, access refused included.
  std::optional<uint64_t> privateMemory(uint32_t& error) const;
  /// Sends the signal that ends it at once, or the interrupt of a Ctrl+C.
  bool kill(uint32_t& error) const;
  bool interrupt(uint32_t& error) const;

 private:
  int handle_ = -1;
  uint32_t id_ = 0;
};

/// Whether the process exists and hasn't ended as a zombie.
VORN_TEST_SEAM bool is_process_running(uint32_t id);
/// The path that /proc/PID/exe links to; empty when it can't be read.
std::string process_executable(uint32_t id);

/// The arguments of its command line, separated by blanks; empty when they can't be read.
std::string process_command_line(uint32_t id);

uint32_t current_process_id() noexcept;
/// Ends this process at once, running no exit handlers.
[[noreturn]] void exit_process_now(int code) noexcept;
/// Gives the memory that the allocator holds free back to the system.
void trim_heap() noexcept;

}  // namespace vorn::platform
