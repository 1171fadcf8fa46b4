#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include <halvo/monitors.h>
#include <halvo/vector.h>
#include <vorn/base/com/implements.h>
#include <vorn/errors/exception_object.h>
#include <vorn/threads/future.h>

namespace vorn {

enum class FutureStatus : uint32_t { Pending, Running, Succeeded, Cancelled, Failed };

struct FutureOutcome {
  static FutureOutcome success(IUnknown* result) noexcept { return {FutureStatus::Succeeded, result, nullptr}; }
  static FutureOutcome failure(IExceptionObject* error) noexcept { return {FutureStatus::Failed, nullptr, error}; }
  static FutureOutcome cancellation() noexcept { return {FutureStatus::Cancelled, nullptr, nullptr}; }

  bool isFinal() const noexcept { return status >= FutureStatus::Succeeded; }

  /// The result, or else the ThreadException that tells why there is none.
  IUnknown* get() const;

  FutureStatus status = FutureStatus::Pending;
  InterfacePtr<IUnknown> result;
  InterfacePtr<IExceptionObject> error;
};

/// The continuations of one future, in their order. The first needs no allocation.
class Continuations {
 public:
  bool empty() const noexcept { return !first_; }
  void add(IFutureContinuation* continuation);
  void remove(IFutureContinuation* continuation) noexcept;
  void run(IFuture* future) const;

 private:
  InterfacePtr<IFutureContinuation> first_;
  halvo::Vector<InterfacePtr<IFutureContinuation>> others_;
};

/// The heart of a future that completes later. `future` is always the object that this state belongs to.
class FutureState {
 public:
  bool start();

  /// False, with nothing changed, if the future is complete or has not yet reached the status `earliest`.
  bool complete(IFuture* future, FutureOutcome outcome, FutureStatus earliest = FutureStatus::Pending);

  FutureStatus status();
  bool isFinal();
  IExceptionObject* error();
  IUnknown* get();
  IUnknown* get(uint32_t milliseconds);
  void addContinuation(IFuture* future, IFutureContinuation* continuation);
  void removeContinuation(IFutureContinuation* continuation);

 private:
  /// Holds the mutex, while the thread counts as one that may block.
  struct Access {
    explicit Access(std::mutex& mutex) : lock(mutex) {}

    halvo::SuspendScope suspended;
    std::unique_lock<std::mutex> lock;
  };

  std::mutex mutex_;
  std::condition_variable completed_;
  FutureOutcome outcome_;  ///< Needs no lock once it has been seen to be final.
  Continuations continuations_;
};

/// Implements the consumer's operations of `Interface`, except `cancel`, over a FutureState.
template <class Interface>
class PendingFuture : public Interface {
 public:
  using Interfaces = InterfaceList<Interface>;

  bool isCancelled() final { return state_.status() == FutureStatus::Cancelled; }
  bool isDone() final { return state_.isFinal(); }
  bool isSucceeded() final { return state_.status() == FutureStatus::Succeeded; }
  IExceptionObject* error() final { return state_.error(); }
  IUnknown* get(uint32_t milliseconds) final { return state_.get(milliseconds); }
  IUnknown* get() final { return state_.get(); }
  void addContinuation(IFutureContinuation* continuation) final { state_.addContinuation(this, continuation); }
  void removeContinuation(IFutureContinuation* continuation) final { state_.removeContinuation(continuation); }

 protected:
  ~PendingFuture() = default;

  FutureState state_;
};

}  // namespace vorn
