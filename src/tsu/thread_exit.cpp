#include <atomic>
#include <cstdlib>
#include <list>
#include <memory>

#include <halvo/memory.h>
#include <tsu/errors.h>
#include <tsu/thread_exit.h>
#include <tsu/unique_instance.h>

#include "platform/threads/exit_slot.h"

namespace tsu {
namespace {

using vorn::platform::ExitSlot;
using Callback = std::function<void()>;

/// A linked list, so that a running callback stays in place even if it breaks the rules and adds another.
struct CallbackList : halvo::Allocated, std::list<Callback, halvo::Allocator<Callback>> {};

/// Runs and frees a list that has left its slot. At the end of a thread nobody is left to catch IllegalState, so a
/// callback that registers another just starts a new list.
void finish(void* detachedList) noexcept {
  const std::unique_ptr<CallbackList> list(static_cast<CallbackList*>(detachedList));
  for (; list && !list->empty(); list->pop_back()) list->back()();
}

ExitSlot callback_slot();

/// The system cleans up no slot for the thread that unloads the module or ends the process.
void finish_unloading_thread() {
  void* const list = callback_slot().get();
  callback_slot().set(nullptr);
  finish(list);
}

uint32_t shared_slot_index() {
  std::atomic_ref shared(*get_unique_instance<"TSU_THREAD_EXIT_CALLBACKS_TLS_ID", uint32_t>());
  if (uint32_t none = 0; shared == none && shared.compare_exchange_strong(none, ExitSlot::allocate(finish))) {
    std::atexit(finish_unloading_thread);
  }
  return shared;
}

ExitSlot callback_slot() {
  static const ExitSlot slot(shared_slot_index());
  return slot;
}

}  // namespace

void add_thread_exit_callback(Callback callback) {
  const ExitSlot slot = callback_slot();
  if (!slot.get()) {
    auto list = std::make_unique<CallbackList>();
    slot.set(list.get());
    static_cast<void>(list.release());
  }
  static_cast<CallbackList*>(slot.get())->push_back(std::move(callback));
}

void run_thread_exit_callbacks() {
  const ExitSlot slot = callback_slot();
  auto* const list = static_cast<CallbackList*>(slot.get());
  for (; list && !list->empty(); list->pop_back()) {
    const Callback& callback = list->back();
    callback();
    if (&callback != &list->back()) {
      throw IllegalState(
          located_message("tsu/system", "Thread exit callbacks vector modified during callback execution"));
    }
  }
  slot.set(nullptr);
  delete list;
}

}  // namespace tsu
