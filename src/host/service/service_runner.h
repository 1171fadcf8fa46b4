#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include <vorn/base/com/implements.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/refcount.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/host/service/service.h>
#include <vorn/scom/process_data.h>
#include <vorn/threads/process.h>

#include "platform/threads/event.h"

// What the service runner and the console runner share.
//
// The runner's fields change on the thread that runs the application and on the one that stops it, so they are read
// and replaced under the runner's lock, which is never held across a call into the application. The callback and the
// console's stop handler hold the runner until it detaches them, which the runner's cleanup does.

namespace vorn::host {

/// The time that the runner asks for while the application starts or stops, in milliseconds.
inline constexpr uint32_t kPendingWaitHint = 30000;

/// The process that the application works for, which the runner enters on threads of its own.
///
/// It counts the process's data but borrows the `Process` object that the calling thread has as its root, which may
/// live on a stack: a thread that enters joins that object's threads, so the object waits for it when it ends.
class KeptProcess {
 public:
  /// The calling thread's process.
  void keep();
  /// Gives the process up; false when it was given up already.
  bool release() noexcept;
  bool held() const noexcept;

  /// Calls `body` with the kept process current on this thread.
  void call(const std::function<void()>& body);

 private:
  mutable IMutexImpl mutex_;
  CountedPtr<SCOM_ProcessData> data_;
  Process* root_ = nullptr;
};

/// A counted reference to a runner that its owner can take away at any time.
template <class Runner>
class RunnerLink {
 public:
  explicit RunnerLink(Runner* runner) : runner_(runner) {}

  InterfacePtr<Runner> get() const {
    const ExclusiveLock lock(mutex_);
    return runner_;
  }
  InterfacePtr<Runner> take() {
    const ExclusiveLock lock(mutex_);
    return std::exchange(runner_, nullptr);
  }

 private:
  mutable IMutexImpl mutex_;
  InterfacePtr<Runner> runner_;
};

class ServiceRunnerBase;

/// The application's way to report its progress.
class ServiceHostCallback final : public Implements<ServiceHostCallback, IServiceHost> {
 public:
  explicit ServiceHostCallback(ServiceRunnerBase* runner) : runner_(runner) {}

  /// Late calls find no runner.
  void detach() { static_cast<void>(runner_.take()); }

  void reportStartPending(uint32_t waitHint) override;
  void reportRunning() override;
  void reportStopPending(uint32_t waitHint) override;
  void reportStopped() override;

 private:
  RunnerLink<ServiceRunnerBase> runner_;
};

class ServiceRunnerBase : public IServiceRunner {
 public:
  void setApplication(IServiceApplication* application) override;
  void run() override;
  uint32_t stop() override;
  void waitFinished() override { finished_.wait(); }
  void cleanup() override;
  void setStatus(uint32_t state, uint32_t waitHint) override;
  void finish(IExceptionObject* failure) override;
  void reportError(IExceptionObject* cause) override;
  void registerControlHandler(const WString& /*name*/) override {}
  void unregisterControlHandler() override {}

  /// The application has started: a stop that was asked for meanwhile happens now.
  void reportRunning();

 protected:
  ServiceRunnerBase() = default;
  ~ServiceRunnerBase() override;

  uint32_t state() const;
  /// Set once by setApplication, before any thread but the caller's knows the runner.
  const WString& serviceName() const noexcept { return serviceName_; }
  const WString& displayName() const noexcept { return displayName_; }

  KeptProcess process_;

 private:
  /// Finishes a runner that isn't stopped, once, whether the run or the stop gets here first.
  void finishUnlessStopped(IExceptionObject* failure);
  /// Waits until a stop that has begun has let go of the application.
  void awaitStop();

  mutable IMutexImpl mutex_;
  platform::Event finished_;
  platform::Event finishDone_{platform::Event::Reset::Manual};
  /// Raised when a stop lets go of the application, which the caller of run() may destroy once the run is over.
  platform::Event stopDone_{platform::Event::Reset::Manual};
  InterfacePtr<ServiceHostCallback> callback_;
  InterfacePtr<IServiceApplication> application_;
  WString serviceName_;
  WString displayName_;
  uint32_t state_ = kServiceStopped;
  /// Set by a stop before the application runs, which happens once it reports running.
  bool stopRequested_ = false;
  /// Until then a stop in kServiceStopped is one that came before the start.
  bool runOver_ = false;
  bool finishClaimed_ = false;
  bool stopping_ = false;
};

}  // namespace vorn::host
