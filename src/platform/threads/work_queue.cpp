#include "platform/threads/work_queue.h"

#include <algorithm>
#include <chrono>

#include "platform/clock.h"
#include "platform/threads/thread.h"

namespace vorn::platform {
namespace {

using Time = std::chrono::steady_clock::time_point;

constexpr std::chrono::seconds kIdleThreadLifetime{20};
constexpr uint64_t kLatestDueTime = INT64_MAX;

Time due_time(const WorkQueue::Ticket& ticket) {
  return Time(std::chrono::nanoseconds(std::min(ticket.due, kLatestDueTime)));
}

}  // namespace

std::optional<WorkQueue::Ticket> WorkQueue::post(std::function<void()> item, uint32_t delayMilliseconds) {
  const std::lock_guard lock(mutex_);
  if (closed_ || (idleThreads_ == 0 && !addThread())) return std::nullopt;
  const Ticket ticket{Deadline::after(delayMilliseconds).nanoseconds(), ++lastSerial_};
  items_.emplace(ticket, std::move(item));
  changed_.notify_one();
  return ticket;
}

bool WorkQueue::cancel(const Ticket& ticket) {
  std::unique_lock lock(mutex_);
  const auto cancelled = items_.extract(ticket);
  lock.unlock();  // Destroying an item runs its owner's code.
  return !cancelled.empty();
}

void WorkQueue::close() {
  std::unique_lock lock(mutex_);
  closed_ = true;
  changed_.notify_all();
  changed_.wait(lock, [this] { return idleThreads_ == 0; });
}

bool WorkQueue::addThread() {
  if (!SystemThread().start([this] { serve(); })) return false;
  ++idleThreads_;
  return true;
}

void WorkQueue::serve() {
  std::unique_lock lock(mutex_);
  while (std::function<void()> item = awaitItem(lock)) {
    --idleThreads_;
    if (!items_.empty() && idleThreads_ == 0) addThread();
    if (closed_) {
      changed_.notify_all();
    } else if (!items_.empty()) {
      changed_.notify_one();  // Another thread takes over the watch for the next item.
    }
    lock.unlock();
    item();
    item = nullptr;
    lock.lock();
    ++idleThreads_;
  }
  --idleThreads_;
  changed_.notify_all();
}

std::function<void()> WorkQueue::awaitItem(std::unique_lock<std::mutex>& lock) {
  const Time retirement = Time::clock::now() + kIdleThreadLifetime;
  for (;;) {
    const Time now = Time::clock::now();
    const Time next = items_.empty() ? Time::max() : due_time(items_.begin()->first);
    if (next <= now) return std::move(items_.extract(items_.begin()).mapped());
    const bool needed = !items_.empty() && idleThreads_ == 1;
    if (closed_ || (now >= retirement && !needed)) return nullptr;
    changed_.wait_until(lock, needed ? next : std::min(next, retirement));
  }
}

}  // namespace vorn::platform
