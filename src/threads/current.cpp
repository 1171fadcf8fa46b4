/*
 * Keeps the calling thread's current Thread and process in threadSlots; each ThreadAttach saves
 * the pair it replaces and puts it back, so nested ones must end in reverse order.
 */
#include <utility>

#include <vorn/threads/current.h>

#include "threads/slots.h"

namespace vorn {

Thread* current_thread() noexcept { return threadSlots.thread; }

SCOM_Process* current_process() noexcept { return threadSlots.process; }

ThreadAttach::ThreadAttach(Thread* thread, SCOM_Process* process) noexcept
    : previousThread_(std::exchange(threadSlots.thread, thread)),
      previousProcess_(std::exchange(threadSlots.process, process)) {}

ThreadAttach::~ThreadAttach() {
  threadSlots.thread = previousThread_;
  threadSlots.process = previousProcess_;
}

}  // namespace vorn
