/*
 * Answers questions about the machine and the process through the platform layer, limits the
 * processors that the process runs on, and loads system libraries on demand. Figures that cost
 * something to read are cached: memory totals for a limited time, processor counts and
 * descriptions for good once read. The caches and the module loader share one pattern, a look
 * under a shared lock and then a second look under the exclusive lock before the work is done.
 * Failed affinity calls are logged and come back as false.
 */
#include "platform/machine/machine.h"

#include <atomic>
#include <bit>
#include <functional>
#include <optional>

#include <unicode/uversion.h>

#include <tsu/utf8.h>
#include <vorn/base/sync/lock_guards.h>
#include <vorn/errors/exception.h>
#include <vorn/errors/tech_log.h>
#include <vorn/host/machine/machine.h>
#include <vorn/locale/locale.h>
#include <vorn/text/split.h>
#include <vorn/threads/environment.h>

#include "platform/clock.h"
#include "platform/host_identity.h"
#include "platform/library.h"

namespace vorn {
namespace {

// In milliseconds, so a figure is reused for ten seconds.
constexpr uint32_t kMemoryFigureAge = 10000;
/// A clock that went back more than this is taken as having wrapped, and the figure as fresh.
constexpr uint32_t kWrappedAge = 0x7FFFFFFE;

/// The available memory below which each 4 GiB of total memory counts as low, and the most it may be.
constexpr uint64_t kLowMemoryShare = 128;
constexpr uint64_t kLowMemoryCap = uint64_t{64} << 20;

constexpr uint64_t kNanosecondsPerMicrosecond = 1000;

/// A figure that is read again once it is older than kMemoryFigureAge.
class CachedFigure {
 public:
  // A plain function pointer, so only a function or a lambda without captures will do.
  explicit CachedFigure(uint64_t (*compute)()) : compute_(compute) {}

  uint64_t get() {
    {
      const SharedLock shared(lock_);
      if (isFresh()) return value_;
    }
    const ExclusiveLock exclusive(lock_);
    // Another thread may have refreshed the figure between the two locks; the second check saves
    // computing it twice.
    if (!isFresh()) {
      value_ = compute_();
      // 0 means "never", so a computation at that very moment is stored a millisecond later.
      const uint32_t now = get_milliseconds();
      time_ = now != 0 ? now : 1;
    }
    return value_;
  }

 private:
  // The unsigned difference survives the wrap of the 32-bit clock: stored at 4294967290 and read
  // at 10, the age is 16. A clock 5 behind the stored time gives 4294967291, above kWrappedAge,
  // and so counts as fresh. The same rule covers a time stored as 1 when the clock read 0.
  bool isFresh() const {
    const uint32_t age = get_milliseconds() - time_;
    return time_ != 0 && (age <= kMemoryFigureAge || age > kWrappedAge);
  }

  RWMutex lock_;
  uint32_t time_ = 0;
  uint64_t value_ = 0;
  uint64_t (*const compute_)();
};

CachedFigure& total_physical() {
  static CachedFigure figure([] { return platform::memory_status().totalPhysical; });
  return figure;
}

CachedFigure& total_virtual() {
  static CachedFigure figure([] { return platform::memory_status().totalVirtual; });
  return figure;
}

// While set, is_low_memory() answers true without looking at the real figures.
std::atomic<bool> forcedLowMemory = false;

/// The processor counts, kept once they could be read.
std::optional<platform::ProcessorCounts> processor_counts() {
  static RWMutex lock;
  static std::optional<platform::ProcessorCounts> counts;
  {
    const SharedLock shared(lock);
    if (counts) return counts;
  }
  const ExclusiveLock exclusive(lock);
  // A failed read leaves `counts` empty, so the next call tries again, and logs again if that
  // fails too.
  if (!counts) {
    counts = platform::processor_counts();
    if (!counts) write_exception_to_techlog(Exception(u"processor topology not readable"), u"set_processor_affinity");
  }
  return counts;
}

/// The lowest `count` processors of `mask`.
uint64_t lowest_processors(uint64_t mask, uint32_t count) {
  uint64_t taken = 0;
  for (uint32_t bit = 0; bit < 64 && count > 0; ++bit) {
    if (mask & (uint64_t{1} << bit)) {
      taken |= uint64_t{1} << bit;
      --count;
    }
  }
  return taken;
}

// Returns false in every case, so that callers can log and fail in one expression.
bool report_failure(const char16_t* call, uint32_t error) {
  log_os_error(call, {}, 0, error);
  return false;
}

// The caller owns the load and must undo it with Library::release(); null means that it failed.
void* load(const WString& name) {
  platform::LoadFailure failure;
  return platform::Library::openSystem(tsu::to_utf8(name).c_str(), failure).release();
}

bool set_mask(uint64_t mask) {
  uint32_t error = 0;
  return platform::set_process_processor_mask(mask, error) || report_failure(u"sched_setaffinity", error);
}

}  // namespace

WinVer detect_win_ver() noexcept { return WinVer::Latest; }

uint16_t get_win_sp_number() noexcept { return 0; }

bool is_windows_xp_supported() noexcept { return static_cast<uint32_t>(detect_win_ver()) < 8; }

const WString& get_os_descr() {
  // Never deleted, so the reference stays valid even for code that runs during static destruction.
  static const WString& text = *new WString(tsu::from_utf8(platform::os_description()));
  return text;
}

const WString& get_proccessor_descr() {
  static const WString& text = *new WString(tsu::from_utf8(platform::processor_description()));
  return text;
}

// 0 means that the counts couldn't be read.
uint32_t get_processor_cores() {
  const auto counts = processor_counts();
  return counts ? counts->cores : 0;
}

uint32_t get_logical_processor_cores() {
  const auto counts = processor_counts();
  return counts ? counts->logical : 0;
}

// 0 gives the process every processor of the system mask; any other value limits it to that many
// cores, and a limit that takes in the whole machine succeeds without touching the mask.
bool set_processor_affinity(uint32_t cores) {
  uint32_t error = 0;
  if (cores == 0) {
    const uint64_t system = platform::system_processor_mask(error);
    return system != 0 ? set_mask(system) : report_failure(u"cpuset.cpus.effective", error);
  }
  const auto counts = processor_counts();
  if (!counts) return false;
  // Held in 64 bits so that the doubling below can't overflow.
  uint64_t wanted = cores;
  // More logical processors than cores means two are counted for each core: 4 cores wanted on a
  // machine with 8 cores and 16 logical processors become 8 bits of the mask.
  if (counts->cores < counts->logical) wanted *= 2;
  if (counts->logical <= wanted) return true;
  const uint64_t system = platform::system_processor_mask(error);
  if (system == 0) return report_failure(u"cpuset.cpus.effective", error);
  // The system mask can hold fewer processors than the machine has, so the limit is checked
  // against it as well. Past this point `wanted` is below 64 and the narrowing cast loses nothing.
  if (static_cast<uint64_t>(std::popcount(system)) <= wanted) return true;
  return set_mask(lowest_processors(system, static_cast<uint32_t>(wanted)));
}

uint64_t total_physical_memory() { return total_physical().get(); }

uint64_t total_virtual_memory() { return total_virtual().get(); }

// Read anew on each call, unlike the totals, which may be up to ten seconds old.
uint64_t available_physical_memory() { return platform::memory_status().availablePhysical; }

uint64_t available_virtual_memory() { return platform::memory_status().availableVirtual; }

bool is_low_memory() {
  if (forcedLowMemory.load(std::memory_order_acquire)) return true;
  const platform::MemoryStatus status = platform::memory_status();
  if (status.totalPhysical == 0) return false;
  // With 4 GiB in total the threshold is 32 MiB; from 8 GiB on it stays at 64 MiB.
  return status.availablePhysical < std::min(status.totalPhysical / kLowMemoryShare, kLowMemoryCap);
}

void set_is_low_memory(bool low) noexcept { forcedLowMemory.store(low, std::memory_order_release); }

uint64_t get_microseconds() noexcept { return platform::clock().monotonicNanoseconds() / kNanosecondsPerMicrosecond; }

uint64_t get_nanoseconds() noexcept {
  return platform::clock().monotonicNanoseconds() / platform::kNanosecondsPerMillisecond;
}

WString get_app_path() { return tsu::from_utf8(platform::executable_path()); }

WString get_app_name() {
  WString drive, folder, name, extension;
  string_splitpath(get_app_path(), drive, folder, name, extension);
  return name;
}

WString get_system_locale_name() { return Locale::moduleDefault().name(); }

uint64_t get_icu_version() noexcept {
  UVersionInfo version{};
  u_getVersion(version);
  // The major version sits in the lowest byte, so 74.2 gives 0x24A; the numbers of two versions
  // don't compare in version order.
  return uint64_t{version[0]} | uint64_t{version[1]} << 8 | uint64_t{version[2]} << 16 | uint64_t{version[3]} << 24;
}

ModuleLoader::ModuleLoader(const char16_t* name) : name_(name) {}

ModuleLoader::ModuleLoader(const ModuleLoader& other) { *this = other; }

ModuleLoader& ModuleLoader::operator=(const ModuleLoader& other) {
  if (this == &other) return *this;
  WString name;
  bool loaded = false;
  bool failed = false;
  {
    // The other loader's state is copied out and its lock released before this one's is taken, so
    // two loaders assigned to each other at once can't deadlock.
    const SharedLock shared(other.lock_);
    name = other.name_;
    loaded = other.handle_ != nullptr;
    failed = other.loadFailed_;
  }
  // Gives back the present load, whose handle would otherwise be overwritten and never released.
  unload();
  const ExclusiveLock exclusive(lock_);
  name_ = std::move(name);
  loadFailed_ = failed;
  // Each loader holds a load of its own, which its unload() undoes.
  if (loaded) handle_ = load(name_);
  return *this;
}

ModuleLoader::~ModuleLoader() { unload(); }

// Loads the library at the first call. A failure is remembered and gives null without another
// attempt until unload() clears it. The handle is valid only until this loader is unloaded,
// assigned to or destroyed.
void* ModuleLoader::handle() {
  {
    const SharedLock shared(lock_);
    if (loadFailed_) return nullptr;
    if (handle_) return handle_;
  }
  const ExclusiveLock exclusive(lock_);
  if (!loadFailed_ && !handle_) {
    handle_ = load(name_);
    loadFailed_ = handle_ == nullptr;
  }
  return handle_;
}

void ModuleLoader::unload() {
  const ExclusiveLock exclusive(lock_);
  // The exchange clears the handle as it is released, so a second unload(), such as the
  // destructor's, releases nothing twice.
  if (handle_) platform::Library::release(std::exchange(handle_, nullptr));
  // Lets the next handle() try again after a failed load.
  loadFailed_ = false;
}

}  // namespace vorn

bool current_user_has_admin_privileges() noexcept { return vorn::platform::is_superuser(); }
