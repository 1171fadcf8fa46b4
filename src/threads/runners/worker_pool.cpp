/*
 * Keeps idle workers ready, ordered by the time of their return. `acquire` takes the newest, so
 * surplus ones grow old at the front, where `trim` looks for them. Threads are started and joined
 * with the mutex released, apart from the first ones, which the constructor starts before the pool
 * is shared.
 */
#include "threads/runners/worker_pool.h"

#include <iterator>
#include <utility>

#include <halvo/monitors.h>

#include "platform/clock.h"
#include "threads/runners/worker.h"

namespace vorn {
namespace {

constexpr uint32_t kSurplusLifetimeMilliseconds = 20'000;

}  // namespace

WorkerPool::WorkerPool(const Settings& settings, platform::Event& shortage) : shortage_(shortage), settings_(settings) {
  // A negative maximum, which `trim` takes as no maximum, starts none.
  for (int32_t i = 0; i < settings.maximumIdle; ++i) takeBack(Worker::spawn(*this, settings.highPriority));
}

void WorkerPool::configure(const Settings& settings) {
  const std::lock_guard lock(mutex_);
  settings_ = settings;
  // The waiters in `acquire` must judge the shortage again by the new settings.
  changed_.notify_all();
}

std::shared_ptr<Worker> WorkerPool::acquire() {
  std::unique_lock lock(mutex_);
  while (idle_.empty() && isShort()) {
    shortage_.raise();
    const halvo::SuspendScope suspended;
    changed_.wait(lock);
  }
  if (idle_.empty()) return spawn(lock);

  std::shared_ptr<Worker> worker = std::move(idle_.back().worker);
  idle_.pop_back();
  // Asks for a refill ahead of the next call, which might otherwise have to wait.
  if (isShort()) shortage_.raise();
  return worker;
}

bool WorkerPool::takeBack(std::shared_ptr<Worker> worker) {
  const std::lock_guard lock(mutex_);
  if (closed_) return false;
  // Adding at the back keeps the list sorted by age, which `trim` relies on.
  idle_.push_back({std::move(worker), platform::tick_count()});
  changed_.notify_one();
  return true;
}

void WorkerPool::topUp() {
  // `spawn` releases the lock, and `takeBack` takes it itself, so it is locked again only for the
  // next test.
  for (std::unique_lock lock(mutex_); isShort(); lock.lock()) {
    const std::shared_ptr<Worker> worker = spawn(lock);
    // The pool may have been closed while the thread was starting.
    if (!takeBack(worker)) worker->retire();
  }
}

void WorkerPool::trim() {
  std::unique_lock lock(mutex_);
  if (settings_.maximumIdle < 0) return;
  const uint32_t now = platform::tick_count();
  size_t count = 0;
  // With a maximum of 2 and five workers idle for 25, 25, 5, 3 and 1 seconds, the count stops at
  // 2, as the third is too young. The size test also keeps the index in range.
  while (idle_.size() - count > static_cast<size_t>(settings_.maximumIdle) &&
         now - idle_[count].since > kSurplusLifetimeMilliseconds) {
    ++count;
  }
  retireOldest(count, lock);
}

void WorkerPool::close() {
  std::unique_lock lock(mutex_);
  // Busy workers are not joined here; `takeBack` turns them away later and they end by themselves.
  closed_ = true;
  changed_.notify_all();
  retireOldest(idle_.size(), lock);
}

// Returns with `lock` released, so a caller must lock again before it touches the pool's state.
// The new worker is not in `idle_` yet.
std::shared_ptr<Worker> WorkerPool::spawn(std::unique_lock<std::mutex>& lock) {
  const bool highPriority = settings_.highPriority;
  lock.unlock();
  return Worker::spawn(*this, highPriority);
}

void WorkerPool::retireOldest(size_t count, std::unique_lock<std::mutex>& lock) {
  const auto end = std::next(idle_.begin(), static_cast<ptrdiff_t>(count));
  const std::vector<IdleWorker> retired(std::move_iterator(idle_.begin()), std::move_iterator{end});
  // Once erased under the lock, these workers can't be acquired while they are being joined.
  idle_.erase(idle_.begin(), end);
  lock.unlock();
  for (const IdleWorker& idle : retired) idle.worker->retire();
}

}  // namespace vorn
