#pragma once

#include <functional>
#include <utility>

#include <vorn/threads/thread.h>

namespace vorn::test {

/// Any kind of thread with a function for its body, which a timer may run again and again.
template <class Base>
class WithBody final : public Base {
 public:
  template <class... Args>
  explicit WithBody(std::function<void()> body, Args... args) : Base(args...), body_(std::move(body)) {}

  void run() override { body_(); }

 private:
  std::function<void()> body_;
};

template <class Base = Thread, class... Args>
SharedPtr<Base> make_thread(std::function<void()> body, Args... args) {
  return SharedPtr<WithBody<Base>>::make(std::move(body), args...);
}

/// Thread-local data that calls a function when it is deleted.
class Farewell final : public Thread::TLSData {
 public:
  explicit Farewell(std::function<void()> onDelete) : onDelete_(std::move(onDelete)) {}
  ~Farewell() override { onDelete_(); }

 private:
  std::function<void()> onDelete_;
};

}  // namespace vorn::test
