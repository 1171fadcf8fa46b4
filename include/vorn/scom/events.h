#pragma once

#include <cstdint>
#include <source_location>

#include <halvo/set.h>
#include <tsu/export.h>
#include <vorn/base/com/guid.h>
#include <vorn/base/com/unknown.h>

namespace vorn {

struct SCOM_Process;

/// Fired, with the process as argument, just before a process stops accepting threads and waits for them.
inline constexpr GUID kProcessEndEvent = "3a8560e8-7ad7-470f-b0eb-fd8ea2654287"_guid;

/// Fired when a process shuts down, before its services are destroyed.
inline constexpr GUID kProcessDeathEvent = "a9fd940b-a484-42ad-acaa-4db0e63ee7a9"_guid;

inline constexpr GUID kEventServiceClsid = "8e7c2ad7-f5ae-11d3-9851-008048da1252"_guid;

struct VORN_API IEventRecipient : IUnknown {
  static constexpr GUID kIid = "d15f2bb0-bd08-11d3-b950-008048da0334"_guid;

  /// Runs on the firing thread with no lock held, so it may subscribe, unsubscribe and fire.
  virtual void onEvent(const GUID& event, IUnknown* sender, IUnknown* argument) = 0;
};

/// The events of a process. Safe on any thread.
///
/// A subscription holds no reference. A recipient that another thread may fire at must therefore unsubscribe before its
/// last release, not in its destructor; a fire() under way may still call it once more, holding a reference.
struct VORN_API IEventService : IUnknown {
  static constexpr GUID kIid = "ebf766aa-f32c-11d3-9851-008048da1252"_guid;

  /// Calls the event's recipients, the latest subscriber first. `sender` and `argument` are passed on untouched. An
  /// exception from a recipient skips the others and reaches the caller.
  virtual void fire(const GUID& event, IUnknown* sender, IUnknown* argument) = 0;

  /// Does nothing if the recipient is subscribed already. `name` (not copied) and `flags` are kept for diagnosis: by
  /// convention the subscriber's source file and line.
  virtual void subscribe(const GUID& event, IEventRecipient* recipient, const char* name, uint32_t flags) = 0;

  virtual void unsubscribe(const GUID& event, IEventRecipient* recipient) = 0;
};

/// Borrowed; null for a null process or one that has shut down.
VORN_API IEventService* get_event_service(SCOM_Process* process);

/// That of the current process.
VORN_API IEventService* current_event_service();

/// Subscribes a recipient through the current process, and unsubscribes it when destroyed. Without a current process
/// nothing happens. A copy stands for the same recipient and events.
class VORN_API EventRecipientImplBase {
 public:
  EventRecipientImplBase(const EventRecipientImplBase&) = default;
  EventRecipientImplBase& operator=(const EventRecipientImplBase&) = default;

  void subscribe(const GUID& event, const char* name, uint32_t flags);

  void subscribe(const GUID& event, std::source_location place = std::source_location::current()) {
    subscribe(event, place.file_name(), place.line());
  }

  void unsubscribe(const GUID& event);

 protected:
  /// `recipient`, normally the derived object itself, is not owned.
  explicit EventRecipientImplBase(IEventRecipient* recipient) noexcept : recipient_(recipient) {}
  ~EventRecipientImplBase();

 private:
  IEventRecipient* recipient_;
  halvo::Set<GUID> events_;
};

}  // namespace vorn
