#include "objects/periods/date_rules.h"

#include <span>

#include <vorn/calendar/date_periods.h>
#include <vorn/threads/environment.h>

namespace vorn {
namespace {

constexpr DateSpan days(int64_t count) noexcept { return DateSpan(count * kTicksPerDay); }

/// Which of three neighbouring weeks, months and so on a rule speaks of.
enum Step : int { kLast = -1, kThis = 0, kNext = 1 };

/// A division of the calendar.
struct Unit {
  /// The bounds of the unit that holds a date.
  Date (*start)(const Date&);
  Date (*end)(const Date&);
  /// A moment of the last or the next unit.
  Date (*move)(const Date&, Step);
  /// The end of the day that has, in the unit around `moved`, the place that `base` has in its own.
  Date (*endOfSameDay)(const Date& moved, const Date& base);

  Date reach(const Date& base, Step step) const { return step == kThis ? base : move(base, step); }
};

template <Date (Date::*Bound)() const>
Date bound(const Date& date) {
  return (date.*Bound)();
}

Date move_day(const Date& date, Step step) { return date + days(step); }

Date move_week(const Date& date, Step step) { return date.begOfWeek() + days(step == kLast ? -1 : kDaysPerWeek + 1); }

Date move_ten_days(const Date& date, Step step) {
  return (step == kLast ? beg_of_ten_days(date) : end_of_ten_days(date)) + days(step);
}

template <int Months>
Date move_months(const Date& date, Step step) {
  return date.addMonth(step * Months);
}

Date end_of_moved_day(const Date& moved, const Date& /*base*/) { return moved.endOfDay(); }

// Reports rely on both oddities: the day counts from Monday whichever day begins the week, and the week is taken whole
// when New Year falls between its start and that day.
Date end_of_same_week_day(const Date& moved, const Date& base) {
  const Date start = moved.begOfWeek();
  const Date day = start + days(static_cast<int>(base.getWeekDay()) - static_cast<int>(WeekDay::Monday));
  return day.getYearWeek() == start.getYearWeek() ? day.endOfDay() : start.endOfWeek();
}

Date end_of_same_day_number(const Date& moved, const Date& base) {
  const Date start = beg_of_ten_days(moved);
  const Date day = start + (base - beg_of_ten_days(base));
  return beg_of_ten_days(day) == start ? day.endOfDay() : end_of_ten_days(start);
}

/// Day, week, ten days, month, quarter, half-year, year: the order in which every run of variants lists them.
constexpr Unit kUnits[] = {
    {bound<&Date::begOfDay>, bound<&Date::endOfDay>, move_day, end_of_moved_day},
    {bound<&Date::begOfWeek>, bound<&Date::endOfWeek>, move_week, end_of_same_week_day},
    {beg_of_ten_days, end_of_ten_days, move_ten_days, end_of_same_day_number},
    {bound<&Date::begOfMonth>, bound<&Date::endOfMonth>, move_months<1>, end_of_moved_day},
    {bound<&Date::begOfQuart>, bound<&Date::endOfQuart>, move_months<3>, end_of_moved_day},
    {beg_of_half_year, end_of_half_year, move_months<6>, end_of_moved_day},
    {bound<&Date::begOfYear>, bound<&Date::endOfYear>, move_months<12>, end_of_moved_day},
};
constexpr std::span<const Unit> kFromDay = kUnits;
constexpr std::span<const Unit> kFromWeek = kFromDay.subspan(1);

/// How much of its unit a period covers.
enum class Extent { Whole, TillBase, TillSameDay, FromBase };

/// Consecutive variants that differ only in their unit.
template <class Variant>
struct Run {
  Variant first;
  std::span<const Unit> units;
  Step step;
  Extent extent = Extent::Whole;

  /// Null for a variant of another run.
  const Unit* unitOf(Variant variant) const noexcept {
    const uint32_t offset = static_cast<uint32_t>(variant) - static_cast<uint32_t>(first);
    return offset < units.size() ? &units[offset] : nullptr;
  }
};

constexpr Run<StandardBeginningDateVariant> kBeginningRuns[] = {
    {StandardBeginningDateVariant::BeginningOfThisDay, kFromDay, kThis},
    {StandardBeginningDateVariant::BeginningOfLastDay, kFromDay, kLast},
    {StandardBeginningDateVariant::BeginningOfNextDay, kFromDay, kNext},
};

constexpr Run<StandardPeriodVariant> kPeriodRuns[] = {
    {StandardPeriodVariant::Today, kFromDay, kThis},
    {StandardPeriodVariant::FromBeginningOfThisWeek, kFromWeek, kThis, Extent::TillBase},
    {StandardPeriodVariant::Yesterday, kFromDay, kLast},
    {StandardPeriodVariant::LastWeekTillSameWeekDay, kFromWeek, kLast, Extent::TillSameDay},
    {StandardPeriodVariant::Tomorrow, kFromDay, kNext},
    {StandardPeriodVariant::NextWeekTillSameWeekDay, kFromWeek, kNext, Extent::TillSameDay},
    {StandardPeriodVariant::TillEndOfThisWeek, kFromWeek, kThis, Extent::FromBase},
};

Date or_now(const Date& base) { return base.isEmpty() ? current_thread_date() : base; }

DateRange whole_days(const Date& first, const Date& last) noexcept { return {first.begOfDay(), last.endOfDay()}; }

DateRange part_of_unit(const Unit& unit, Step step, Extent extent, const Date& base) {
  const Date moved = unit.reach(base, step);
  const Date start = extent == Extent::FromBase ? base.begOfDay() : unit.start(moved);
  if (extent == Extent::TillBase) return {start, base.endOfDay()};
  return {start, extent == Extent::TillSameDay ? unit.endOfSameDay(moved, base) : unit.end(moved)};
}

/// The last three variants, whose periods slide with the base date.
DateRange sliding_period(StandardPeriodVariant variant, const Date& base) {
  if (variant == StandardPeriodVariant::Last7Days) return whole_days(base - days(kDaysPerWeek - 1), base);
  if (variant == StandardPeriodVariant::Next7Days) return whole_days(base, base + days(kDaysPerWeek - 1));
  return whole_days((base + days(1)).addMonth(-1), base);
}

}  // namespace

std::optional<Date> apply_rule(StandardBeginningDateVariant variant, const Date& base) {
  for (const auto& run : kBeginningRuns) {
    if (const Unit* unit = run.unitOf(variant)) return unit->start(unit->reach(or_now(base), run.step));
  }
  return std::nullopt;
}

std::optional<DateRange> apply_rule(StandardPeriodVariant variant, const Date& base) {
  for (const auto& run : kPeriodRuns) {
    if (const Unit* unit = run.unitOf(variant)) return part_of_unit(*unit, run.step, run.extent, or_now(base));
  }
  if (variant < StandardPeriodVariant::Last7Days || variant > StandardPeriodVariant::Month) return std::nullopt;
  return sliding_period(variant, or_now(base));
}

}  // namespace vorn
