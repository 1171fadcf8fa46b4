/*
 * Splits a thousand dates into their fields and builds each date again from them, against
 * QDateTime. The constant seed in moments() gives both sides the same dates, and making them from
 * seconds isn't timed.
 */
#include <QDateTime>
#include <random>
#include <vector>

#include <vorn/calendar/date.h>

#include "comparison.h"

namespace vorn::bench {
namespace {

/// Seconds since 1970, up to about 2100.
std::vector<int64_t> moments() {
  std::mt19937 random(1);
  std::vector<int64_t> seconds(1000);
  // The generator yields unsigned 32-bit numbers, so no moment is negative and the largest
  // possible is 4,294,967,295.
  for (int64_t& moment : seconds) moment = static_cast<int64_t>(random());
  return seconds;
}

void fields_ours(benchmark::State& state) {
  std::vector<Date> dates;
  for (const int64_t moment : moments()) {
    dates.push_back(Date(Date::kUnixEpochTicks) + DateSpan(moment * kTicksPerSecond));
  }
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  for (auto _ : state) {
    for (const Date& date : dates) {
      date.split(year, month, day, hour, minute, second);
      benchmark::DoNotOptimize(Date(year, month, day, hour, minute, second));
    }
  }
}

void fields_peer(benchmark::State& state) {
  std::vector<QDateTime> dates;
  for (const int64_t moment : moments()) dates.push_back(QDateTime::fromSecsSinceEpoch(moment, Qt::UTC));
  int year = 0;
  int month = 0;
  int day = 0;
  for (auto _ : state) {
    for (const QDateTime& date : dates) {
      date.date().getDate(&year, &month, &day);
      const QTime time = date.time();
      // Building in UTC matches how the dates were made and keeps time zone lookups out of the
      // measurement.
      benchmark::DoNotOptimize(
          QDateTime(QDate(year, month, day), QTime(time.hour(), time.minute(), time.second()), Qt::UTC));
    }
  }
}

const Comparison kFields{"date/fields", 0.5, fields_ours, fields_peer};

}  // namespace
}  // namespace vorn::bench
