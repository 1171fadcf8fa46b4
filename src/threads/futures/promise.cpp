/*
 * Lets a producer complete a future that consumers wait on, both being one object; success is
 * accepted only after start, whereas failure and cancellation also end a promise that is still
 * pending.
 */
#include "threads/futures/future_state.h"

namespace vorn {
namespace {

class Promise final : public Implements<Promise, PendingFuture<IFuture>, IPromise> {
 public:
  bool cancel() override { return state_.complete(this, FutureOutcome::cancellation()); }

  IFuture* future() override { return this; }
  bool start() override { return state_.start(); }
  bool setSucceeded(IUnknown* result) override {
    return state_.complete(this, FutureOutcome::success(result), FutureStatus::Running);
  }
  bool setFailed(IExceptionObject* error) override { return state_.complete(this, FutureOutcome::failure(error)); }
};

}  // namespace

InterfacePtr<IPromise> create_promise() { return make<Promise>(); }

}  // namespace vorn
