/*
 * Checks time zones: lookup by id, conversion both ways, names, storage and the host's own zone.
 * Zones looked up or restored from storage become known to the process, so the order of lookups
 * matters inside a test. Tests that need a clean start or a certain host zone run their checks in
 * a child process through on_host_in, which sets TZ and turns failures into an exit code. Offsets
 * are spans in ticks, with 36,000,000 to the hour.
 */
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include <vorn/calendar/time_zone.h>
#include <vorn/calendar/time_zone_exception.h>
#include <vorn/locale/locale.h>

#include "support/clocks.h"
#include "support/environment.h"
#include "support/list_storage.h"
#include "support/printers.h"
#include "support/process_test.h"

namespace vorn {
namespace {

using TimeZoneTest = test::ProcessTest;

// Takes fractions, so -3.5 gives -126,000,000 ticks, the offset of GMT-3:30.
constexpr DateSpan hours(double count) { return DateSpan(static_cast<int64_t>(count * kTicksPerHour)); }

TEST_F(TimeZoneTest, FollowsDaylightSavingRules) {
  const TimeZone berlin(u"Europe/Berlin");
  EXPECT_EQ(berlin.toLocalTime(Date(2024, 7, 1, 12, 0, 0)), Date(2024, 7, 1, 14, 0, 0));
  EXPECT_EQ(berlin.toUniversalTime(Date(2024, 1, 1, 12, 0, 0)), Date(2024, 1, 1, 11, 0, 0));
  EXPECT_EQ(berlin.getRawOffset(), hours(1));
  EXPECT_EQ(berlin.getDSTSavings(), hours(1));
  EXPECT_FALSE(berlin.simple());
  EXPECT_EQ(TimeZone(u"Asia/Tokyo").getDSTSavings(), hours(0));

  // Clocks went forward at 01:00 universal time, which was 02:00 on the wall.
  const Date between(2024, 3, 31, 1, 30, 0);
  // The flag says whether the date is local. As universal time 01:30 is half an hour after the
  // change; on the wall it is half an hour before it.
  EXPECT_EQ(berlin.getOffset(between, false), hours(2));
  EXPECT_EQ(berlin.getOffset(between, true), hours(1));
  EXPECT_EQ(berlin.getDSTOffset(between, false), hours(1));
}

TEST_F(TimeZoneTest, ConversionsClamp) {
  const TimeZone east(u"GMT+3");
  const TimeZone west(u"GMT-3:30");
  const Date largest(Date::kMaxTicks);
  EXPECT_EQ(east.toLocalTime(Date()), Date(1, 1, 1, 3, 0, 0));
  // The result would lie 3.5 hours before the first tick, so it stops at the empty date.
  EXPECT_EQ(west.toLocalTime(Date()), Date());
  EXPECT_EQ(east.toLocalTime(largest), largest);
  EXPECT_EQ(west.toUniversalTime(largest), largest);
  // The date itself is far beyond the calendar here, not just its converted value.
  EXPECT_EQ(TimeZone(u"Europe/Berlin").toLocalTime(Date(uint64_t{1} << 63)), largest);
}

TEST_F(TimeZoneTest, OffsetIdsAreNormalised) {
  EXPECT_EQ(TimeZone(u"GMT+3").id(), u"GMT+03:00");
  EXPECT_EQ(TimeZone(u"GMT-3:30").getRawOffset(), hours(-3.5));
  EXPECT_EQ(TimeZone(u"GMT+3"), TimeZone(u"GMT+03:00"));
  // An id found in the database keeps its spelling and is not rewritten as GMT+00:00.
  EXPECT_EQ(TimeZone(u"GMT+0").id(), u"GMT+0") << "the database has this one";
  EXPECT_EQ(TimeZone(u"UTC"), TimeZone::utc());
}

TEST_F(TimeZoneTest, UnknownIdsAreRefused) {
  // Ids are matched by case. An offset needs hours below 24 and, after a colon, exactly two digits
  // of minutes below 60, with nothing following. A null pointer is refused like an unknown id.
  for (const char16_t* id : {u"utc", u"", u"GMT+", u"GMT+24", u"GMT+3:60", u"GMT+0300", u"GMT+3:", u"GMT+3:5",
                             u"GMT+3:00 ", static_cast<const char16_t*>(nullptr)}) {
    EXPECT_THROW(TimeZone{id}, TimeZoneException);
  }
  EXPECT_EQ(TimeZoneException().descr(), u"Unknown time zone");
  EXPECT_THAT([] { TimeZone(u"Mars/Base"); },
              testing::Throws<TimeZoneException>(testing::ResultOf([](const Exception& error) { return error.descr(); },
                                                                   WString(u"Unknown time zone 'Mars/Base'"))));
  // Rethrowing through the exception object must keep the derived type, or handlers for
  // TimeZoneException would miss it.
  EXPECT_THROW(TimeZoneException(u"x").object()->rethrow(), TimeZoneException);
}

TEST_F(TimeZoneTest, IsNamedInAnyLanguage) {
  EXPECT_EQ(TimeZone(u"Europe/Moscow").displayName(Locale(u"en_US")), u"Moscow Standard Time");
  EXPECT_EQ(TimeZone(u"Europe/Moscow").displayName(Locale(u"ru_RU")), u"Москва, стандартное время");
}

TEST_F(TimeZoneTest, ThreadsShareOneRecordForEachListedId) {
  const std::vector<WString> ids = TimeZone::availableTimeZones();
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  EXPECT_EQ(ids.front(), u"ACT");
  EXPECT_EQ(ids.back(), u"Zulu");

  // Sized before the threads start, because each thread keeps a reference to its own element.
  std::vector<std::vector<TimeZone>> seen(4);
  {
    // The threads join when this scope ends, so the comparison below reads finished lists.
    std::vector<std::jthread> threads;
    for (auto& zones : seen) {
      threads.emplace_back([&ids, &zones] {
        // All four threads walk the same ids, so they compete for the first use of each zone.
        for (const WString& id : ids) zones.emplace_back(id).getOffset(Date(2024, 7, 1), true);
      });
    }
  }
  EXPECT_THAT(seen, testing::Each(seen.front()));
}

TimeZone restored(std::u16string_view text) {
  TimeZone zone = TimeZone::utc();
  test::deserialize_from(text, zone);
  return zone;
}

TEST_F(TimeZoneTest, IsStoredByItsId) {
  const TimeZone berlin(u"Europe/Berlin");
  EXPECT_EQ(test::serialized(berlin), uR"({0,"Europe/Berlin"})");
  // Items after the id are skipped when the leading number is 0.
  EXPECT_EQ(restored(uR"({0,"Europe/Berlin",{1,2},3})"), berlin);
  EXPECT_THROW(restored(uR"({0,"Mars/Base"})"), TimeZoneException);
  // 36,000,000 ticks is Berlin's own raw offset, yet a fixed zone is refused under the id of a
  // known zone with daylight saving.
  EXPECT_THROW(restored(uR"({1,"Europe/Berlin",36000000})"), TimeZoneException);
}

TEST_F(TimeZoneTest, AStoredFixedZoneMakesItsIdKnown) {
  // -72,000,000 ticks are two hours behind universal time. The lookup by id further down works
  // because this call has made the id known.
  const TimeZone ship = restored(uR"({1,"Ship",-72000000})");
  EXPECT_TRUE(ship.simple());
  EXPECT_FALSE(ship.useDaylightTime());
  EXPECT_EQ(ship.displayName(Locale(u"ru_RU")), u"Ship");
  EXPECT_EQ(ship.toLocalTime(Date(2024, 7, 1, 12, 0, 0)), Date(2024, 7, 1, 10, 0, 0));
  EXPECT_EQ(test::serialized(ship), uR"({1,"Ship",-72000000})");
  EXPECT_EQ(TimeZone(u"Ship"), ship);
  EXPECT_EQ(restored(test::serialized(ship)), ship);
  // The same id with another offset contradicts the known zone, whereas repeating the stored text
  // above is accepted.
  EXPECT_THROW(restored(uR"({1,"Ship",0})"), TimeZoneException);
}

TEST_F(TimeZoneTest, AHugeStoredOffsetSaturates) {
  const Date date(2024, 7, 1);
  const TimeZone east = restored(uR"({1,"Far east",9223372036854775807})");
  // This offset cannot be negated in int64_t, so both directions must clamp without flipping its
  // sign.
  const TimeZone west = restored(uR"({1,"Far west",-9223372036854775808})");
  EXPECT_EQ(east.toLocalTime(date), Date(Date::kMaxTicks));
  EXPECT_EQ(east.toUniversalTime(date), Date());
  EXPECT_EQ(west.toLocalTime(date), Date());
  EXPECT_EQ(west.toUniversalTime(date), Date(Date::kMaxTicks));
}

// Ends a child process. The parent sees just the exit code and the error stream, so failed
// expectations are printed there and turned into a failure code.
[[noreturn]] void exit_with_failures() {
  const testing::TestResult& result = *testing::UnitTest::GetInstance()->current_test_info()->result();
  for (int i = 0; i < result.total_part_count(); ++i) std::cerr << result.GetTestPartResult(i);
  std::exit(result.Failed() ? EXIT_FAILURE : EXIT_SUCCESS);
}

/// Runs `check` in a new copy of this program, which has no zones cached and whose host has the given zone.
template <class Check>
void on_host_in(const char* zone, Check check) {
  // This style starts the program anew for the child; a plain fork would inherit the zones already
  // cached.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Set before the child starts, since the child takes its environment from this process.
  const test::EnvironmentOverride host("TZ", zone);
  EXPECT_EXIT((check(), exit_with_failures()), testing::ExitedWithCode(EXIT_SUCCESS), "");
}

TEST(StoredZone, CannotRedefineARealZone) {
  on_host_in("UTC", [] {
    // The stored offset holds for the restored zone itself, but a later lookup by the same id
    // still finds the real zone.
    EXPECT_EQ(restored(uR"({1,"Asia/Tokyo",0})").getRawOffset(), hours(0));
    EXPECT_EQ(TimeZone(u"Asia/Tokyo").getRawOffset(), hours(9));
    EXPECT_EQ(restored(uR"({1,"GMT+05:00",0})").getRawOffset(), hours(0));
    EXPECT_EQ(TimeZone(u"GMT+05:00").getRawOffset(), hours(5));

    // This offset agrees with its id, so the stored zone equals the one looked up.
    const TimeZone truthful = restored(uR"({1,"GMT-02:00",-72000000})");
    EXPECT_EQ(TimeZone(u"GMT-2"), truthful);
  });
}

TEST(SystemZone, TextWithAZoneBecomesLocalTime) {
  on_host_in("Europe/Moscow", [] {
    EXPECT_EQ(Date().fromXMLString(u"2021-03-04T05:06:07Z"), Date(2021, 3, 4, 8, 6, 7));
    EXPECT_EQ(Date().fromXMLString(u"2021-03-04T05:06:07+03:00"), Date(2021, 3, 4, 5, 6, 7));
    // A date with an offset counts from midnight: 00:00 at -01:30 is 01:30 universal time, or
    // 04:30 in Moscow.
    EXPECT_EQ(Date().fromXMLString(u"2021-03-04-01:30"), Date(2021, 3, 4, 4, 30, 0));
    EXPECT_EQ(Date().fromXMLString(u"2021-03-04T05:06:07"), Date(2021, 3, 4, 5, 6, 7));
    EXPECT_EQ(Date().fromISOString(u"20210304T050607z"), Date(2021, 3, 4, 8, 6, 7));
  });
}

TEST(SystemZone, AFixedHostZoneCanBeLookedUpByItsId) {
  // The sign in a POSIX TZ value is reversed, so -5 means five hours ahead of universal time.
  on_host_in("ABCD-5", [] {
    EXPECT_TRUE(TimeZone::system().simple());
    EXPECT_EQ(TimeZone::system().getRawOffset(), hours(5));
    EXPECT_EQ(TimeZone(TimeZone::system().id()), TimeZone::system());
  });
}

TEST(SystemZone, TheWallClockIsLocalTime) {
  on_host_in("ABCD-5", [] {
    // Milliseconds since 1970, or 2001-09-09 01:46:40.987 universal time. The dates drop the 987
    // milliseconds, but the absolute count keeps them; ticks divided by 10 are milliseconds.
    const test::StoppedClock clock(1'000'000'000'987);
    const Date local(2001, 9, 9, 6, 46, 40);
    EXPECT_EQ(Date::getCurrentDateUTC(), Date(2001, 9, 9, 1, 46, 40));
    EXPECT_EQ(Date::getCurrentDate(), local);
    EXPECT_EQ(Date::getAbsoluteDateAsMilliseconds(), local.getTicks() / 10 + 987);
  });
}

}  // namespace
}  // namespace vorn
