#pragma once

#include <compare>
#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/strings.h>
#include <vorn/calendar/week_day.h>

namespace vorn {

struct IListInStream;
struct IListOutStream;
struct IReader;
struct IWriter;

inline constexpr int64_t kTicksPerMillisecond = 10;
inline constexpr int64_t kTicksPerSecond = 1000 * kTicksPerMillisecond;
inline constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
inline constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
inline constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;

/// A signed length of time, in ticks of 1/10000 second.
class DateSpan {
 public:
  constexpr DateSpan() noexcept = default;
  constexpr explicit DateSpan(int64_t ticks) noexcept : ticks_(ticks) {}

  constexpr int64_t getTicks() const noexcept { return ticks_; }

  friend constexpr auto operator<=>(const DateSpan&, const DateSpan&) = default;

 private:
  int64_t ticks_ = 0;
};

/// A moment of the proleptic Gregorian calendar, without a time zone: ticks of 1/10000 second since 0001-01-01.
///
/// Nothing here throws. Tick 0 is also the empty date, which invalid fields and invalid text give; arithmetic clamps
/// to the valid range. A count above kMaxTicks can only come from outside: its calendar fields are all 0, and it is
/// written, and divided into months, days and so on, as if it were the empty date.
class VORN_API Date {
 public:
  /// 9999-12-31 23:59:59.9999.
  static constexpr uint64_t kMaxTicks = 3'155'378'975'999'999;
  /// 1970-01-01 00:00:00.
  static constexpr uint64_t kUnixEpochTicks = 621'355'968'000'000;

  constexpr Date() noexcept = default;
  /// The count is not checked.
  constexpr explicit Date(uint64_t ticks) noexcept : ticks_(ticks) {}
  /// Year, month and day count from 1.
  Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) noexcept;

  /// The host's wall clock, to whole seconds.
  static Date getCurrentDate();
  static Date getCurrentDateUTC();
  /// The host's local wall clock in milliseconds since 0001-01-01.
  static uint64_t getAbsoluteDateAsMilliseconds();

  static constexpr bool isLeapYear(int year) noexcept {
    return year >= 1 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  }
  /// `month` must be 1 to 12.
  static int daysPerMonth(int year, int month) noexcept;

  /// Makes this the empty date.
  constexpr Date& empty() noexcept { return *this = Date(); }
  constexpr bool isEmpty() const noexcept { return ticks_ == 0; }
  constexpr uint64_t getTicks() const noexcept { return ticks_; }
  /// Equal for dates within the same second.
  constexpr int32_t hash() const noexcept { return static_cast<int32_t>(ticks_ / kTicksPerSecond); }

  [[nodiscard]] constexpr Date operator+(const DateSpan& span) const noexcept {
    const auto ticks = static_cast<uint64_t>(span.getTicks());
    return span.getTicks() > 0 ? later(ticks) : earlier(0 - ticks);
  }
  [[nodiscard]] constexpr Date operator-(const DateSpan& span) const noexcept {
    const auto ticks = static_cast<uint64_t>(span.getTicks());
    return span.getTicks() < 0 ? later(0 - ticks) : earlier(ticks);
  }
  constexpr Date& operator+=(const DateSpan& span) noexcept { return *this = *this + span; }
  constexpr Date& operator-=(const DateSpan& span) noexcept { return *this = *this - span; }
  [[nodiscard]] constexpr DateSpan operator-(const Date& other) const noexcept {
    return DateSpan(static_cast<int64_t>(ticks_ - other.ticks_));
  }

  friend constexpr auto operator<=>(const Date&, const Date&) = default;

  int getYear() const noexcept;
  int getQuarter() const noexcept;
  int getMonth() const noexcept;
  int getMonthDay() const noexcept;
  int getYearDay() const noexcept;
  WeekDay getWeekDay() const noexcept;
  int getHour() const noexcept;
  int getMinute() const noexcept;
  int getSecond() const noexcept;
  void split(int& year, int& month, int& day) const noexcept;
  void split(int& year, int& month, int& day, int& hour, int& minute, int& second) const noexcept;

  /// Week 1 is the week, however short, that holds 1 January. This is not the ISO rule: a year can have 54 weeks.
  int getYearWeek(WeekDay firstDay) const noexcept;

  /// A period ends at its last whole second, not at its last tick.
  Date begOfMinute() const noexcept;
  Date endOfMinute() const noexcept;
  Date begOfHour() const noexcept;
  Date endOfHour() const noexcept;
  Date begOfDay() const noexcept;
  Date endOfDay() const noexcept;
  Date begOfWeek(WeekDay firstDay) const noexcept;
  Date endOfWeek(WeekDay firstDay) const noexcept;
  Date begOfMonth() const noexcept;
  Date endOfMonth() const noexcept;
  Date begOfQuart() const noexcept;
  Date endOfQuart() const noexcept;
  Date begOfYear() const noexcept;
  Date endOfYear() const noexcept;

  /// These take the first day of the week from the current process, which must exist.
  int getYearWeek() const;
  Date begOfWeek() const;
  Date endOfWeek() const;

  /// The same day, or the month's last, and the same whole second, `months` later. Stops at January of year 1; past
  /// year 9999 the result is the empty date.
  [[nodiscard]] Date addMonth(int months) const noexcept;

  /// The compact form, YYYYMMDDhhmmss.
  WString toString() const;

  /// Reads white space and 8, 12 or 14 digits of the compact form; all zeros are the empty date. `end` receives the
  /// character after them, the first digit when they name no date, or `text` when there are too few.
  Date& fromString(const char16_t* text, const char16_t** end = nullptr);
  Date& fromString(const char* text, const char** end = nullptr);

  /// YYYY-MM-DDThh:mm:ss.
  WString toXMLString() const;

  /// Reads an XML Schema date or dateTime, rounded to a second; one with a zone becomes local time of the system zone.
  /// `end` receives the character after it, or `text` when it is not valid.
  Date& fromXMLString(const char16_t* text, const char16_t** end = nullptr);

  /// Like fromXMLString for the ISO 8601 calendar forms, whose separators and trailing fields are optional. With
  /// `keepUniversal` a time with a zone stays universal time.
  Date& fromISOString(const char16_t* text, const char16_t** end = nullptr, bool keepUniversal = false);

  /// Writes the compact form.
  void toStream(IWriter* writer) const;
  /// Consumes white space and up to 15 digits; false when they are not the compact form.
  bool fromStream(IReader* reader);

  /// The list form is the tick count as one unsigned 64-bit item; it is not checked when read.
  void toBinary(IListOutStream* out) const;
  void fromBinary(IListInStream* in);

 private:
  constexpr Date later(uint64_t ticks) const noexcept {
    return Date(ticks_ > kMaxTicks || ticks > kMaxTicks - ticks_ ? kMaxTicks : ticks_ + ticks);
  }
  constexpr Date earlier(uint64_t ticks) const noexcept { return Date(ticks > ticks_ ? 0 : ticks_ - ticks); }

  uint64_t ticks_ = 0;
};

/// Builds a date from fields that all count from 0. A field out of range gives the empty date and false.
VORN_API bool date_from_fields(int year0, int month0, int day0, int hour, int minute, int second, Date& out) noexcept;

/// Splits a tick count into fields that all count from 0; they are all 0 above Date::kMaxTicks.
VORN_API void date_to_fields(uint64_t ticks, int& year0, int& month0, int& day0, int& hour, int& minute,
                             int& second) noexcept;

}  // namespace vorn
