/*
 * Adapts a std::function to IFutureContinuation, so that a lambda can be passed to
 * addContinuation; the body receives the future given to onComplete, and what it throws passes on
 * to the caller.
 */
#pragma once

#include <functional>
#include <utility>

#include <vorn/base/com/implements.h>
#include <vorn/threads/future.h>

namespace vorn::test {

class FunctionContinuation final : public Implements<FunctionContinuation, IFutureContinuation> {
 public:
  explicit FunctionContinuation(std::function<void(IFuture*)> body) : body_(std::move(body)) {}

  void onComplete(IFuture* future) override { body_(future); }

 private:
  std::function<void(IFuture*)> body_;
};

inline InterfacePtr<IFutureContinuation> make_continuation(std::function<void(IFuture*)> body) {
  return make<FunctionContinuation>(std::move(body));
}

}  // namespace vorn::test
