/*
 * Delivers events, each identified by a GUID, to subscribed recipients through a per-process
 * service. Subscribing and unsubscribing change a list and an index of it under an exclusive lock,
 * while firing copies the recipients under a shared lock and calls them afterwards.
 * EventRecipientImplBase remembers what it subscribed to, so that its destructor can withdraw it
 * all.
 */
#include <boost/container/small_vector.hpp>

#include <halvo/list.h>
#include <halvo/memory.h>
#include <halvo/unordered_map.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/events.h>
#include <vorn/scom/instances.h>

namespace vorn {
namespace {

// The result points into `path`, so it lives only as long as that string. "a\b/c.cpp" gives
// "c.cpp".
const char* file_name_of(const char* path) noexcept {
  if (!path) return nullptr;
  const size_t separator = std::string_view(path).find_last_of("\\/");
  return separator == std::string_view::npos ? path : path + separator + 1;
}

class EventService final : public ImplementsAggregatable<EventService, IEventService> {
 public:
  void fire(const GUID& event, IUnknown* sender, IUnknown* argument) override {
    // The lock is already released here, so a recipient may subscribe or unsubscribe from within
    // onEvent(). One that is unsubscribed meanwhile can still get this event. The latest
    // subscriber is called first.
    for (const auto& recipient : recipientsOf(event)) recipient->onEvent(event, sender, argument);
  }

  void subscribe(const GUID& event, IEventRecipient* recipient, const char* name, uint32_t flags) override {
    if (!recipient) return;
    // Made apart and then spliced in, so that running out of memory leaves list and index in step.
    Subscriptions added{{recipient, file_name_of(name), flags}};
    const ExclusiveLock lock(mutex_);
    Event& entry = events_[event];
    // A second subscription of the same recipient changes nothing: the first one keeps its place,
    // name and flags. The indexed iterator stays valid because splicing moves the node itself.
    if (entry.index.emplace(recipient, added.begin()).second) {
      entry.latestFirst.splice(entry.latestFirst.begin(), added);
    }
  }

  void unsubscribe(const GUID& event, IEventRecipient* recipient) override {
    const ExclusiveLock lock(mutex_);
    const auto entry = events_.find(event);
    if (entry == events_.end()) return;
    auto& [latestFirst, index] = entry->second;
    // The index yields the list position, which spares a search through the list.
    if (const auto subscription = index.extract(recipient)) latestFirst.erase(subscription.mapped());
    if (index.empty()) events_.erase(entry);
  }

 private:
  struct Subscription {
    // Not a counted reference, so the recipient must unsubscribe before it dies.
    IEventRecipient* recipient;
    const char* name;
    uint32_t flags;
  };

  using Subscriptions = halvo::List<Subscription>;
  using Recipients =
      boost::container::small_vector<InterfacePtr<IEventRecipient>, 8, halvo::Allocator<InterfacePtr<IEventRecipient>>>;

  struct Event {
    Subscriptions latestFirst;
    halvo::UnorderedMap<IEventRecipient*, Subscriptions::iterator> index;
  };

  Recipients recipientsOf(const GUID& event) {
    Recipients recipients;
    const SharedLock lock(mutex_);
    if (const auto entry = events_.find(event); entry != events_.end()) {
      for (const Subscription& subscription : entry->second.latestFirst) {
        recipients.emplace_back(subscription.recipient);
      }
    }
    return recipients;
  }

  IRWMutexSimpleImpl mutex_;
  halvo::UnorderedMap<GUID, Event> events_;
};

const ServiceEntry<EventService, IEventService> kEventServiceClass{kEventServiceClsid};

}  // namespace

IEventService* get_event_service(SCOM_Process* process) { return get_service<IEventService>(process); }

IEventService* current_event_service() { return current_service<IEventService>(); }

EventRecipientImplBase::~EventRecipientImplBase() {
  if (IEventService* service = current_event_service()) {
    for (const GUID& event : events_) service->unsubscribe(event, recipient_);
  }
}

void EventRecipientImplBase::subscribe(const GUID& event, const char* name, uint32_t flags) {
  if (IEventService* service = current_event_service()) {
    // Remembered first: a subscription that the destructor didn't know of would dangle.
    events_.insert(event);
    service->subscribe(event, recipient_, name, flags);
  }
}

void EventRecipientImplBase::unsubscribe(const GUID& event) {
  IEventService* service = current_event_service();
  // Only a remembered event is passed on, so repeated calls are harmless.
  if (service && events_.erase(event) != 0) service->unsubscribe(event, recipient_);
}

}  // namespace vorn
