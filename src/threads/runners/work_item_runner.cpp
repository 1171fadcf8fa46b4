#include "threads/runners/work_item_runner.h"

#include <memory>
#include <optional>

#include "threads/runners/timer_handle.h"
#include "threads/thread_job.h"

namespace vorn {
namespace {

/// A timer whose every tick queues the next. Its thread is ended exactly once: by the stop that takes back a queued
/// tick, or else by the tick that does not queue another.
class QueuedTimer : public std::enable_shared_from_this<QueuedTimer> {
 public:
  QueuedTimer(platform::WorkQueue& queue, SCOM_Process* process, Thread* thread)
      : queue_(queue), job_(process, thread) {}

  bool start() {
    const ExclusiveLock lock(mutex_);
    return queueTick();
  }

  /// Returns when the thread has ended; at once, though, when a tick of this timer calls.
  void stop() {
    ExclusiveLock lock(mutex_);
    stopped_ = true;
    if (tickingThread_ == Thread::getId()) return;
    const bool tookTickBack = nextTick_ && queue_.cancel(*nextTick_);
    lock.release();
    if (tookTickBack) {
      end(&Thread::timerMainEnd);
    } else {
      ended_.wait();
    }
  }

 private:
  bool queueTick() {
    nextTick_ = queue_.post([self = shared_from_this()] { self->tick(); }, job_.thread().getTimerInterval());
    return nextTick_.has_value();
  }

  void tick() {
    if (beginTick()) job_.run(&Thread::timerMain);

    ExclusiveLock lock(mutex_);
    const bool wantsMore = !stopped_ && job_.thread().state() == Thread::kRunning;
    if (wantsMore && queueTick()) {
      tickingThread_ = 0;
      return;
    }
    lock.release();
    end(wantsMore ? ThreadJob::Step(&Thread::refuse) : &Thread::timerMainEnd);
  }

  bool beginTick() {
    const ExclusiveLock lock(mutex_);
    tickingThread_ = Thread::getId();
    return !stopped_;
  }

  void end(const ThreadJob::Step& lastStep) {
    job_.finish(lastStep);
    ended_.raise();
  }

  platform::WorkQueue& queue_;
  ThreadJob job_;
  ISemaphoreOneTimeImpl ended_;
  IMutexImpl mutex_;
  std::optional<platform::WorkQueue::Ticket> nextTick_;
  uint64_t tickingThread_ = 0;
  bool stopped_ = false;
};

}  // namespace

void WorkItemRunner::start(SCOM_Process* process, Thread* thread) {
  const auto job = std::make_shared<ThreadJob>(process, thread);
  if (!queue_.post([job] { job->finish(&Thread::threadMain); })) thread->refuse();
}

uint64_t WorkItemRunner::startTimer(SCOM_Process* process, Thread* thread) {
  const auto timer = std::make_shared<QueuedTimer>(queue_, process, thread);
  TimerHandle handle(timer);
  if (timer->start()) return handle.release();
  thread->refuse();
  return 0;
}

void WorkItemRunner::stopTimer(uint64_t timer, Thread*) { TimerHandle<QueuedTimer>::redeem(timer)->stop(); }

}  // namespace vorn
