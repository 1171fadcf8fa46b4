#include <unicode/uchar.h>

#include <vorn/errors/tech_log.h>
#include <vorn/host/processes/processes.h>

#include "host/crash/crash_dump_writer.h"
#include "platform/processes/process.h"
#include "platform/system_error.h"

namespace vorn {
namespace {

/// The largest id that names one process rather than a group.
constexpr uint32_t kLargestId = 2147483647;

/// The id that the text names; 0 when it names none.
uint32_t process_id(const WString& text) {
  size_t at = 0;
  while (at < text.size() && u_isspace(text[at])) ++at;
  uint32_t id = 0;
  for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    id = id * 10 + static_cast<uint32_t>(text[at] - u'0');
    if (id > kLargestId) return 0;
  }
  return id;
}

/// Whether a call failed because the process has ended and its entries in /proc have gone.
bool has_gone(uint32_t error) {
  return error == platform::kErrorInvalidParameter || error == platform::kErrorFileNotFound;
}

/// The process, or an empty one after reporting why it couldn't be opened.
platform::Process open_process(const WString& text, uint32_t id, uint32_t& error) {
  platform::Process process = platform::Process::open(id, error);
  if (!process) log_os_error(u"OpenProcess", text, id, error);
  return process;
}

}  // namespace

int64_t process_allocated_memory(const WString& text) {
  const uint32_t id = text.empty() ? platform::current_process_id() : process_id(text);
  uint32_t error = 0;
  const platform::Process process = open_process(text, id, error);
  if (!process) return has_gone(error) ? 0 : -1;
  const auto stat = process.stat(error);
  if (!stat && !has_gone(error)) {
    log_os_error(u"GetExitCodeProcess", text, id, error);
    return -1;
  }
  if (!stat || stat->state == 'Z' || stat->state == 'X') {
    log_process_exited(u"GetExitCodeProcess", text, id);
    return 0;
  }
  const auto memory = process.privateMemory(error);
  if (!memory) {
    if (has_gone(error)) {
      log_process_exited(u"GetProcessMemoryInfo", text, id);
      return 0;
    }
    log_os_error(u"GetProcessMemoryInfo", text, id, error);
    return -1;
  }
  if (*memory == 0) log_process_exited(u"GetProcessMemoryInfo", text, id);
  return static_cast<int64_t>(*memory);
}

void trimWorkingSet() noexcept { platform::trim_heap(); }

void kill_process(const WString& text, bool dump) {
  const uint32_t id = process_id(text);
  uint32_t error = 0;
  const platform::Process process = open_process(text, id, error);
  if (!process) return;
  if (dump) write_crash_dump(id, nullptr, false, false);
  if (!process.kill(error)) log_os_error(u"TerminateProcess", text, id, error);
}

void dump_process(const WString& text, bool dev, bool forceExternal) {
  const uint32_t id = process_id(text);
  uint32_t error = 0;
  if (const platform::Process process = open_process(text, id, error))
    write_crash_dump(id, nullptr, dev, forceExternal);
}

void terminate_process(int32_t code) noexcept { platform::exit_process_now(code); }

void send_CtrlC_event(const WString& text) {
  const uint32_t id = process_id(text);
  uint32_t error = 0;
  const platform::Process process = open_process(text, id, error);
  if (process && !process.interrupt(error)) log_os_error(u"GenerateConsoleCtrlEvent", text, id, error);
}

}  // namespace vorn
