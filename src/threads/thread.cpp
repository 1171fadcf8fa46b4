/*
 * Takes a thread object through its life. A start enrolls it in the thread group of the caller's
 * root process and hands it to the runner for its pool type; `threadMain`, or `timerMain` and
 * finally `timerMainEnd`, then run the body and sign the thread off. Signing off clears the root
 * process, raises the semaphore that joiners wait on and gives up the group's reference.
 */
#include "platform/threads/thread.h"

#include <utility>

#include <halvo/monitors.h>
#include <vorn/calendar/time_zone.h>
#include <vorn/errors/exceptions_count.h>
#include <vorn/locale/bool_format.h>
#include <vorn/locale/date_format.h>
#include <vorn/locale/locale.h>
#include <vorn/locale/numeric_format.h>
#include <vorn/scom/instances.h>
#include <vorn/threads/create_thread.h>
#include <vorn/threads/process.h>
#include <vorn/threads/security_context.h>
#include <vorn/threads/thread.h>
#include <vorn/threads/thread_runner.h>

#include "platform/clock.h"
#include "threads/slots.h"
#include "threads/thread_group.h"

namespace vorn {
namespace {

// Taken while this module's statics are initialized, so it is the id of the thread that does that.
const uint64_t kMainThreadId = platform::thread_id();

class FunctionThread final : public Thread {
 public:
  explicit FunctionThread(std::function<void()> body) : body_(std::move(body)) {}

  void run() override {
    // The body is moved out before the call, so it runs at most once, even on a timer, and its
    // captures die as soon as it returns.
    if (const std::function<void()> body = std::exchange(body_, nullptr)) body();
  }

 private:
  std::function<void()> body_;
};

}  // namespace

Thread::Thread(PoolType poolType) : poolType_(poolType), exceptionsCount_(SharedPtr<ExceptionsCount>::make()) {}

Thread::~Thread() {
  stopTimer();
  destroyThreadState();

  // A runner drops its thread while that is still current.
  if (threadSlots.thread == this) threadSlots.thread = nullptr;
}

void Thread::wait(Thread* other) { other->finished_.wait(); }

void Thread::doStart() { startForCaller(Schedule::Once); }

void Thread::doStartTimer() { startForCaller(Schedule::Timer); }

void Thread::startForCaller(Schedule schedule) {
  SharedPtr<Thread> self;  // Outlasts the lock: the body may be over before this call is.
  ExclusiveLock lock(mutex_);
  // A thread starts once; later calls are ignored without an error.
  if (state_ != kNew) return;

  const Thread* caller = current_thread();
  // Without a current thread, a root process or an open group the start ends in `kEndedEarly`. The
  // lock is still held while `refuse` takes it again, so the mutex has to be recursive.
  if (!enter(caller ? caller->rootProcess() : nullptr)) {
    refuse();
    return;
  }
  self = this;

  // A short body would have to queue for the lock in order to end. Only a timer needs it still, to store its handle.
  if (schedule == Schedule::Once) lock.release();
  handToRunner(current_process(), schedule);
}

void Thread::handToRunner(SCOM_Process* process, Schedule schedule) {
  try {
    IThreadRunner& runner = thread_runner(poolType_);
    if (schedule == Schedule::Timer) {
      timer_ = runner.startTimer(process, this);
    } else {
      runner.start(process, this);
    }
  } catch (...) {
    // By now the thread is in its group and marked as running, so it must be signed off before the
    // exception goes on, or joiners would wait for a body that never ran.
    refuse();
    throw;
  }
}

bool Thread::enter(Process* process) {
  // The group's reference keeps the thread alive until `leave` removes it.
  if (!process || !process->threads_->add(this)) return false;
  group_ = process->threads_;
  becomeRunning(process);
  return true;
}

void Thread::becomeRunning(Process* root) noexcept {
  rootProcess_ = root;
  interrupted_ = false;
  state_ = kRunning;
}

void Thread::leave(State state) noexcept {
  SharedPtr<Thread> registration;  // Outlasts the lock: it may be the last reference.
  const ExclusiveLock lock(mutex_);
  rootProcess_ = nullptr;
  state_ = state;
  finished_.raise();
  // Swapping the group for null lets a second `leave` skip the removal, since `remove` expects a
  // member.
  if (group_) registration = std::exchange(group_, nullptr)->remove(this);
}

void Thread::refuse() noexcept {
  interrupt();
  leave(kEndedEarly);
}

void Thread::stopTimer() {
  // The lock holds back a first tick that stops its own timer before the start has stored the handle.
  ExclusiveLock lock(mutex_);
  // Zero means no timer. The exchange lets just one of several callers stop it, and the runner is
  // called without the lock, which `leave` needs at the end of a timer.
  const uint64_t timer = std::exchange(timer_, 0);
  lock.release();
  if (timer != 0) thread_runner(poolType_).stopTimer(timer, this);
}

Thread::State Thread::runAndCatch() {
  try {
    if (auto* interceptor = current_service<IThreadBodyInterceptor>()) {
      interceptor->runBody(this);
    } else {
      run();
    }
    // Only `ThreadDeath` counts as an early end; other exceptions pass on to the caller.
    return kFinished;
  } catch (const ThreadDeath&) {
    return kEndedEarly;
  }
}

void Thread::threadMain() { leave(runAndCatch()); }

void Thread::timerMain() {
  // After an early end `isAlive` is false and `join` returns at once, though the thread stays in
  // its group until `timerMainEnd`.
  if (runAndCatch() == kEndedEarly) state_ = kEndedEarly;
}

void Thread::timerMainEnd() { leave(kFinished); }

void Thread::join() {
  Thread* const caller = current_thread();
  // A thread that joined itself would wait for its own end. One that is new or already over is not
  // waited for.
  if (caller == this || !isAlive()) return;
  if (caller) {
    caller->wait(this);
  } else {
    finished_.wait();
  }
}

bool Thread::isAlive() const noexcept {
  const ExclusiveLock lock(mutex_);
  return state_ == kRunning;
}

ExceptionsCount* Thread::exceptionsCount() const noexcept { return exceptionsCount_.get(); }

void Thread::interrupt() noexcept {
  const ExclusiveLock lock(mutex_);
  interrupted_ = true;
}

bool Thread::isInterrupted() const noexcept {
  const ExclusiveLock lock(mutex_);
  return interrupted_;
}

// Reads and clears the flag of the calling thread, whereas `isInterrupted` leaves it set.
bool Thread::interrupted() noexcept {
  Thread* thread = current_thread();
  if (!thread) return false;
  const ExclusiveLock lock(thread->mutex_);
  return std::exchange(thread->interrupted_, false);
}

void Thread::sleep(uint32_t milliseconds) noexcept {
  const halvo::SuspendScope suspended;
  platform::clock().sleep(milliseconds);
}

void Thread::yield() noexcept { platform::clock().sleep(0); }

uint64_t Thread::getId() noexcept { return platform::thread_id(); }

uint64_t Thread::getMainThreadId() noexcept { return kMainThreadId; }

// Polls until the caller's reference is the only one left. Time is checked after each sleep: with
// a limit of 25 it gives up after about 30 milliseconds, and with 0 after one sleep.
bool wait_unique(Thread* thread, uint32_t milliseconds) {
  constexpr uint32_t kPollMilliseconds = 10;
  const uint32_t start = platform::tick_count();
  while (thread->refcount() > 1) {
    Thread::sleep(kPollMilliseconds);
    if (platform::tick_count() - start >= milliseconds) return false;
  }
  Thread::yield();
  return true;
}

SharedPtr<Thread> create_thread(std::function<void()> body) { return SharedPtr<FunctionThread>::make(std::move(body)); }

}  // namespace vorn
