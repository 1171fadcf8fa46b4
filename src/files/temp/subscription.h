#pragma once

#include <source_location>
#include <utility>

#include <vorn/scom/events.h>
#include <vorn/threads/current.h>

namespace vorn {

/// One recipient's subscription to one event. Unlike EventRecipientImplBase it remembers the process, so it can end
/// on any thread; but end it must, by kProcessDeathEvent at the latest.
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
    IEventService* service = current_event_service();
    if (!service) return;
    process_ = current_process();
    event_ = event;
    recipient_ = recipient;
    service->subscribe(event, recipient, place.file_name(), place.line());
  }

  void stop() noexcept {
    // Looked up again, since the host may have revoked the service meanwhile.
    IEventService* service = get_event_service(std::exchange(process_, nullptr));
    if (service) service->unsubscribe(event_, recipient_);
  }

 private:
  SCOM_Process* process_ = nullptr;
  IEventRecipient* recipient_ = nullptr;
  GUID event_{};
};

}  // namespace vorn
