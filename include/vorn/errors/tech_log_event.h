#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>

#include <halvo/list.h>
#include <halvo/memory.h>
#include <tsu/export.h>
#include <vorn/base/com/refcount.h>
#include <vorn/base/strings.h>

// The records of the host's tech-log service (ITechLogService in <vorn/errors/tech_log.h>).

namespace vorn {

class TechLogEvent;

/// The object that hands out records, told when one of them goes; usually the service itself.
struct ITechLogEventOwner {
  /// Called once, by the last release, while the record's properties can still be read.
  virtual void eventReleased(TechLogEvent* event) noexcept = 0;

 protected:
  ~ITechLogEventOwner() = default;
};

/// One structured event: named texts in the order added. The service makes it with one reference; whoever holds the
/// last one releases it, and then the record tells its owner and frees itself. Any thread may count it; filling it
/// belongs to one thread at a time.
class VORN_API TechLogEvent final : public halvo::Allocated {
 public:
  struct Property {
    WString name;
    WString value;
  };
  using Properties = halvo::List<Property>;

  /// A record with one reference, for `owner` to hear of its end.
  static TechLogEvent* create(ITechLogEventOwner* owner) { return new TechLogEvent(owner); }

  TechLogEvent(const TechLogEvent&) = delete;
  TechLogEvent& operator=(const TechLogEvent&) = delete;

  int32_t addRef() noexcept { return count_.increment(); }
  /// The new count; at 0 the record is gone.
  int32_t release() noexcept;

  void addProperty(std::u16string_view name, std::u16string_view value) {
    properties_.push_back({WString(name), WString(value)});
  }
  const Properties& properties() const noexcept { return properties_; }
  size_t propertyCount() const noexcept { return properties_.size(); }

 private:
  explicit TechLogEvent(ITechLogEventOwner* owner) noexcept : owner_(owner) { count_.increment(); }
  ~TechLogEvent() = default;

  AtomicCounter count_;
  ITechLogEventOwner* owner_;
  Properties properties_;
};

/// What the service gives back for a record committed with a holder: the text that it wrote. The caller owns the
/// holder, passes it to completeEvent() and then empties it.
class TechLogResult {
 public:
  WString written;

  void clear() noexcept { written = WString(); }
};

/// A property of a record that write_tech_log_event() makes.
using TechLogProperty = std::pair<const char16_t*, std::u16string_view>;

/// Writes an event of the current process's tech-log service, if it has one and the event `name` is enabled; else
/// nothing happens. With `withResult` the record is committed with a holder, which then goes to completeEvent().
VORN_API void write_tech_log_event(const char16_t* name, std::initializer_list<TechLogProperty> properties,
                                   bool withResult = false);

}  // namespace vorn
