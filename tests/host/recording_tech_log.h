/*
 * Keeps in memory what the tech log of a test process receives, so that tests can look at it
 * afterwards. An event's name is noted under its address when it is created, copied with the
 * properties when it is committed, and forgotten when it is released. One mutex guards the methods
 * that record; direct access to the public fields takes no lock.
 */
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <vorn/base/com/implements.h>
#include <vorn/errors/exception.h>
#include <vorn/errors/tech_log.h>
#include <vorn/errors/tech_log_event.h>

namespace vorn::test {

/// The host programs' tech-log service, registered for every test process of this program. It writes nothing, but
/// keeps what reaches it; events are given out only for the names in `enabled`.
class RecordingTechLog final : public ImplementsAggregatable<RecordingTechLog, ITechLogService>,
                               public ITechLogEventOwner {
 public:
  struct Event {
    std::u16string name;
    std::vector<std::pair<std::u16string, std::u16string>> properties;
    // Tells whether the commit asked for a result.
    bool withResult = false;
  };

  /// The current process's service.
  static RecordingTechLog& current() { return *static_cast<RecordingTechLog*>(current_tech_log_service()); }

  void createEvent(TechLogEvent** event, const char16_t* name, uint32_t, bool) override {
    const std::lock_guard lock(mutex_);
    *event = enabled.contains(name) ? TechLogEvent::create(this) : nullptr;
    // emplace keeps an existing entry, so eventReleased must erase the name before a new event can
    // reuse the address.
    if (*event) names_.emplace(*event, name);
  }

  void commitEvent(TechLogEvent* event, uint32_t, TechLogResult* result) override {
    const std::lock_guard lock(mutex_);
    Event& committed = events.emplace_back(Event{names_[event], {}, result != nullptr});
    for (const auto& [name, value] : event->properties()) committed.properties.emplace_back(name, value);
    // Gives completeEvent a recognisable text to record if the same result reaches it.
    if (result) result->written = u"written";
  }

  void completeEvent(TechLogResult* result) override {
    const std::lock_guard lock(mutex_);
    completed.emplace_back(result->written);
  }

  void writeException(const Exception& exception, uint32_t, const char16_t*, uint32_t) override {
    const std::lock_guard lock(mutex_);
    exceptions.emplace_back(exception.descr());
  }

  // The mutex isn't recursive, so an event must not be released while a method here holds it.
  void eventReleased(TechLogEvent* event) noexcept override {
    const std::lock_guard lock(mutex_);
    names_.erase(event);
    ++released;
  }

  /// The committed events of that name.
  std::vector<Event> committed(std::u16string_view name) {
    // Copies are returned, so the caller can read them after the lock is gone.
    const std::lock_guard lock(mutex_);
    std::vector<Event> found;
    for (const Event& event : events) {
      if (event.name == name) found.push_back(event);
    }
    return found;
  }

  // The transparent comparison lets createEvent look up a plain character pointer without building
  // a string.
  std::set<std::u16string, std::less<>> enabled;
  std::vector<Event> events;
  std::vector<std::u16string> completed;
  std::vector<std::u16string> exceptions;
  int released = 0;

 private:
  std::mutex mutex_;
  std::map<TechLogEvent*, std::u16string> names_;
};

}  // namespace vorn::test
