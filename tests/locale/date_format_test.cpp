/*
 * Checks date formatting and parsing by comparing results with literal texts, mostly for a handful
 * of locales and in two tests by round trip. Each test builds its formats from a locale name, so a
 * setter called in one test is not meant to show in another. Reading goes through a helper that
 * turns a failed parse into an empty optional, which lets one table hold both accepted and refused
 * texts. The last test covers the translation of platform patterns into ICU ones, which the
 * formats then take as input.
 */
#include <optional>

#include <gtest/gtest.h>

#include <vorn/calendar/date.h>
#include <vorn/locale/date_format.h>

#include "support/printers.h"

namespace vorn {
namespace {

using Pattern = DateFormat::Pattern;

DateFormat format_of(const char16_t* locale) { return DateFormat(Locale(locale)); }

// The target starts as 1 January 2000, so a field that parse left alone would show up as the year
// 2000. An empty optional means that parse returned false; an expected Date() is therefore a
// successful read that produced the empty date.
std::optional<Date> parsed(const DateFormat& format, std::u16string_view text, std::u16string_view pattern) {
  Date date(2000, 1, 1);
  return format.parse(text, pattern, date) ? std::optional(date) : std::nullopt;
}

TEST(DateFormat, StandardPatternsHaveFourDigitYears) {
  const DateFormat english = format_of(u"en_US");
  EXPECT_EQ(english.getShortDatePattern(), u"M/d/yyyy");
  EXPECT_EQ(english.getFullDatePattern(), u"EEEE, MMMM d, yyyy");
  EXPECT_EQ(english.getShortTimePattern(), u"h:mm\u202Fa");
  EXPECT_EQ(english.getLongDateTimePattern(), u"MMMM d, yyyy h:mm:ss\u202Fa");
  EXPECT_EQ(english.getPattern(static_cast<Pattern>(6)), u"");
  EXPECT_EQ(format_of(u"ru_RU").format(Date(2024, 3, 6, 7, 8, 9), Pattern::ShortDateTime), u"06.03.2024 07:08:09");
}

TEST(DateFormat, SettersRejoinThePatternsOfTheirOwnObject) {
  DateFormat format = format_of(u"ru_RU");
  format.setShortDatePattern(u"d/M");
  format.setTimePattern(u"H");
  // The joined patterns follow the setters: the short date and time is now "d/M H", and once that
  // serves as the long date, the long date and time becomes "d/M H" plus " H". The short time
  // keeps "HH:mm", because the time setter changes the long time alone.
  format.setLongDatePattern(format.getShortDateTimePattern());
  EXPECT_EQ(format.getLongDateTimePattern(), u"d/M H H");
  EXPECT_EQ(format.getShortTimePattern(), u"HH:mm");
  EXPECT_EQ(format_of(u"ru_RU").getShortDatePattern(), u"dd.MM.yyyy");
}

// A single y prints the year modulo 100 without padding, counted in the calendar of the locale:
// 2005 gives 5, while yy gives 05. Thai years run 543 ahead, so 2024 is 2567 and prints 67; in the
// Persian calendar 5 March 2024 still belongs to 1402, hence 2. A quoted 'y' stays a letter.
TEST(DateFormat, ALoneYIsTheYearWithinItsCentury) {
  const struct {
    const char16_t* locale;
    int year;
    const char16_t* pattern;
    const char16_t* text;
  } kCases[] = {
      {u"en", 2005, u"d.M.y", u"5.3.5"},
      {u"en", 2024, u"y yy yyyy 'y' y", u"24 24 2024 y 24"},
      {u"en", 2005, u"yy", u"05"},
      {u"en", 2000, u"y", u"0"},
      {u"en", 7, u"y", u"7"},
      {u"th", 2024, u"d.M.y", u"5.3.67"},
      {u"fa", 2024, u"y", u"۲"},
      {u"ar_EG", 2024, u"y", u"٢٤"},
  };
  for (const auto& c : kCases) EXPECT_EQ(format_of(c.locale).format(Date(c.year, 3, 5), c.pattern), c.text);
}

// 10 October 1582 lies among the days skipped when the Gregorian calendar was introduced, so a
// calendar with a Julian period would shift it. The Thai year is 1000 + 543 = 1543, again with day
// and month unchanged.
TEST(DateFormat, TheCalendarHasNoJulianPeriod) {
  const DateFormat english = format_of(u"en");
  EXPECT_EQ(english.format(Date(1582, 10, 10), u"yyyy-MM-dd"), u"1582-10-10");
  EXPECT_EQ(english.format(Date(), u"EEEE yyyy-MM-dd HH:mm:ss.SSS"), u"Monday 0001-01-01 00:00:00.000");
  EXPECT_EQ(parsed(english, u"1582-10-10", u"yyyy-MM-dd"), Date(1582, 10, 10));
  EXPECT_EQ(format_of(u"th").format(Date(1000, 3, 1), u"yyyy-MM-dd"), u"1543-03-01");
  EXPECT_EQ(parsed(format_of(u"th"), u"1543-03-01", u"yyyy-MM-dd"), Date(1000, 3, 1));
}

TEST(DateFormat, EveryLocaleReadsWhatItWrites) {
  // Day 23 cannot pass for a month, and hour 15 comes back as 3 if a 12-hour pattern loses its
  // half of the day.
  const Date date(2024, 11, 23, 15, 4, 5);
  for (const WString& name : Locale::availableLocales()) {
    const DateFormat format{Locale(name)};
    for (const Pattern pattern : {Pattern::ShortDateTime, Pattern::LongDateTime}) {
      EXPECT_EQ(parsed(format, format.format(date, pattern), format.getPattern(pattern)), date)
          << format.getLocale().key();
    }
    // A text with no date part yields 1 January of year 1, not the date the helper started from.
    EXPECT_EQ(parsed(format, format.format(date, Pattern::Time), format.getTimePattern()), Date(1, 1, 1, 15, 4, 5))
        << format.getLocale().key();
  }
}

// Overflowing days roll on: February 2023 has 28 days, so the 31st becomes 3 March. Years 0 and
// 10000 are read successfully but give the empty date. Trailing blanks are skipped, whereas any
// other leftover character or a missing field refuses the text.
TEST(DateFormat, ReadsLenientlyButToTheEnd) {
  const DateFormat format = format_of(u"ru_RU");
  const std::pair<const char16_t*, std::optional<Date>> kCases[] = {
      {u"06.03.2024 \t", Date(2024, 3, 6)},
      {u"31.02.2023", Date(2023, 3, 3)},
      {u"01.01.10000", Date()},
      {u"05.03.0000", Date()},
      {u"06.03.2024x", std::nullopt},
      {u"06.03", std::nullopt},
      {u"", std::nullopt},
  };
  for (const auto& [text, date] : kCases) EXPECT_EQ(parsed(format, text, u"dd.MM.yyyy"), date);
  EXPECT_EQ(parsed(format, u"06.03", u"dd.MM"), Date(1, 3, 6));
  EXPECT_EQ(parsed(format, u"6 марта 2024 г.", format.getLongDatePattern()), Date(2024, 3, 6));
}

// Both calls use the same object: an offset read from the first text and kept in its state would
// change the hour or the +0000 printed by the second.
TEST(DateFormat, AZoneInOneTextDoesNotReachTheNext) {
  const DateFormat format = format_of(u"en");
  ASSERT_TRUE(parsed(format, u"12:00 +0300", u"HH:mm Z"));
  EXPECT_EQ(format.format(Date(2024, 1, 1), u"HH:mm Z"), u"00:00 +0000");
}

TEST(DateFormat, WithoutAThreadTheCenturyBeginsEightyYearsAgo) {
  const DateFormat format = format_of(u"en");
  const int thisYear = Date::getCurrentDate().getYear();
  // Both years lie one year inside the ends of a hundred-year window that opens 80 years back. In
  // 2024 they are 1945 and 2042, so 45 must go back and 42 forward.
  for (const Date date : {Date(thisYear - 79, 1, 1), Date(thisYear + 18, 1, 1)}) {
    EXPECT_EQ(parsed(format, format.format(date, u"yy"), u"yy"), date);
  }
}

TEST(DateFormat, ShortWeekdaysAreLettersInPolishAndVietnamese) {
  const Date wednesday(2024, 3, 6);
  EXPECT_EQ(format_of(u"pl").shortDayOfWeek(wednesday), u"Ś");
  EXPECT_EQ(format_of(u"vi_VN").shortDayOfWeek(wednesday), u"T");
  EXPECT_EQ(format_of(u"pl_PL").shortDayOfWeek(Date(2024, 3, 10)), u"N");
  EXPECT_EQ(format_of(u"en").shortDayOfWeek(wednesday), u"Wed");
}

TEST(DateFormat, TranslatesThePlatformNotation) {
  // Text outside the known fields is quoted, and neighbouring literals merge into one quoted
  // piece. A month turns into the standalone L form unless the nearest field beside it is a day
  // number: in "d M M" the first M touches d and stays, the second does not. The weekday ddd is no
  // day number, and HHH is a literal that does not separate d from M. An unclosed quote runs to
  // the end of the pattern.
  const std::pair<const char16_t*, const char16_t*> kCases[] = {
      {u"dd.MM.yyyy", u"dd'.'MM'.'yyyy"},
      {u"дд.ММ.ггг ЧЧ:мм:с ч вв к", u"dd'.'MM'.'yyyy' 'HH':'mm':'s' 'h' 'aa' 'q"},
      {u"MMMM yyyy", u"LLLL' 'yyyy"},
      {u"MMMM, 'the' d", u"MMMM', the 'd"},
      {u"MMM ddd d", u"LLL' 'EEE' 'd"},
      {u"d M M", u"d' 'M' 'L"},
      {u"d HHH M", u"d' HHH 'M"},
      {u"ddddd", u"'ddddd'"},
      {u"''", u""},
      {u"'d''d'd", u"'dd'd"},
      {u"\"o'clock\" h", u"'o''clock 'h"},
      {u"'\"d", u"'\"d'"},
      {u"DY", u"'DY'"},
  };
  for (const auto& [pattern, icu] : kCases) EXPECT_EQ(DateFormat::parseOxPattern(pattern), icu);
  EXPECT_EQ(format_of(u"ru_RU").format(Date(2024, 3, 6), DateFormat::parseOxPattern(u"д ММММ гггг")), u"6 марта 2024");
}

}  // namespace
}  // namespace vorn
