/*
 * Waits on other threads by polling: a background call publishes its thread ID and its return
 * through atomics, which the waiting side samples together with the thread's state in /proc.
 */
#include "support/waiting.h"

#include <chrono>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/threads/thread.h>

namespace vorn::test {
namespace {

bool is_asleep(uint64_t threadId) {
  std::string status;
  std::getline(std::ifstream("/proc/self/task/" + std::to_string(threadId) + "/stat"), status);
  // The state letter follows the parenthesised thread name; a thread that is gone leaves the line
  // empty, which reads as not asleep.
  return status.find(") S ") != std::string::npos;
}

}  // namespace

bool eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

void run_concurrently(int count, const std::function<void(int)>& body) {
  // The destructors join the threads on leaving, so `body` outlives every use of its reference.
  std::vector<std::jthread> threads;
  for (int index = 0; index < count; ++index) threads.emplace_back(std::cref(body), index);
}

BackgroundCall::BackgroundCall(std::function<void()> call)
    : thread_([this, call = std::move(call)] {
        threadId_ = Thread::getOSId();
        call();
        returned_ = true;
      }) {
  awaitSleepOrReturn();
}

void BackgroundCall::awaitSleepOrReturn() const {
  // An allocator or a sanitizer may put the thread to sleep for a moment on its way.
  constexpr int kConvincingSightings = 5;
  int sightings = 0;
  EXPECT_TRUE(eventually([&] {
    // One waking look starts the count again: asleep four times, then awake, gives 0.
    sightings = threadId_ != 0 && is_asleep(threadId_) ? sightings + 1 : 0;
    return returned_ || sightings == kConvincingSightings;
  }));
}

}  // namespace vorn::test
