/*
 * Gives long operations a regular point, long_time_callback, at which the thread's memory limit is
 * checked and its registered callbacks run. An exceeded limit throws before a callback is called.
 * The callbacks are in a list per thread that the first registration creates and the last clearing
 * deletes, so a callback may change or free the list while run_callbacks walks it. Registrations
 * are counted: a callback set twice must be cleared twice.
 */
#include <algorithm>
#include <atomic>
#include <vector>

#include <vorn/errors/exceptions.h>
#include <vorn/errors/tech_log.h>
#include <vorn/scom/process_data.h>
#include <vorn/threads/environment.h>
#include <vorn/threads/long_time_callback.h>

#include "threads/limits/thread_statistics.h"
#include "threads/slots.h"

namespace vorn {

/// A thread has this list from its first registration until it clears the last.
struct LongOperationCallbacks {
  struct Entry {
    InterfacePtr<ILongTimeCallback> callback;
    const SCOM_ProcessData* process;
    uint64_t registrations;
  };

  auto find(const ILongTimeCallback* callback) {
    return std::ranges::find_if(entries, [callback](const Entry& entry) { return entry.callback == callback; });
  }

  std::vector<Entry> entries;
  bool disabled = false;
};

namespace {

constinit std::atomic<bool> limitsAreChecked = false;

[[noreturn, gnu::noinline]] void throw_memory_limit(ThreadStatistics& record) {
  // What is left of the tolerance may be too little for the error itself.
  const ThreadStatistics::Grace grace(record);
  const ContextException error(load_own_wstring("IDS_ERR_MEMORYLIMITS"));
  write_exception_to_techlog(error, u"ContextException");
  throw ContextException(error);
}

size_t callback_count() noexcept { return threadSlots.callbacks ? threadSlots.callbacks->entries.size() : 0; }

// Callbacks registered during the walk wait for the next one, and those registered under another
// process are passed over. The time is read when a callback first needs it and shared with the
// later ones.
[[gnu::noinline]] void run_callbacks() {
  const SCOM_ProcessData* process = current_process_data();
  uint32_t time = 0;
  // A callback that clears itself may cost another its turn, but must not leave the walk in a freed list.
  for (size_t i = 0, count = callback_count(); i < std::min(count, callback_count()); ++i) {
    // Copied, so that the callback survives clearing itself and a growing vector can't move the
    // entry away. With A, B and C, if A clears itself, B moves to index 0 and the walk goes on
    // with C.
    const LongOperationCallbacks::Entry entry = threadSlots.callbacks->entries[i];
    if (time == 0 && entry.callback->needsTime()) time = get_milliseconds();
    if (entry.process == process) entry.callback->onLongTime(time);
  }
}

}  // namespace

void set_long_time_callback(ILongTimeCallback* callback) {
  if (!callback) return;
  LongOperationCallbacks*& list = threadSlots.callbacks;
  if (!list) list = new LongOperationCallbacks;
  if (const auto found = list->find(callback); found != list->entries.end()) {
    // The entry keeps the process of its first registration.
    ++found->registrations;
  } else {
    list->entries.push_back({callback, current_process_data(), 1});
  }
}

void clear_long_time_callback(ILongTimeCallback* callback) {
  LongOperationCallbacks*& list = threadSlots.callbacks;
  if (!list) return;
  InterfacePtr<ILongTimeCallback> removed;  // Released last: its destructor may come back here.
  if (const auto found = list->find(callback); found != list->entries.end() && --found->registrations == 0) {
    removed = std::move(found->callback);
    list->entries.erase(found);
  }
  // The slot is emptied before the list is destroyed, and removed is released after that, so a
  // destructor that comes back finds no dangling list.
  if (list->entries.empty()) delete std::exchange(list, nullptr);
}

void long_time_callback() {
  if (limitsAreChecked.load(std::memory_order_relaxed)) {
    ThreadStatistics* record = threadSlots.statistics;
    if (record && record->isAboveLimit()) throw_memory_limit(*record);
  }
  if (const LongOperationCallbacks* list = threadSlots.callbacks; list && !list->disabled) run_callbacks();
}

void setUseOnLongTimeCallback(bool use) noexcept { limitsAreChecked.store(use, std::memory_order_relaxed); }

// disabledHere_ is true only for the object that turned the flag on, so a nested one doesn't
// enable the callbacks early.
LongTimeTempDisabler::LongTimeTempDisabler() noexcept
    : disabledHere_(threadSlots.callbacks && !std::exchange(threadSlots.callbacks->disabled, true)) {}

LongTimeTempDisabler::~LongTimeTempDisabler() {
  if (disabledHere_ && threadSlots.callbacks) threadSlots.callbacks->disabled = false;
}

}  // namespace vorn
