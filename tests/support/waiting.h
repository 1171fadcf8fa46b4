#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

#include <halvo/monitors.h>

namespace vorn::test {

/// Polls for a condition that nothing signals. False when it hasn't come true in a minute.
[[nodiscard]] bool eventually(const std::function<bool()>& condition);

/// Runs `body(index)` on `count` system threads at once and waits for them.
void run_concurrently(int count, const std::function<void(int)>& body);

/// A call on a system thread of its own. The constructor returns once the call has either returned or gone to sleep.
class BackgroundCall {
 public:
  explicit BackgroundCall(std::function<void()> call);

  void awaitSleepOrReturn() const;
  bool hasReturned() const { return returned_; }
  void join() { thread_.join(); }

 private:
  std::atomic<uint64_t> threadId_ = 0;
  std::atomic<bool> returned_ = false;
  std::jthread thread_;
};

struct CountingSuspendMonitor final : halvo::IThreadSuspendMonitor {
  void beforeSuspend() noexcept override { ++suspensions; }
  void afterResume() noexcept override { ++resumptions; }

  std::atomic<int> suspensions = 0;
  std::atomic<int> resumptions = 0;
};

}  // namespace vorn::test
