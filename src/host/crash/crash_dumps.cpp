#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>

#include <tsu/utf8.h>
#include <vorn/base/io/file_system.h>
#include <vorn/base/io/url.h>
#include <vorn/calendar/date.h>
#include <vorn/errors/file_exception.h>
#include <vorn/host/crash/crash_dumps.h>
#include <vorn/host/programs/version.h>
#include <vorn/resources/texts.h>
#include <vorn/text/number_text.h>
#include <vorn/threads/crash_readiness.h>
#include <vorn/threads/thread.h>

#include "host/crash/crash_dump_writer.h"
#include "platform/crash/core_dump.h"
#include "platform/crash/crash_signals.h"
#include "platform/files/file.h"
#include "platform/files/file_system.h"
#include "platform/processes/process.h"
#include "platform/system_error.h"
#include "platform/threads/thread.h"

namespace vorn {
namespace {

/// A second crashing thread lets the first one finish its dump.
constexpr uint32_t kSecondCrashWait = 30000;
constexpr int kCrashExitCode = 1;
/// Names that a dump tries before it gives up: "<base>", then "<base>_2" and on.
constexpr uint32_t kMostDumpNames = 100;

constinit std::atomic<bool> terminateAfterDump = false;
constinit std::atomic<bool> chaining = false;
constinit std::atomic<uint32_t> filterEntries = 0;
/// Crashed threads that haven't finished their dumps; the process ends only once all are written.
constinit std::atomic<uint32_t> dumpsUnderWay = 0;
constinit std::atomic<platform::CoreDumpBuffers*> crashBuffers = nullptr;
/// One writer at a time uses the buffers.
constinit std::atomic<bool> writing = false;
thread_local bool enteredFilter = false;

class WriterTurn {
 public:
  WriterTurn() noexcept {
    while (writing.exchange(true, std::memory_order_acquire)) writing.wait(true);
  }
  WriterTurn(const WriterTurn&) = delete;
  WriterTurn& operator=(const WriterTurn&) = delete;
  ~WriterTurn() {
    writing.store(false, std::memory_order_release);
    writing.notify_one();
  }
};

struct DumpSettings {
  bool enabled = true;
  uint32_t type = 0;
  WString folder;
  bool screenshot = false;
  WString dumperParameters;
};

DumpSettings dump_settings() {
  DumpSettings settings;
  ICrashDumpTechLogSupport* handler = get_handler();
  if (!handler) return settings;
  try {
    bool external = false;
    handler->getDumpSettings(settings.enabled, settings.type, settings.folder, settings.screenshot, external);
    settings.dumperParameters = handler->getDumperParameters();
  } catch (const Exception&) {  // NOLINT(bugprone-empty-catch): the settings read so far stand
  }
  return settings;
}

/// The host may write the folder with either separator.
WString absolute_folder(const WString& folder) {
  WString path(folder);
  std::ranges::replace(path, u'\\', u'/');
  if (path.empty() || path[0] != u'/') path = tsu::from_utf8(platform::working_folder()) + path;
  if (path.back() != u'/') path += u'/';
  return path;
}

/// The program's file name without its folder and extension.
WString program_name(uint32_t processId) {
  const std::string path = platform::process_executable(processId);
  std::string name = path.substr(path.rfind('/') + 1);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot != 0) name.resize(dot);
  return tsu::from_utf8(name);
}

WString base_name(uint32_t processId, const CrashRecord* exception, bool dev) {
  char address[32];
  std::snprintf(address, sizeof address, "%08llx", static_cast<unsigned long long>(exception ? exception->address : 0));
  WString name = program_name(processId);
  name += u'_';
  name += get_module_version_string();
  name += u'_';
  name += tsu::from_utf8(address);
  name += u'_';
  name += Date::getCurrentDate().toString();
  name += u'_';
  string_uito(processId, name);
  if (dev) name += u"_dev";
  return name;
}

/// Whether anything has the name, a dangling link too.
bool name_taken(const WString& path) {
  platform::FileStatus status;
  return platform::file_status(utf8(path), platform::Links::Keep, status) == 0;
}

/// The files of one dump: the core, then the companions that the host's handlers write.
constexpr char16_t kCoreExtension[] = u".core";
constexpr char16_t kScreenshotExtension[] = u".png";
constexpr char16_t kUILogExtension[] = u".uilog.txt";
constexpr const char16_t* kDumpExtensions[] = {kCoreExtension, kScreenshotExtension, kUILogExtension};

bool any_taken(const WString& folder, const WString& name) {
  return std::ranges::any_of(kDumpExtensions,
                             [&](const char16_t* extension) { return name_taken(folder + name + extension); });
}

/// A dump never replaces what another has put in its place, so it takes a base name that none of its files has yet:
/// a handler given the path of a companion need not look for a planted link. The creation of the core refuses a name
/// that is taken meanwhile. Nothing when all of them are taken.
std::optional<WString> free_base_name(const WString& folder, const WString& base) {
  if (!any_taken(folder, base)) return base;
  for (uint32_t number = 2; number <= kMostDumpNames; ++number) {
    WString name = base;
    name += u'_';
    string_uito(number, name);
    if (!any_taken(folder, name)) return name;
  }
  return std::nullopt;
}

/// Makes the dump folder `folder` (absolute, ending in '/') and those above it that are missing. A core holds the
/// process's memory and a screenshot its screen, so every folder made here is its owner's alone, whatever the umask;
/// one that exists keeps its mode.
void create_folder(const WString& folder) {
  IFileSystem* files = current_file_system_service();
  if (!files) return;
  [[maybe_unused]] const uint32_t made = platform::create_private_folders(utf8(folder).c_str());
  // The service refuses a name on the way that is no folder.
  files->createDirectory(URL(u"file", folder));
}

void call_handler(auto call) {
  try {
    call();
  } catch (const Exception&) {  // NOLINT(bugprone-empty-catch): the host's failure must not stop the dump
  }
}

/// Creates the companion `path`, empty and its owner's alone, before a handler is given it: nothing can be put at its
/// name meanwhile, and a handler that writes where it is told writes this file. False, after a report, when something
/// has the name already; a folder that is missing is left to the handler.
bool reserve_companion(const WString& path) {
  platform::File file;
  const uint32_t error = file.open(
      utf8(path), {.access = platform::Access::Write, .creation = platform::Creation::CreateNew, .isPrivate = true});
  if (error != platform::kErrorFileExists) return true;
  report_api_call_error(error, WString(u"CreateFile(") + path + u")", dump_error_log());
  return false;
}

/// Gives the handler's `write` the path of a companion once it is reserved.
void write_companion(const WString& path, auto write) {
  if (reserve_companion(path)) call_handler([&] { write(path); });
}

/// Writes the core itself, from outside or in the process. The dump path is reported only once the file is there.
void write_core(const DumpSettings& settings, bool external, uint32_t processId, const CrashRecord* exception,
                const WString& path) {
  try {
    create_folder(path.substr(0, path.rfind(u'/') + 1));
    const bool continuesSearch = !terminateAfterDump;
    bool written = false;
    if (external &&
        start_external_dumper(settings.type, path, processId, exception, continuesSearch, settings.dumperParameters)) {
      written = platform::is_own_regular_file(utf8(path).c_str());
    } else {
      // A failed write can leave the file that it created behind, which is no dump.
      written = WriteDump(settings.type, path, exception, processId, 0, dump_error_log());
    }
    if (written) {
      report_dump_created(path);
    } else {
      report_dump_error(WString(u"No dump file was written: ") + path, dump_error_log());
    }
  } catch (const FileException& failure) {
    report_dump_error(load_own_wstring("IDS_FILECREATIONERROR") + path + u": " + failure.descr(), dump_error_log());
  }
}

void crash_exception_filter(const CrashRecord* record) noexcept {
  if (enteredFilter) return;
  enteredFilter = true;
  dumpsUnderWay.fetch_add(1, std::memory_order_acq_rel);
  if (filterEntries.fetch_add(1, std::memory_order_acq_rel) != 0) Thread::sleep(kSecondCrashWait);
  write_crash_dump(platform::current_process_id(), record, false, false);
  dumpsUnderWay.fetch_sub(1, std::memory_order_acq_rel);
  dumpsUnderWay.notify_all();
  for (uint32_t left = dumpsUnderWay.load(std::memory_order_acquire); left != 0; left = dumpsUnderWay.load()) {
    dumpsUnderWay.wait(left);
  }
  const bool overflow = record && record->code == platform::kCrashStackOverflow;
  if (!terminateAfterDump && !overflow) return;
  platform::exit_immediately(kCrashExitCode);
}

void on_terminate(const CrashRecord& record) noexcept { crash_exception_filter(&record); }

void on_crash(const platform::CrashSignal& crash) noexcept {
  const CrashRecord record{platform::crash_code(crash), platform::crash_address(crash), crash.signal, crash.info,
                           crash.context};
  crash_exception_filter(&record);
  if (chaining) {
    platform::chain_crash_signal(crash);
  } else {
    platform::end_by_default_action(crash);
  }
}

}  // namespace

void write_crash_dump(uint32_t processId, const CrashRecord* exception, bool dev, bool forceExternal) noexcept {
  try {
    DumpSettings settings = dump_settings();
    const WString folder = absolute_folder(settings.folder);
    const bool frame = frame_module_loaded();
    if (dev) settings.type = 0;
    const bool external = forceExternal || frame || !settings.dumperParameters.empty();
    const WString base = base_name(processId, exception, dev);
    const std::optional<WString> free = free_base_name(folder, base);
    if (!free) {
      report_dump_error(WString(u"Every name of the dump is taken: ") + folder + base, dump_error_log());
      return;
    }
    const WString& name = *free;
    record_dump_mode(name, settings.enabled, external, settings.screenshot);

    ICrashDumpTechLogSupportUI* ui = get_handlerUI();
    const bool uiStarted = !(external && settings.enabled) && !terminateAfterDump && ui && frame;
    if (uiStarted) call_handler([&] { ui->onDumpStart(); });
    if (settings.screenshot && frame) {
      if (ICrashDumpTechLogSupport* handler = get_handler()) {
        write_companion(folder + name + kScreenshotExtension,
                        [&](const WString& path) { handler->saveScreenshot(path); });
      }
    }
    if (settings.enabled) {
      write_core(settings, external, processId, exception, folder + name + kCoreExtension);
    } else if (external) {
      start_external_dumper(settings.type, WString(), processId, exception, !terminateAfterDump,
                            settings.dumperParameters);
    }
    if (ICrashDumpUILogSupport* uiLog = get_uilog_handler()) {
      write_companion(folder + name + kUILogExtension, [&](const WString& path) { uiLog->writeUILog(path); });
    }
    if (uiStarted) call_handler([&] { ui->onDumpEnd(); });
  } catch (...) {  // NOLINT(bugprone-empty-catch): a crash's dump must not raise where the crash is handled
  }
}

void setUnhandledExceptionFilter(bool terminate) {
  terminateAfterDump = terminate;
  [[maybe_unused]] static const bool installed = [] {
    ReserveThreadStackMemory reserve(ReserveThreadStackMemory::kStandardSize);
    platform::note_thread_stack();
    chaining = reserve.StackMemoryRezerved() == 0;
    crashBuffers = platform::create_core_dump_buffers();
    platform::install_crash_handler(on_crash);
    set_crash_filter(on_terminate);
    return true;
  }();
  install_terminate_routine();
}

bool WriteDump(uint32_t dumpType, const WString& path, const CrashRecord* exception, uint32_t processId,
               uint32_t threadId, ErrDescr& errors) {
  // A core holds the process's memory: only its owner may read it, and nothing that has the name is followed.
  platform::File file;
  uint32_t error =
      file.open(utf8(path),
                {.access = platform::Access::ReadWrite, .creation = platform::Creation::CreateNew, .isPrivate = true});
  if (error != 0) {
    report_api_call_error(error, WString(u"CreateFile(") + path + u")", errors);
    return false;
  }
  const uint32_t self = platform::current_process_id();
  const bool ownProcess = processId == 0 || processId == self;
  // Another process's record lies in its own memory, as does the context that it points to.
  CrashRecord remote;
  if (exception && !ownProcess) {
    exception = platform::read_process_memory(processId, reinterpret_cast<uintptr_t>(exception), &remote, sizeof remote)
                    ? &remote
                    : nullptr;
  }
  const platform::CrashedThread crashed{threadId ? threadId : platform::current_thread_id(),
                                        exception ? exception->signal : 0, exception ? exception->context : nullptr};
  bool written = false;
  {
    const WriterTurn turn;
    platform::CoreDumpBuffers* buffers = crashBuffers;
    platform::CoreDumpBuffers* madeHere = buffers ? nullptr : platform::create_core_dump_buffers();
    if (!buffers) buffers = madeHere;
    if (!buffers) {
      error = platform::kErrorNotEnoughMemory;
    } else if (ownProcess) {
      written = platform::write_own_core_dump(file.descriptor(), dumpType, crashed, *buffers, &error);
    } else {
      error = platform::write_core_dump(processId, file.descriptor(), dumpType, crashed, *buffers);
      written = error == 0;
      // The process couldn't be stopped: it refused, or it has gone.
      if (error == platform::kErrorAccessDenied || error == platform::kErrorFileNotFound) {
        platform::destroy_core_dump_buffers(madeHere);
        report_api_call_error(error, WString(u"OpenProcess(") + string_uito(processId) + u")", errors);
        return false;
      }
    }
    platform::destroy_core_dump_buffers(madeHere);
  }
  file.close();
  if (!written) report_api_call_error(error, u"MiniDumpWriteDump", errors);
  return written;
}

}  // namespace vorn
