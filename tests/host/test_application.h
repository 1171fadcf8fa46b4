#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <vorn/base/com/implements.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/errors/exceptions.h>
#include <vorn/host/service/service.h>

#include "support/process_test.h"

namespace vorn::test {

/// The suite of the tests that run only as children of other tests.
class HostChild : public ProcessTest {};

/// Stays raised once raised.
class Signal {
 public:
  void raise() {
    const std::lock_guard lock(mutex_);
    raised_ = true;
    changed_.notify_all();
  }
  bool wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return raised_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool raised_ = false;
};

/// An application that reports running, then waits until it is stopped. `onRun` may replace what run() does.
class TestApplication final : public ImplementsOwned<TestApplication, IServiceApplication> {
 public:
  const WString& serviceName() override { return name_; }
  const WString& displayName() override { return display_; }

  void run() override {
    ++runs;
    if (onRun) return onRun(*this);
    host()->reportRunning();
    stopped_.wait(std::chrono::minutes(1));
  }
  uint32_t stop() override {
    ++stops;
    stopped_.raise();
    return 1;
  }
  void attachHost(IServiceHost* host) override {
    host_ = host;
    if (onAttach) onAttach();
  }
  void detachHost(IServiceHost* /*host*/) override {
    ++detaches;
    if (onDetach) onDetach();
  }

  IServiceHost* host() const { return host_.get(); }
  bool awaitStop() { return stopped_.wait(std::chrono::minutes(1)); }

  std::function<void(TestApplication&)> onRun;
  /// Called when the runner hands it its callback.
  std::function<void()> onAttach;
  /// Called when the runner takes its callback back, the last that the application hears of it.
  std::function<void()> onDetach;
  std::atomic<int> runs = 0;
  std::atomic<int> stops = 0;
  std::atomic<int> detaches = 0;

 private:
  WString name_ = u"vorn-test";
  WString display_ = u"Test application";
  InterfacePtr<IServiceHost> host_;
  Signal stopped_;
};

}  // namespace vorn::test
