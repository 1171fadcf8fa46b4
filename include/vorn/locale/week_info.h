#pragma once

#include <tsu/export.h>
#include <vorn/calendar/week_day.h>
#include <vorn/locale/locale.h>

namespace vorn {

class Date;

/// The first day of the week and the weekend, which runs from its onset to its cease and may wrap past Sunday.
class VORN_API WeekInfo {
 public:
  constexpr WeekInfo(WeekDay firstDayOfWeek, WeekDay weekendOnset, WeekDay weekendCease) noexcept
      : firstDayOfWeek_(firstDayOfWeek), weekendOnset_(weekendOnset), weekendCease_(weekendCease) {}

  /// The custom of `locale`.
  static WeekInfo of(Locale locale);

  constexpr WeekDay firstDayOfWeek() const noexcept { return firstDayOfWeek_; }
  constexpr WeekDay weekendOnset() const noexcept { return weekendOnset_; }
  constexpr WeekDay weekendCease() const noexcept { return weekendCease_; }

  bool isWeekend(const Date& date) const noexcept;

  constexpr WeekInfo withFirstDayOfWeek(WeekDay day) const noexcept { return {day, weekendOnset_, weekendCease_}; }
  constexpr WeekInfo withWeekend(WeekDay onset, WeekDay cease) const noexcept {
    return {firstDayOfWeek_, onset, cease};
  }

  bool operator==(const WeekInfo&) const = default;

 private:
  WeekDay firstDayOfWeek_;
  WeekDay weekendOnset_;
  WeekDay weekendCease_;
};

}  // namespace vorn
