#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/strings.h>

// The host's side of crash dumps: the objects that the host sets, which the module calls while it writes a dump. The
// host keeps them alive for as long as they are set. Any thread may call them, a crashing one included.

namespace vorn {

/// Settings of dumps and the tech log of their steps.
class ICrashDumpTechLogSupport {
 public:
  /// `type` selects the memory of the core (docs/formats/crash_dumps.md); `external` is not consulted.
  virtual void getDumpSettings(bool& enabled, uint32_t& type, WString& folder, bool& screenshot, bool& external) = 0;
  virtual void writeEvent(const char16_t* name, const WString& text) = 0;
  virtual void writeExceptionEvent(const char16_t* name, const WString& text) = 0;
  /// Writes a PNG picture of the screen to `path`.
  virtual void saveScreenshot(const WString& path) = 0;
  virtual void flush() = 0;
  /// What the external dumper is to be given as its last argument; empty for nothing.
  virtual WString getDumperParameters() = 0;

 protected:
  ~ICrashDumpTechLogSupport() = default;
};

/// The user interface around a dump.
class ICrashDumpTechLogSupportUI {
 public:
  virtual void onDumpStart() = 0;
  virtual void onDumpEnd() = 0;

 protected:
  ~ICrashDumpTechLogSupportUI() = default;
};

/// The log of the user interface, saved beside a dump.
class ICrashDumpUILogSupport {
 public:
  virtual void writeUILog(const WString& path) = 0;

 protected:
  ~ICrashDumpUILogSupport() = default;
};

/// Borrowed; null until set. A set replaces the handler at once for every thread; null removes it.
VORN_API ICrashDumpTechLogSupport* get_handler() noexcept;
VORN_API void set_handler(ICrashDumpTechLogSupport* handler) noexcept;
VORN_API ICrashDumpTechLogSupportUI* get_handlerUI() noexcept;
VORN_API void set_handlerUI(ICrashDumpTechLogSupportUI* handler) noexcept;
VORN_API ICrashDumpUILogSupport* get_uilog_handler() noexcept;
VORN_API void set_uilog_handler(ICrashDumpUILogSupport* handler) noexcept;

/// The platform's code of an exception that ended the run time (an uncaught C++ exception, or std::terminate()).
inline constexpr uint32_t kTerminateExceptionCode = 0xE06D7363;

/// What a crash gives the module's crash filter: the platform's code, the failed instruction's address, and the
/// system's record of the signal (siginfo_t, null for the run time's end) and the thread's context (ucontext_t).
struct CrashRecord {
  uint32_t code = 0;
  uint64_t address = 0;
  int32_t signal = 0;
  void* info = nullptr;
  void* context = nullptr;
};

/// The filter that the module's terminate routine calls before the run time ends the process; the dump writer sets
/// it. Null calls nothing.
using CrashFilter = void (*)(const CrashRecord& record) noexcept;
VORN_API void set_crash_filter(CrashFilter filter) noexcept;

}  // namespace vorn
