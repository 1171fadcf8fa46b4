/*
 * Checks how dates are written as text and read back in the compact, XML and ISO forms, from a
 * character stream and through list adapters. The pointer-based readers share one table-driven
 * helper that compares the resulting date and the number of characters taken. A refused text gives
 * the empty date, whatever the date held before.
 */
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include <vorn/calendar/date_list_adapter.h>

#include "support/list_storage.h"
#include "support/printers.h"

namespace vorn {
namespace {

// A row with text alone expects a refusal: the empty date and nothing taken.
struct Reading {
  std::string text;
  Date date{};
  /// How many characters are taken.
  ptrdiff_t used = 0;
};

template <class Reader>
void expect_readings(std::initializer_list<Reading> readings, Reader read) {
  for (const Reading& expected : readings) {
    // Widens byte by byte, so the table texts must be plain ASCII.
    const std::u16string text(expected.text.begin(), expected.text.end());
    // Starts from a date that no row expects, so a reader that leaves it untouched fails.
    Date date(1999, 9, 9);
    const char16_t* end = nullptr;
    read(date, text.c_str(), &end);
    EXPECT_EQ(date, expected.date) << expected.text;
    EXPECT_EQ(end - text.c_str(), expected.used) << expected.text;
  }
}

TEST(DateText, IsWrittenToWholeSeconds) {
  // 8000 ticks are 0.8 of a second; writing drops them and does not round up.
  const Date date = Date(2021, 3, 4, 5, 6, 7) + DateSpan(8000);
  EXPECT_EQ(date.toString(), u"20210304050607");
  EXPECT_EQ(date.toXMLString(), u"2021-03-04T05:06:07");
  EXPECT_EQ(Date().toString(), u"00010101000000");
  EXPECT_EQ(Date(Date::kMaxTicks + 1).toXMLString(), u"0001-01-01T00:00:00");
}

TEST(DateText, CompactFormTakesEightTwelveOrFourteenDigits) {
  // Surplus digits fall back to the next shorter form, so 11 digits are read as 8. Eight zeros are
  // a valid empty date, but zeros with a time are refused. A full-length text with month 13 still
  // takes its leading spaces.
  expect_readings(
      {
          {" 20210304", {2021, 3, 4}, 9},
          {"20210304123", {2021, 3, 4}, 8},
          {"2021030412305", {2021, 3, 4, 12, 30, 0}, 12},
          {"202103041230599", {2021, 3, 4, 12, 30, 59}, 14},
          {"00000000", {}, 8},
          {"000000000001"},
          {"  20211304", {}, 2},
          {"  1234567"},
      },
      [](Date& date, auto... arguments) { date.fromString(arguments...); });
}

TEST(DateText, WideTextMayUseAnyScriptsDigitsAndSpaces) {
  EXPECT_EQ(Date().fromString(u"\u2003\u0662\u0660\u0662\u06610304"), Date(2021, 3, 4));
  EXPECT_EQ(Date().fromXMLString(u"2021-03-0\u0664\u2003"), Date(2021, 3, 4));
  EXPECT_EQ(Date().fromString(" 20210304050607"), Date(2021, 3, 4, 5, 6, 7));
}

TEST(DateText, XmlFormIsStrict) {
  // Fractions round to the nearest second: .4999 is dropped, while .5 carries 2021-12-31T23:59:59
  // into the next year. At the end of the calendar the carry clamps to the last tick.
  expect_readings(
      {
          {" 2021-03-04 rest", {2021, 3, 4}, 11},
          {"2021-03-04T05:06:07.4999", {2021, 3, 4, 5, 6, 7}, 24},
          {"2021-12-31T23:59:59.5", {2022, 1, 1}, 21},
          {"9999-12-31T23:59:59.9", Date(Date::kMaxTicks), 21},
          {"2021-02-30T00:00:00.9Z"},
          {"2021-03-04T05:06"},
          {"2021-03-04T05:06:07."},
          {"2021-03-04T05:06:07+03"},
          {"2021-03-04T05:06:07+03:60"},
          {"2021-03-04x"},
          {"20210304"},
      },
      [](Date& date, auto... arguments) { date.fromXMLString(arguments...); });
}

TEST(DateText, IsoFormMayOmitSeparatorsAndTrailingFields) {
  // An offset is removed from the time: 10:20:30+03 gives 07:20:30, and -0130 gives 11:50:30. An
  // offset with 60 minutes is taken from the text but changes nothing.
  expect_readings(
      {
          {"2021", {2021, 1, 1}, 4},
          {"202103", {2021, 3, 1}, 6},
          {"2021-0304", {2021, 3, 4}, 9},
          {"20210304T10", {2021, 3, 4, 10, 0, 0}, 11},
          {"2021-03-04T1020", {2021, 3, 4, 10, 20, 0}, 15},
          {"2021-03-04T:20", {2021, 3, 4, 0, 20, 0}, 14},
          {"2021-03-04T10:20:30.6Z", {2021, 3, 4, 10, 20, 31}, 22},
          {"2021-03-04T10:20:30+03", {2021, 3, 4, 7, 20, 30}, 22},
          {"2021-03-04T10:20:30-0130 rest", {2021, 3, 4, 11, 50, 30}, 24},
          {"2021-03-04T10:20:30+03:60", {2021, 3, 4, 10, 20, 30}, 25},
          {"202"},
          {"2021-"},
          {"2021-03-04 rest"},
          {"2021-03-04T"},
          {"2021-03-04T1"},
          {"2021-03-04T10:20Z"},
          {"2021-03-04T10:20:30+03 rest"},
      },
      [](Date& date, auto... arguments) { date.fromISOString(arguments..., true); });
}

TEST(DateText, AReaderGivesUpAtMostFifteenDigits) {
  // A stream loses the digits it has read even when they make no date. Of 16 digits 15 are taken
  // and the first 14 used, which leaves the 9. The result tells eight zeros, a valid empty date,
  // from a refusal.
  const std::tuple<WString, bool, Date, WString> cases[] = {
      {u"  20210304;", true, {2021, 3, 4}, u";"},
      {u"2021030405060789", true, {2021, 3, 4, 5, 6, 7}, u"9"},
      {u"00000000", true, {}, u""},
      {u" 20211304,", false, {}, u","},
      {u"", false, {}, u""},
  };
  for (const auto& [text, found, expected, rest] : cases) {
    test::TextSource source(text);
    Date date(1999, 9, 9);
    EXPECT_EQ(date.fromStream(&source), found);
    EXPECT_EQ(date, expected);
    EXPECT_EQ(source.rest(), rest);
  }
}

TEST(DateText, ATextListKeepsSecondsAndABinaryListTicks) {
  const Date second(2021, 3, 4, 5, 6, 7);
  Date original = second + DateSpan(8000);
  Date copy;
  DateListAdapter from(original);
  DateListAdapter to(copy);
  const auto write = [&](ListOutStream& out) { out.putObject(&from); };
  const auto read = [&](ListInStream& in) { in.getObject(&to); };

  EXPECT_EQ(test::write_text(write), u"20210304050607");
  test::read_text(u"20210304050607", read);
  EXPECT_EQ(copy, second);
  // The copy holds whole seconds at this point, so the extra 8000 ticks can come only from the
  // binary list.
  test::read_binary(test::write_binary(write), read);
  EXPECT_EQ(copy, original);
}

}  // namespace
}  // namespace vorn
