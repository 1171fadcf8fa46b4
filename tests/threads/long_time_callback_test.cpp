/*
 * Checks the callbacks that long_time_callback() runs on a thread during long operations. In a
 * turn a registered callback is asked through needsTime() and then called through onLongTime().
 * Callback logs both steps as short text, so the string returned by turn() shows who was asked,
 * who was called and with what time. The fixture's destructor clears what a test left registered
 * and checks that no reference remains.
 */
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <vorn/errors/exceptions.h>
#include <vorn/threads/environment.h>
#include <vorn/threads/long_time_callback.h>

#include "support/process_test.h"
#include "support/waiting.h"

namespace vorn::test {
namespace {

/// Logs "a?" when asked, then "a0" or, if it is given the present time, "aT".
class Callback final : public Implements<Callback, ILongTimeCallback> {
 public:
  Callback(std::string& log, char name, bool wantsTime = false) : log_(log), name_(name), wantsTime_(wantsTime) {}

  using Implements::refcount;

  bool needsTime() override {
    log_ += {name_, '?'};
    return wantsTime_;
  }

  void onLongTime(uint32_t milliseconds) override {
    const bool isRecent = get_milliseconds() - milliseconds < 60'000;
    // Zero means that no time was given. A time less than 60,000 ms old logs T, and another one
    // logs '!', which no test expects.
    log_ += {name_, milliseconds == 0 ? '0' : isRecent ? 'T' : '!'};
    if (action) action();
  }

  std::function<void()> action;

 private:
  std::string& log_;
  const char name_;
  const bool wantsTime_;
};

class LongTimeCallbackTest : public ProcessTest {
 protected:
  ~LongTimeCallbackTest() override {
    // A count of 1 leaves just the fixture's own pointer, so registering and clearing must balance
    // their references.
    for (const auto* callback : {&a, &b, &c}) {
      clear_long_time_callback(callback->get());
      EXPECT_EQ((*callback)->refcount(), 1);
    }
  }

  std::string turn() {
    log.clear();
    long_time_callback();
    return log;
  }

  std::string log;
  const InterfacePtr<Callback> a = make<Callback>(log, 'a');
  const InterfacePtr<Callback> b = make<Callback>(log, 'b', true);
  const InterfacePtr<Callback> c = make<Callback>(log, 'c');
};

TEST_F(LongTimeCallbackTest, RegistrationsAreCountedAndKeepTheirOrder) {
  for (Callback* callback : {a.get(), b.get(), static_cast<Callback*>(nullptr), c.get(), b.get()}) {
    set_long_time_callback(callback);
  }
  clear_long_time_callback(b.get());
  // b is registered twice but runs once per turn, and one clear leaves it in place. Because b
  // wants the time, c receives it too without being asked. The null callback is ignored.
  EXPECT_EQ(turn(), "a?a0b?bTcT");
  clear_long_time_callback(b.get());
  clear_long_time_callback(b.get());
  EXPECT_EQ(turn(), "a?a0c?c0");
}

TEST_F(LongTimeCallbackTest, CallbackRunsOnlyOnItsThreadAndInItsProcess) {
  set_long_time_callback(a.get());
  run_concurrently(1, [&](int) { EXPECT_EQ(turn(), ""); });
  const ThreadAttach outside(nullptr, nullptr);
  set_long_time_callback(c.get());
  // a was registered inside the process and c outside it. With the process detached, a is still
  // asked but not called.
  EXPECT_EQ(turn(), "a?c?c0");
}

TEST_F(LongTimeCallbackTest, OutermostDisablerDecides) {
  // Made before a callback is registered, this disabler has no effect: the last turn runs while it
  // is still in scope.
  const LongTimeTempDisabler tooEarly;
  set_long_time_callback(a.get());
  {
    const LongTimeTempDisabler outer;
    { const LongTimeTempDisabler inner; }
    EXPECT_EQ(turn(), "");
  }
  EXPECT_EQ(turn(), "a?a0");
}

TEST_F(LongTimeCallbackTest, CallbackMayEndTheTurn) {
  set_long_time_callback(a.get());
  set_long_time_callback(c.get());
  a->action = [] { throw CancelOperationException(); };
  // The exception ends the turn and reaches the caller, so c is not even asked.
  EXPECT_THROW(turn(), CancelOperationException);
  EXPECT_EQ(log, "a?a0");

  // Clears both registrations while the turn is running; c must then be skipped, although it was
  // registered when the turn began.
  a->action = [&] {
    clear_long_time_callback(a.get());
    clear_long_time_callback(c.get());
  };
  EXPECT_EQ(turn(), "a?a0");
}

}  // namespace
}  // namespace vorn::test
