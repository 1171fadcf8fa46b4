#pragma once

#include <compare>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include <halvo/map.h>

namespace vorn::platform {

/// Runs work items, at once or after a delay, on threads that come and go as needed. An item may block for as long
/// as it likes without holding up the others. The threads use the queue, so it must never be destroyed.
class WorkQueue {
 public:
  /// Names an item that waits for its turn.
  struct Ticket {
    uint64_t due = 0;
    uint64_t serial = 0;

    auto operator<=>(const Ticket&) const = default;
  };

  /// Nothing when the queue is closed or the system has no thread for it.
  std::optional<Ticket> post(std::function<void()> item, uint32_t delayMilliseconds = 0);

  /// True when the item was taken back before it began.
  bool cancel(const Ticket& ticket);

  /// Refuses further items and ends the idle threads. Items that are not yet due will never run.
  void close();

 private:
  bool addThread();
  void serve();
  std::function<void()> awaitItem(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable changed_;
  halvo::Map<Ticket, std::function<void()>> items_;
  uint64_t lastSerial_ = 0;
  uint32_t idleThreads_ = 0;  ///< At least one whenever an item waits, unless the system refuses.
  bool closed_ = false;
};

}  // namespace vorn::platform
