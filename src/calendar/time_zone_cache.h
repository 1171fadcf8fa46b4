#pragma once

#include <map>
#include <memory>
#include <optional>

#include <unicode/timezone.h>

#include <tsu/immortal.h>
#include <vorn/base/com/refcount.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/calendar/time_zone.h>

namespace vorn {

/// What a TimeZone refers to. It has rules, a fixed offset or, for the host's zone, possibly both.
struct TimeZoneImpl : Refcountable<TimeZoneImpl> {
  TimeZoneImpl(std::u16string_view zoneId, std::unique_ptr<icu::TimeZone> zoneRules, std::optional<DateSpan> offset)
      : id(zoneId), rules(std::move(zoneRules)), fixedOffset(offset) {}

  const WString id;
  const std::unique_ptr<const icu::TimeZone> rules;
  const std::optional<DateSpan> fixedOffset;
};

/// The zones of the whole program by id. Entries are added and never removed.
class TimeZoneCache {
 public:
  static TimeZoneCache& instance();

  /// The ids of the zone database, sorted.
  const std::vector<WString>& databaseIds() const noexcept { return databaseIds_; }
  const TimeZone& utc() const noexcept { return utc_; }
  const TimeZone& system() const noexcept { return system_; }

  /// Throws TimeZoneException when `id` names no zone.
  TimeZone named(std::u16string_view id);

  /// A stored fixed zone. Throws TimeZoneException when the id is in use with another meaning.
  TimeZone fixed(std::u16string_view id, DateSpan offset);

 private:
  friend class tsu::Immortal<TimeZoneCache>;

  TimeZoneCache();

  static TimeZone makeZone(std::u16string_view id, std::unique_ptr<icu::TimeZone> rules,
                           std::optional<DateSpan> fixedOffset);
  static TimeZone makeSystemZone();

  bool inDatabase(std::u16string_view id) const;
  std::optional<TimeZone> find(std::u16string_view id);
  /// Returns the entry, which is another thread's zone when that came first.
  TimeZone insert(const TimeZone& zone);

  const std::vector<WString> databaseIds_;
  IRWMutexSimpleImpl mutex_;
  /// Each key views the id of its zone.
  std::map<std::u16string_view, TimeZone> zones_;
  const TimeZone utc_;
  const TimeZone system_;
};

}  // namespace vorn
