#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/threads/event.h"

namespace vorn {

class Worker;

/// The idle workers of one pool type. Busy workers refer to their pool, so it must never be destroyed.
class WorkerPool {
 public:
  struct Settings {
    uint32_t minimumIdle = 0;
    int32_t maximumIdle = 0;  ///< Negative for no maximum.
    bool highPriority = false;
  };

  /// Starts with the maximum of idle workers. `shortage` is raised whenever `topUp` has something to do.
  WorkerPool(const Settings& settings, platform::Event& shortage);

  void configure(const Settings& settings);

  /// An idle worker. When there is none, a pool with a minimum waits for `topUp`, and any other makes one.
  std::shared_ptr<Worker> acquire();

  /// Takes a worker in as idle; false when the pool is closed.
  bool takeBack(std::shared_ptr<Worker> worker);

  /// Makes workers until the minimum is idle.
  void topUp();

  /// Retires workers above the maximum that have long been idle.
  void trim();

  /// Retires the idle workers. From now on a worker ends with its job.
  void close();

 private:
  struct IdleWorker {
    std::shared_ptr<Worker> worker;
    uint32_t since;
  };

  bool isShort() const noexcept { return !closed_ && idle_.size() < settings_.minimumIdle; }

  // Both give up the lock before they turn to the system.
  std::shared_ptr<Worker> spawn(std::unique_lock<std::mutex>& lock);
  void retireOldest(size_t count, std::unique_lock<std::mutex>& lock);

  platform::Event& shortage_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Settings settings_;
  std::vector<IdleWorker> idle_;  ///< Oldest first. The newest is used next, so that a surplus stays idle and ages.
  bool closed_ = false;
};

}  // namespace vorn
