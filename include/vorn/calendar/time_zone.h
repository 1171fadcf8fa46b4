#pragma once

#include <string_view>
#include <vector>

#include <tsu/export.h>
#include <vorn/base/strings.h>
#include <vorn/calendar/date.h>

namespace vorn {

class ListInStream;
class ListOutStream;
class Locale;
struct TimeZoneImpl;

/// A time zone: a cheap handle to an immutable record that all zones of the same id share. Safe on any thread.
class VORN_API TimeZone {
 public:
  /// Takes one of availableTimeZones() (case matters), the id of a known fixed zone, or an offset such as "GMT+3" or
  /// "GMT-3:30". Throws TimeZoneException (<vorn/calendar/time_zone_exception.h>) for anything else, null included.
  explicit TimeZone(const char16_t* id);
  explicit TimeZone(std::u16string_view id);

  TimeZone(const TimeZone& other) noexcept;
  TimeZone& operator=(const TimeZone& other) noexcept;
  ~TimeZone();

  /// The host's zone. It is read once; later changes to the host's settings are not followed.
  static const TimeZone& system();
  static const TimeZone& utc();
  /// The ids of the zone database, sorted by code unit.
  static std::vector<WString> availableTimeZones();

  /// Normalised: "GMT+3" becomes "GMT+03:00".
  const WString& id() const noexcept;
  /// The zone's name in the language of `locale`; the id for a fixed zone that came from a stream.
  WString displayName(const Locale& locale) const;
  /// True for a fixed offset without rules, which only the host or a stream can supply.
  bool simple() const noexcept;

  /// The offset of standard time, positive east of Greenwich.
  DateSpan getRawOffset() const;
  bool useDaylightTime() const;
  DateSpan getDSTSavings() const;

  /// The whole offset in force at `date`, which is wall-clock time when `local` and universal time otherwise.
  DateSpan getOffset(const Date& date, bool local) const;
  /// The daylight-saving share of getOffset.
  DateSpan getDSTOffset(const Date& date, bool local) const;

  /// Both clamp to the range of Date.
  [[nodiscard]] Date toLocalTime(const Date& universal) const;
  [[nodiscard]] Date toUniversalTime(const Date& local) const;

  /// The list form is {fixed, id} or, for a fixed zone, {fixed, id, offset in ticks}.
  void serialize(ListOutStream& out) const;
  /// Throws TimeZoneException for an unknown id, or for a fixed zone whose id already stands for something else.
  void deserialize(ListInStream& in);

  /// True when both share one record.
  friend bool operator==(const TimeZone&, const TimeZone&) = default;

 private:
  friend class TimeZoneCache;

  /// Adds a reference to `impl`.
  explicit TimeZone(const TimeZoneImpl& impl) noexcept;

  const TimeZoneImpl* impl_;
};

}  // namespace vorn
