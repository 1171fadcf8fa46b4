/*
 * Serves futures whose outcome is known at creation and never changes, so they need no lock, get
 * returns or throws without waiting, and cancel has nothing to stop.
 */
#include <utility>

#include <vorn/base/io/failures.h>

#include "threads/futures/future_state.h"

namespace vorn {
namespace {

class ReadyFuture final : public Implements<ReadyFuture, IFuture> {
 public:
  explicit ReadyFuture(FutureOutcome outcome) noexcept : outcome_(std::move(outcome)) {}

  bool cancel() override { return false; }
  bool isCancelled() override { return outcome_.status == FutureStatus::Cancelled; }
  bool isDone() override { return !isCancelled(); }
  bool isSucceeded() override { return outcome_.status == FutureStatus::Succeeded; }
  IExceptionObject* error() override { return outcome_.error.get(); }
  IUnknown* get(uint32_t) override { return outcome_.get(); }
  IUnknown* get() override { return outcome_.get(); }
  // Calls the continuation before returning and stores nothing, so removeContinuation has nothing
  // to do.
  void addContinuation(IFutureContinuation* continuation) override {
    // The continuation may drop the last other reference to this future while it runs.
    const InterfacePtr<IFuture> alive(this);
    if (continuation) continuation->onComplete(this);
  }
  void removeContinuation(IFutureContinuation*) override {}

 private:
  const FutureOutcome outcome_;
};

}  // namespace

InterfacePtr<IFuture> create_succeeded_future(IUnknown* result) {
  return make<ReadyFuture>(FutureOutcome::success(result));
}

InterfacePtr<IFuture> create_failed_future(IExceptionObject* error) {
  // A failure must carry its error, which get puts into the ThreadException.
  if (!error) throw_illegal_argument();
  return make<ReadyFuture>(FutureOutcome::failure(error));
}

InterfacePtr<IFuture> create_cancelled_future() { return make<ReadyFuture>(FutureOutcome::cancellation()); }

}  // namespace vorn
