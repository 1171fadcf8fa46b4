#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/strings.h>
#include <vorn/base/sync/mutex.h>

// What the module's users learn about the machine and the process they run in. Every function may be called from
// any thread.

namespace vorn {

/// The generation of the operating system, as the platform numbers them. Linux is always the newest, kLatest.
enum class WinVer : uint32_t { Unknown = 0, Latest = 12 };

VORN_API WinVer detect_win_ver() noexcept;
/// 0 here.
VORN_API uint16_t get_win_sp_number() noexcept;
/// Whether the system is older than the generation of value 8; never here.
VORN_API bool is_windows_xp_supported() noexcept;

/// The distribution's name (os-release's PRETTY_NAME) and the kernel release, as "Debian GNU/Linux 12 (bookworm)
/// 6.1.0-18-amd64". Computed once; empty when neither can be read. The reference lives as long as the module.
VORN_API const WString& get_os_descr();

/// The first processor's vendor, model and clock, as "GenuineIntel Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz 3192 MHz";
/// a part that the system doesn't give is left out with its blank. Computed once.
VORN_API const WString& get_proccessor_descr();

/// Processor cores (distinct cores of all packages) and logical processors online; 0 when they can't be read.
VORN_API uint32_t get_processor_cores();
VORN_API uint32_t get_logical_processor_cores();

/// Limits the process to `cores` cores: twice as many logical processors when the cores run two threads each, the
/// lowest-numbered ones of those the process may use. Each thread gets the new set, and threads made later inherit it.
/// 0 allows every processor that the process may use again. False, with a report to the tech log, on failure.
VORN_API bool set_processor_affinity(uint32_t cores);

/// Memory in bytes. Physical memory is the machine's, or the process's cgroup limit where that is smaller; virtual
/// memory is the user address space, or the address-space limit of the process when one is set. The two totals are
/// read again at most every 10 seconds; the available amounts at every call.
VORN_API uint64_t total_physical_memory();
VORN_API uint64_t total_virtual_memory();
VORN_API uint64_t available_physical_memory();
VORN_API uint64_t available_virtual_memory();

/// True while set_is_low_memory(true) holds, or when the available physical memory is below 32 MiB for each 4 GiB of
/// the total, and at most 64 MiB.
VORN_API bool is_low_memory();
VORN_API void set_is_low_memory(bool low) noexcept;

/// Time since an arbitrary moment, on the monotonic clock.
VORN_API uint64_t get_microseconds() noexcept;
/// Thousandths of a second, despite the name: callers rely on that unit.
VORN_API uint64_t get_nanoseconds() noexcept;

/// The full path of the program's file, and its name without folder and extension.
VORN_API WString get_app_path();
VORN_API WString get_app_name();

/// The name of the locale that the module chose from the system's settings at start.
VORN_API WString get_system_locale_name();

/// ICU's version, its major number in the lowest byte, then the minor, milli and micro numbers.
VORN_API uint64_t get_icu_version() noexcept;

/// A system library loaded on first use and kept until unload(). May be shared between threads.
class VORN_API ModuleLoader {
 public:
  /// Loads nothing yet. `name` is a path, or a file name that the system looks up on its library search path.
  explicit ModuleLoader(const char16_t* name);
  /// A copy has the name and the state of `other`, and a load of its own when `other` has the library loaded.
  ModuleLoader(const ModuleLoader& other);
  ModuleLoader& operator=(const ModuleLoader& other);
  ~ModuleLoader();

  /// The loaded library's handle, loading it on the first call; null when it can't be loaded. A failed load is not
  /// tried again before unload().
  void* handle();
  void unload();

 private:
  void* handle_ = nullptr;
  bool loadFailed_ = false;
  WString name_;
  mutable RWMutex lock_;
};

}  // namespace vorn

/// Whether the process runs as the superuser.
VORN_API bool current_user_has_admin_privileges() noexcept;
