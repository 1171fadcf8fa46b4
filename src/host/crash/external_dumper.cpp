#include <algorithm>
#include <cstdio>
#include <map>

#include <tsu/utf8.h>
#include <vorn/host/settings/profile.h>
#include <vorn/scom/instances.h>
#include <vorn/text/compare.h>
#include <vorn/text/number_text.h>

#include "host/crash/crash_dump_writer.h"
#include "platform/call_stack.h"
#include "platform/crash/core_dump.h"
#include "platform/crash/crash_signals.h"
#include "platform/library.h"
#include "platform/processes/process.h"

namespace vorn {
namespace {

constexpr char kDumperName[] = "sekrum";
constexpr char kFrameModuleName[] = "tolvane.so";
constexpr uint32_t kDumperWait = 500000;
constexpr size_t kMostFrames = 100;
constexpr size_t kLongestEntry = 63;
/// Every local user may read a process's arguments, but only its owner its environment: the texts that may hold a
/// secret reach the dumper there, and their places among the arguments stay empty.
constexpr char kCommandLineVariable[] = "VORN_DUMPER_COMMAND_LINE=";
constexpr char kConnectionStringVariable[] = "VORN_DUMPER_CONNECTION_STRING=";

WString profile_text(IProfile* profile, const char16_t* path) {
  WString value;
  if (profile) profile->readValue(path, value);
  return value;
}

bool profile_flag(IProfile* profile, const char16_t* path) {
  bool value = false;
  if (profile) profile->readValue(path, value);
  return value;
}

/// The frames of the crashed stack, from the failed instruction on: the handler's own frames and the signal frame
/// come first and are left out.
std::vector<uint64_t> crash_frames(const CrashRecord* exception) {
  if (!exception) return {};
  uint64_t frames[kMostFrames + 32];
  const size_t count = platform::capture_call_stack(0, frames);
  std::vector<uint64_t> crashed;
  size_t first = 0;
  while (first < count && frames[first] != exception->address) ++first;
  if (first == count) first = 0;
  for (size_t index = first; index < count && crashed.size() < kMostFrames; ++index) {
    if (frames[index] != 0) crashed.push_back(frames[index]);
  }
  return crashed;
}

std::string number(uint64_t value) { return std::to_string(value); }

/// The dumper's arguments, its own name first, and the variables that it gets besides this process's environment.
class DumperCall {
 public:
  void add(std::string text) { arguments.push_back(std::move(text)); }
  /// A path or a text, which the command line of a report shows between double quotes.
  void addQuoted(std::string text) {
    quoted_.push_back(arguments.size());
    add(std::move(text));
  }

  /// The arguments as one line, those quoted between double quotes, with a blank between them when empty.
  WString commandLine() const {
    std::string line;
    for (size_t index = 0; index < arguments.size(); ++index) {
      if (index != 0) line += ' ';
      const std::string& text = arguments[index];
      const bool quote = std::ranges::find(quoted_, index) != quoted_.end();
      line += quote ? '"' + (text.empty() ? std::string(" ") : text) + '"' : text;
    }
    return tsu::from_utf8(line);
  }

  std::vector<std::string> arguments;
  std::vector<std::string> variables;

 private:
  std::vector<size_t> quoted_;
};

DumperCall dumper_call(const std::string& path, uint32_t type, const WString& dumpPath, uint32_t processId,
                       const CrashRecord* exception, bool continuesSearch, const WString& parameters,
                       IProfile* profile) {
  DumperCall call;
  call.addQuoted(path);
  call.add(number(processId));
  call.add(number(type));
  call.addQuoted(utf8(dumpPath));
  call.add(number(platform::current_thread_id()));
  call.add(number(reinterpret_cast<uintptr_t>(exception)));
  call.add(continuesSearch ? "1" : "0");
  const WString userProfile = profile_text(profile, kLocalDatabaseUserProfileDir);
  if (userProfile.empty() && parameters.empty()) return call;
  const bool frame = frame_module_loaded() && !profile_flag(profile, kPropIsHiddenMode);
  const bool quiet = profile_flag(profile, kPropDisableUnrecoverableErrorMessage);
  call.add(frame && !quiet ? "1" : "0");
  call.addQuoted({});  // the command line
  call.addQuoted({});  // the connection string
  call.addQuoted(utf8(userProfile));
  call.addQuoted(utf8(stack_modules_text(crash_frames(exception))));
  call.addQuoted(utf8(parameters));
  call.variables = {kCommandLineVariable + platform::process_command_line(platform::current_process_id()),
                    kConnectionStringVariable + utf8(profile_text(profile, kPropDatabaseLastConnectionString))};
  return call;
}

}  // namespace

std::string utf8(const WString& text) { return std::string(tsu::to_utf8(text).view()); }

bool frame_module_loaded() {
  for (const platform::MappedModule& module : platform::mapped_modules()) {
    if (equal_nocase(std::string_view(module.name), kFrameModuleName)) return true;
  }
  return false;
}

bool start_external_dumper(uint32_t type, const WString& dumpPath, uint32_t processId, const CrashRecord* exception,
                           bool continuesSearch, const WString& parameters) {
  IProfile* profile = current_service<IProfile>();
  WString folder = profile_text(profile, kPropDirBin);
  if (folder.empty()) {
    report_dump_error(u"DirBin property is empty", dump_error_log());
    return false;
  }
  if (folder.back() != u'/' && folder.back() != u'\\') folder += u'/';
  const std::string path = utf8(folder) + kDumperName;
  const DumperCall call = dumper_call(path, type, dumpPath, processId, exception, continuesSearch, parameters, profile);
  uint32_t error = 0;
  const bool dumpsThisProcess = processId == platform::current_process_id();
  if (!platform::run_program(path, call.arguments, call.variables, kDumperWait, dumpsThisProcess, error)) {
    // The secrets are in the environment, which the report leaves out.
    report_api_call_error(error, WString(u"CreateProcessW(") + tsu::from_utf8(path) + u", " + call.commandLine() + u")",
                          dump_error_log());
    return false;
  }
  return true;
}

WString stack_modules_text(const std::vector<uint64_t>& addresses) {
  const std::vector<platform::MappedModule> modules = platform::mapped_modules();
  std::map<uintptr_t, const platform::MappedModule*> byBase;
  for (const platform::MappedModule& module : modules) byBase.emplace(module.base, &module);
  const std::string& ownFolder = platform::own_folder();
  std::string text;
  for (const uint64_t address : addresses) {
    auto found = byBase.upper_bound(address);
    const platform::MappedModule* module = found == byBase.begin() ? nullptr : std::prev(found)->second;
    if (module && address >= module->base + module->size) module = nullptr;
    const bool own = module && (module->folder.empty() || module->folder == ownFolder);
    // The offset is written as a pointer is: 16 upper-case digits, as in print_stack_trace().
    char entry[kLongestEntry + 1];
    std::snprintf(entry, sizeof entry, "%s:0x%016llX ", module ? module->name.c_str() : "unknown",
                  static_cast<unsigned long long>(own ? address - module->base : 0));
    text += entry;
  }
  return tsu::from_utf8(text);
}

}  // namespace vorn
