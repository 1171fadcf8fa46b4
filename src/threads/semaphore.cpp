/*
 * Semaphores built on platform events: the base shares ownership of an event and forwards waits
 * and raises to it, while the derived classes choose its reset mode or open it by name.
 * CountedSemaphore pairs an atomic count with an event, so a waiter sleeps only while the count
 * isn't positive.
 */
#include <utility>

#include <halvo/monitors.h>
#include <vorn/base/io/failures.h>
#include <vorn/threads/semaphore.h>

#include "platform/threads/event.h"

namespace vorn {

using platform::Event;

ISemaphoreBaseImpl::ISemaphoreBaseImpl(EventHandle event) : event_(event ? event->shared_from_this() : nullptr) {}

ISemaphoreBaseImpl::ISemaphoreBaseImpl(std::shared_ptr<Event> event, bool waitable) noexcept
    : event_(std::move(event)), waitable_(waitable) {}

bool ISemaphoreBaseImpl::wait(int32_t milliseconds) noexcept {
  const halvo::SuspendScope suspended;
  return event_ && waitable_ && event_->wait(static_cast<uint32_t>(milliseconds));
}

void ISemaphoreBaseImpl::wait() noexcept { wait(static_cast<int32_t>(platform::kForever)); }

void ISemaphoreBaseImpl::raise() noexcept {
  if (event_) event_->raise();
}

ISemaphoreImpl::ISemaphoreImpl() : ISemaphoreBaseImpl(std::make_shared<Event>(Event::Reset::Automatic), true) {}

ISemaphoreOneTimeImpl::ISemaphoreOneTimeImpl()
    : ISemaphoreBaseImpl(std::make_shared<Event>(Event::Reset::Manual), true) {}

// Opening fails when the name is missing, and an opened semaphore can be raised but not waited on:
// `wait` returns false at once.
INamedSemaphoreImpl::INamedSemaphoreImpl(std::u16string_view name, bool open)
    : ISemaphoreBaseImpl(
          platform::open_named_event(name, open ? platform::IfMissing::Fail : platform::IfMissing::Create), !open) {}

void CountedSemaphore::incrementCounter() noexcept {
  ++counter_;
  incremented_.raise();
}

// A failed exchange reloads `count`, so the zero check is repeated on the fresh value and this
// never takes the counter below zero.
void CountedSemaphore::decrementCounter() {
  int32_t count = counter_;
  do {
    if (count == 0) throw_illegal_state({});
  } while (!counter_.compare_exchange_weak(count, count - 1));
}

// True reserves nothing. The unit is taken by `decrementCounter`, which throws if others have
// emptied the counter in between.
bool CountedSemaphore::wait(int32_t milliseconds) noexcept { return counter_ > 0 || incremented_.wait(milliseconds); }

}  // namespace vorn
