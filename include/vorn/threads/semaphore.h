#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include <tsu/export.h>
#include <vorn/base/com/implements.h>

namespace vorn {

namespace platform {
class Event;
}

/// Identifies the event behind a semaphore. Valid while any semaphore on that event lives.
using EventHandle = platform::Event*;

/// A signal between threads. Both waits tell the memory manager's thread-suspend monitor.
struct ISemaphore : IUnknown {
  static constexpr GUID kIid = "71df1a80-0f8f-11d4-9853-008048da1252"_guid;

  /// False when the time-out expired or the semaphore can't be waited on. -1 is no time-out.
  virtual bool wait(int32_t milliseconds) = 0;
  virtual void wait() = 0;
  virtual void raise() = 0;
  virtual EventHandle eventHandle() = 0;
};

/// A semaphore on an event, which it shares with its copies. Without an event, `raise` does nothing and waits fail at
/// once.
class VORN_API ISemaphoreBaseImpl : public ImplementsOwned<ISemaphoreBaseImpl, ISemaphore> {
 public:
  ISemaphoreBaseImpl() noexcept = default;
  ISemaphoreBaseImpl(const ISemaphoreBaseImpl&) noexcept = default;
  ISemaphoreBaseImpl& operator=(const ISemaphoreBaseImpl&) noexcept = default;
  virtual ~ISemaphoreBaseImpl() = default;

  /// Another semaphore on the same event.
  explicit ISemaphoreBaseImpl(EventHandle event);

  bool wait(int32_t milliseconds) noexcept final;
  void wait() noexcept final;
  void raise() noexcept final;
  EventHandle eventHandle() noexcept final { return event_.get(); }

 protected:
  ISemaphoreBaseImpl(std::shared_ptr<platform::Event> event, bool waitable) noexcept;

 private:
  std::shared_ptr<platform::Event> event_;
  bool waitable_ = true;
};

/// Each raise lets one waiter pass. Raises that find nobody waiting count as one.
class VORN_API ISemaphoreImpl final : public ISemaphoreBaseImpl {
 public:
  ISemaphoreImpl();
};

/// Once raised, lets every present and future waiter pass.
class VORN_API ISemaphoreOneTimeImpl final : public ISemaphoreBaseImpl {
 public:
  ISemaphoreOneTimeImpl();
};

/// Like ISemaphoreImpl, but shared under a name by all processes of the user for as long as one of them holds it.
class VORN_API INamedSemaphoreImpl final : public ISemaphoreBaseImpl {
 public:
  /// Creates or joins the event; with `open`, takes only an existing one, and only to raise it. A failure leaves the
  /// semaphore without an event.
  INamedSemaphoreImpl(std::u16string_view name, bool open);
};

/// A counter that threads can wait on until it is above 0.
class VORN_API CountedSemaphore {
 public:
  /// Adds 1 and releases one waiter.
  void incrementCounter() noexcept;

  /// Throws IllegalStateException when the counter is 0.
  void decrementCounter();

  /// True at once while the counter is above 0; otherwise waits for a signal of `incrementCounter`, which may be an
  /// old one, so the caller tests its own condition afterwards. Leaves the counter as it is.
  bool wait(int32_t milliseconds) noexcept;

 private:
  std::atomic<int32_t> counter_ = 0;
  ISemaphoreImpl incremented_;
};

}  // namespace vorn
