#pragma once

#include <source_location>
#include <utility>

#include <vorn/scom/events.h>

namespace vorn {

/// One recipient's subscription to one event. Unlike EventRecipientImplBase it remembers the event service, so it can
/// end on any thread; but end it must, by kProcessDeathEvent at the latest.
class Subscription {
 public:
  Subscription() = default;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { stop(); }

  /// Replaces an earlier subscription. Without a current process there is none afterwards.
  void start(const GUID& event, IEventRecipient* recipient,
             std::source_location place = std::source_location::current()) {
    stop();
    service_ = current_event_service();
    event_ = event;
    recipient_ = recipient;
    if (service_) service_->subscribe(event, recipient, place.file_name(), place.line());
  }

  void stop() noexcept {
    if (service_) std::exchange(service_, nullptr)->unsubscribe(event_, recipient_);
  }

 private:
  IEventService* service_ = nullptr;
  IEventRecipient* recipient_ = nullptr;
  GUID event_{};
};

}  // namespace vorn
