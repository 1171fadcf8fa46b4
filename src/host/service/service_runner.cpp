#include "host/service/service_runner.h"

#include <vorn/base/com/implements.h>
#include <vorn/base/scope_exit.h>
#include <vorn/errors/exception_object.h>
#include <vorn/errors/tech_log.h>
#include <vorn/threads/attached_thread.h>
#include <vorn/threads/current.h>

#include "errors/assert_argument.h"

namespace vorn::host {

void KeptProcess::keep() {
  Thread* const thread = current_thread();
  const ExclusiveLock lock(mutex_);
  data_ = CountedPtr<SCOM_ProcessData>(current_process_data());
  root_ = thread ? thread->rootProcess() : nullptr;
}

bool KeptProcess::release() noexcept {
  const ExclusiveLock lock(mutex_);
  if (!data_) return false;
  data_.reset();
  root_ = nullptr;
  return true;
}

bool KeptProcess::held() const noexcept {
  const ExclusiveLock lock(mutex_);
  return static_cast<bool>(data_);
}

void KeptProcess::call(const std::function<void()>& body) {
  ExclusiveLock lock(mutex_);
  const CountedPtr<SCOM_ProcessData> data = data_;
  Process* const root = root_;
  lock.release();
  if (!data || !root || current_process_data() == data.get()) {
    body();
    return;
  }
  const SharedPtr<CallingThread> visitor(new CallingThread(root, data->process()));
  visitor->call(body);
}

void ServiceHostCallback::reportStartPending(uint32_t waitHint) {
  if (const auto runner = runner_.get()) runner->setStatus(kServiceStartPending, waitHint);
}

void ServiceHostCallback::reportRunning() {
  if (const auto runner = runner_.get()) runner->reportRunning();
}

void ServiceHostCallback::reportStopPending(uint32_t waitHint) {
  if (const auto runner = runner_.get()) runner->setStatus(kServiceStopPending, waitHint);
}

void ServiceHostCallback::reportStopped() {
  if (const auto runner = runner_.get()) runner->setStatus(kServiceStopped, 0);
}

ServiceRunnerBase::~ServiceRunnerBase() = default;

void ServiceRunnerBase::setApplication(IServiceApplication* application) {
  assert_argument(application != nullptr, u"application != nullptr");
  {
    const ExclusiveLock lock(mutex_);
    assert_state(!application_, u"!m_application");
  }
  WString serviceName = application->serviceName();
  WString displayName = application->displayName();
  auto callback = make<ServiceHostCallback>(this);
  {
    const ExclusiveLock lock(mutex_);
    assert_state(!application_, u"!m_application");
    process_.keep();
    application_ = application;
    serviceName_ = std::move(serviceName);
    displayName_ = std::move(displayName);
    callback_ = callback;
  }
  application->attachHost(callback.get());
}

uint32_t ServiceRunnerBase::state() const {
  const ExclusiveLock lock(mutex_);
  return state_;
}

void ServiceRunnerBase::setStatus(uint32_t state, uint32_t /*waitHint*/) {
  const ExclusiveLock lock(mutex_);
  state_ = state;
}

void ServiceRunnerBase::finishUnlessStopped(IExceptionObject* failure) {
  bool claimed = false;
  {
    const ExclusiveLock lock(mutex_);
    if (state_ == kServiceStopped && !finishClaimed_) return;
    claimed = !std::exchange(finishClaimed_, true);
  }
  if (!claimed) {
    // The stop and the end of the run both get here; the one that comes second waits, so that the run is over only
    // once the application has been reported stopped.
    finishDone_.wait();
    return;
  }
  const ScopeExit done([this] { finishDone_.raise(); });
  finish(failure);
}

void ServiceRunnerBase::awaitStop() {
  {
    const ExclusiveLock lock(mutex_);
    if (!stopping_) return;
  }
  stopDone_.wait();
}

void ServiceRunnerBase::run() {
  // Whoever waits for the run hears of its end, however it ends, and no stop still holds the application then.
  const ScopeExit finished([this] {
    {
      const ExclusiveLock lock(mutex_);
      runOver_ = true;
    }
    awaitStop();
    finished_.raise();
  });
  InterfacePtr<IServiceApplication> application;
  {
    const ExclusiveLock lock(mutex_);
    application = application_;
    finishClaimed_ = false;
  }
  finishDone_.reset();
  assert_state(static_cast<bool>(application), u"m_application != nullptr");

  InterfacePtr<IExceptionObject> failure;
  process_.call([&] {
    registerControlHandler(serviceName_);
    setStatus(kServiceStartPending, kPendingWaitHint);
    try {
      application->run();
    } catch (const Exception& exception) {
      failure = exception.object();
    }
    finishUnlessStopped(failure.get());
  });
  if (failure) throw ApplicationException(failure.get());
}

void ServiceRunnerBase::reportRunning() {
  setStatus(kServiceRunning, 0);
  bool requested = false;
  {
    const ExclusiveLock lock(mutex_);
    requested = std::exchange(stopRequested_, false);
  }
  if (requested) stop();
}

uint32_t ServiceRunnerBase::stop() {
  InterfacePtr<IServiceRunner> self(this);
  {
    const ExclusiveLock lock(mutex_);
    if (state_ == kServiceStartPending || (state_ == kServiceStopped && !runOver_)) {
      stopRequested_ = true;
      return 0;
    }
    if (state_ != kServiceRunning) return 0;
    // Whoever finds it running stops it; another stop finds it stopping.
    state_ = kServiceStopPending;
    stopping_ = true;
    stopDone_.reset();
  }
  const ScopeExit stopped([this] {
    {
      const ExclusiveLock lock(mutex_);
      stopping_ = false;
    }
    stopDone_.raise();
  });
  uint32_t result = 0;
  process_.call([&] {
    unregisterControlHandler();
    setStatus(kServiceStopPending, kPendingWaitHint);
    InterfacePtr<IServiceApplication> application;
    {
      const ExclusiveLock lock(mutex_);
      application = std::exchange(application_, nullptr);
    }
    if (!application) return;
    InterfacePtr<IExceptionObject> failure;
    try {
      result = application->stop();
    } catch (const Exception& exception) {
      failure = exception.object();
      result = 0;
    }
    finishUnlessStopped(failure.get());
    cleanup();
  });
  return result;
}

void ServiceRunnerBase::finish(IExceptionObject* failure) {
  if (failure) reportError(failure);
  setStatus(kServiceStopped, 0);
}

void ServiceRunnerBase::reportError(IExceptionObject* cause) {
  assert_argument(cause != nullptr, u"cause != 0");
  write_exception_to_techlog(*cause->exception());
}

void ServiceRunnerBase::cleanup() {
  if (!process_.held()) return;
  process_.call([this] {
    if (!process_.release()) return;
    InterfacePtr<IServiceApplication> application;
    InterfacePtr<ServiceHostCallback> callback;
    {
      const ExclusiveLock lock(mutex_);
      application = std::exchange(application_, nullptr);
      callback = std::exchange(callback_, nullptr);
    }
    if (callback) callback->detach();
    if (application && callback) application->detachHost(callback.get());
  });
}

}  // namespace vorn::host
