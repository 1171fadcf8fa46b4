#pragma once

#include <atomic>
#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>

// While a collector is installed, every object with a LeaksCounter is recorded for its life. Those that are still alive
// at the end of a tracking period are reported. A period is named by a Thread, or by null for the global one.

namespace vorn {

class Thread;

/// The values are the collector's own.
enum class MemoryLeaksEvents : int32_t {};

/// The collector. It is called on any thread, without a lock. A period is given as the address of its Thread.
struct IMemoryLeaksInfo : IUnknown {
  static constexpr GUID kIid = "eaf61e92-1c20-4416-b0d6-03f0ef3657ac"_guid;

  /// Tells where, and in which period, an object is being made. Without a stack text it is never reported.
  virtual void describeCreation(WString& stack, uint64_t& period) = 0;

  /// For each object: a line feed, its name and ":" on a line, its stack text, a line feed. A long report comes in
  /// pieces of about ten million units, numbered in a heading from the second on.
  virtual void report(const WString& text, uint64_t period) = 0;

  virtual void onEvent(Thread* period, MemoryLeaksEvents event) = 0;
};

namespace detail {

extern VORN_API constinit std::atomic<IMemoryLeaksInfo*> leakCollector;

inline bool leaks_are_tracked() noexcept { return leakCollector.load(std::memory_order_relaxed) != nullptr; }

VORN_API void add_leak_record(const void* object, const char16_t* english, const char16_t* russian);
VORN_API void remove_leak_record(const void* object) noexcept;

}  // namespace detail

/// Installs a collector, which the caller keeps alive. Null ends tracking and forgets all records and periods.
VORN_API void set_leaks_collection(IMemoryLeaksInfo* collector);

/// Periods nest. The outermost start forgets the period's earlier records, and the outermost finish reports and
/// forgets those it has; for the global period that is every record, and the other periods end with it.
VORN_API void start_leaks(Thread* period);
VORN_API void finish_leaks(Thread* period);

/// Passes an event on to the collector, if there is one.
VORN_API void on_leaks_event(Thread* period, MemoryLeaksEvents event);

/// Record and forget an object by its address, while a collector is installed. An object that has a record keeps it.
/// The names are not copied; the Russian one may be null. LeaksCounter makes both calls for its owner.
inline void leak_registry_add(const void* object, const char16_t* english, const char16_t* russian) {
  if (detail::leaks_are_tracked()) detail::add_leak_record(object, english, russian);
}
inline void leak_registry_remove(const void* object) noexcept {
  if (detail::leaks_are_tracked()) detail::remove_leak_record(object);
}

/// A member that makes its object tracked. Without a collector it costs one read, and it needs no room:
///
///     [[no_unique_address]] LeaksCounter leaks_{u"Array", u"Массив"};
class LeaksCounter {
 public:
  /// Untracked until `setTerm`.
  LeaksCounter() = default;
  LeaksCounter(const char16_t* english, const char16_t* russian) { setTerm(english, russian); }
  explicit LeaksCounter(const char16_t* const* names) : LeaksCounter(names[0], names[1]) {}
  LeaksCounter(const LeaksCounter&) = delete;
  LeaksCounter& operator=(const LeaksCounter&) = delete;
  ~LeaksCounter() { leak_registry_remove(this); }

  /// An object that has a record keeps it, with the names it has.
  void setTerm(const char16_t* english, const char16_t* russian) { leak_registry_add(this, english, russian); }
};

/// Marks the current thread's period as paused for a scope. Objects are recorded all the same.
class VORN_API PauseLeaks {
 public:
  PauseLeaks() noexcept;
  PauseLeaks(const PauseLeaks&) = delete;
  PauseLeaks& operator=(const PauseLeaks&) = delete;
  ~PauseLeaks();
};

}  // namespace vorn
