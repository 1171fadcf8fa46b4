/*
 * Runs jobs on a system thread that sleeps between them. `assign` leaves a pointer to a record on
 * its own stack and wakes the worker, which empties the record and then lets the caller go. A
 * wake-up without a record means retirement. After each job the worker offers itself to its pool
 * and ends if the pool refuses.
 */
#include "threads/runners/worker.h"

#include <cstdlib>
#include <utility>

#include <halvo/monitors.h>
#include <vorn/base/scope_exit.h>
#include <vorn/errors/exception.h>
#include <vorn/errors/tech_log.h>

#include "platform/system_error.h"
#include "threads/runners/worker_pool.h"

namespace vorn {
namespace {

bool await(platform::Event& event, uint32_t milliseconds = platform::kForever) noexcept {
  const halvo::SuspendScope suspended;
  return event.wait(milliseconds);
}

// Waits before it ticks, so the first tick comes one interval after the start. The interval is
// read anew each round, and a stop raised during a tick takes effect at the next wait.
void tick_until_stopped(Thread& thread, platform::Event& stop) {
  while (thread.state() == Thread::kRunning && !await(stop, thread.getTimerInterval())) thread.timerMain();
  thread.timerMainEnd();
}

}  // namespace

void start_vital_thread(platform::SystemThread& thread, std::function<void()> body) {
  if (thread.start(std::move(body))) return;
  // Set up before the report, so that the process also ends if reporting throws and unwinds.
  const ScopeExit fatal([] { platform::exit_immediately(EXIT_FAILURE); });
  WString description;
  os_detail(static_cast<int32_t>(platform::last_error()), description);
  write_exception_to_techlog(Exception(description), u"Create thread error");
}

std::shared_ptr<Worker> Worker::spawn(WorkerPool& pool, bool highPriority) {
  auto worker = std::make_shared<Worker>();
  // The closure's own reference keeps the worker alive when nobody else holds it. The pool is held
  // by plain reference and must outlive the thread.
  start_vital_thread(worker->thread_, [worker, &pool, highPriority] {
    if (highPriority) platform::raise_thread_priority();
    while (worker->runNextJob() && pool.takeBack(worker)) {
    }
  });
  return worker;
}

void Worker::assign(ThreadJob job, std::shared_ptr<platform::Event> timerStop) {
  Assignment assignment{std::move(job), std::move(timerStop), platform::Event()};
  assignment_ = &assignment;
  wakeUp_.raise();
  await(assignment.taken);
}

// The worker must be idle, and the caller must not be its own thread, which could not join itself.
void Worker::retire() noexcept {
  wakeUp_.raise();
  const halvo::SuspendScope suspended;
  thread_.join();
}

bool Worker::runNextJob() {
  await(wakeUp_);
  Assignment* const assignment = std::exchange(assignment_, nullptr);
  if (!assignment) return false;

  ThreadJob job = std::move(assignment->job);
  job.finish([assignment](Thread& thread) {
    // Has to be moved out before `taken` is raised, because the record may vanish with the
    // caller's stack frame right after.
    const std::shared_ptr<platform::Event> timerStop = std::move(assignment->timerStop);
    assignment->taken.raise();
    if (timerStop) {
      tick_until_stopped(thread, *timerStop);
    } else {
      thread.threadMain();
    }
  });
  return true;
}

}  // namespace vorn
