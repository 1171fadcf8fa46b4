/*
 * Checks how settings of the process, of the thread and of an OxLocaleInfo combine with the
 * defaults of a locale. The fixture-based tests change process or thread settings and then watch
 * the result of a format call, in some cases on a format created before the change. The remaining
 * tests need no process and cover boolean words, week rules and the values an OxLocaleInfo puts in
 * place of those of its locale. Its list form is written and read back at the end.
 */
#include <optional>

#include <vorn/calendar/date.h>
#include <vorn/locale/converter_exception.h>
#include <vorn/locale/locale_exception.h>
#include <vorn/locale/ox_locale_info.h>
#include <vorn/numeric/numeric.h>
#include <vorn/scom/compatibility.h>
#include <vorn/threads/current.h>

#include "support/list_storage.h"
#include "support/process_test.h"

namespace vorn {
namespace {

using ProcessSettings = test::ProcessTest;
using LocaleErrors = test::ProcessTest;
using OxLocaleInfoForm = test::ProcessTest;
using enum WeekDay;

// Three outcomes are kept apart: true, false and not a boolean word. A plain bool would hide a
// refused text behind the initial false.
std::optional<bool> parsed(const BoolFormat& format, std::u16string_view text) {
  bool value = false;
  return format.parse(text, value) ? std::optional(value) : std::nullopt;
}

// Replaces each locale-dependent setting checked below: = is the decimal separator, _ the grouping
// separator, and "2;0" makes pairs throughout. The word for false comes before the word for true,
// and the final 3 makes Wednesday the first day of the week.
OxLocaleInfo customized(const char16_t* locale) {
  return {locale,      u'=', u'_', u"2;0", OxLocaleInfo::NegativeOrder::Parentheses, u"off", u"on",
          u"гггг/М/д", u"Ч", true, 3};
}

TEST_F(ProcessSettings, GiveTheLocaleAndTheTextDirection) {
  process().setLocale(Locale(u"fi"));
  EXPECT_EQ(Locale(), Locale(u"fi"));
  EXPECT_TRUE(Locale::isRTL(u"ar"));
  EXPECT_FALSE(Locale::isRTL(u"en"));
  EXPECT_FALSE(Locale::isRTL(u""));
  // The answer for "en" was false a moment ago; a Hebrew resource locale on the thread outweighs
  // the name passed in.
  current_thread()->setResourceLocale(Locale(u"he"));
  EXPECT_TRUE(Locale::isRTL(u"en"));
}

TEST_F(ProcessSettings, DecideHowAHalfIsRounded) {
  // The format is created before the mode changes, so the second result shows that rounding looks
  // up the mode at each call. The arguments allow five integer digits and no fraction.
  const NumericFormat format{Locale()};
  EXPECT_EQ(format.format(2.5, 5, 0), u"3");
  process().setRoundMode(NumericRoundMode::Round15as10);
  EXPECT_EQ(format.format(3.5, 5, 0), u"3");
}

TEST_F(ProcessSettings, PlaceTwoDigitYears) {
  const auto yearOf = [](std::u16string_view text) {
    Date date;
    DateFormat(Locale()).parse(text, u"dd.MM.yy", date);
    return date.getYear();
  };
  // Two-digit years fall into the hundred years from the given start: with 1950, 50 is 1950 and 49
  // is 2049. The thread's own value, set further down, takes precedence over that of the process.
  process().setBeginningOfCentury(1950);
  EXPECT_EQ(yearOf(u"31.12.49"), 2049);
  EXPECT_EQ(yearOf(u"01.01.50"), 1950);
  current_thread()->setBeginningOfCentury(1500);
  EXPECT_EQ(yearOf(u"01.01.00"), 1500);
}

TEST_F(ProcessSettings, ChooseTheBooleanWords) {
  BoolFormat format{Locale(u"ru_RU")};
  EXPECT_EQ(format.format(true), u"Да");
  EXPECT_EQ(parsed(format, u"нет"), false);
  EXPECT_EQ(parsed(format, u"истина"), std::nullopt);

  // The same format object switches words when the compatibility version changes, so it looks them
  // up on use. Words of the other version are then refused. A name set explicitly wins over both,
  // and reading ignores case and surrounding blanks.
  set_compatibility_version(process(), 1);
  EXPECT_EQ(format.getFalseName(), u"ложь");
  EXPECT_EQ(parsed(format, u" ИСТИНА\t"), true);
  EXPECT_EQ(parsed(format, u"да"), std::nullopt);
  format.setTrueName(u"вкл");
  EXPECT_EQ(format.format(true), u"вкл");
}

TEST_F(LocaleErrors, KeepTheirClassAsObjects) {
  // An exception turned into an object and thrown again must still be caught as its own class, not
  // merely as a base.
  EXPECT_THROW(LocaleException(u"xx").object()->rethrow(), LocaleException);
  EXPECT_THROW(ConverterException(ConverterError::BadData).object()->rethrow(), ConverterException);
}

TEST(BoolFormat, SpeaksTheLanguageOrElseEnglish) {
  const std::pair<const char16_t*, const char16_t*> kCases[] = {
      {u"kk_KZ", u"Иә"}, {u"zh_TW", u"真"}, {u"az", u"bəli"}, {u"kok", u"Yes"}, {u"ja", u"Yes"}};
  for (const auto& [locale, yes] : kCases) EXPECT_EQ(BoolFormat(Locale(locale)).format(true), yes);
}

TEST(BoolFormat, ReadsWholeWordsOnly) {
  BoolFormat format{Locale(u"pt")};
  EXPECT_EQ(parsed(format, u"NÃO"), false);
  for (const char16_t* text : {u"", u" ", u"Si", u"Sim!"}) EXPECT_EQ(parsed(format, text), std::nullopt);
  // The false word is now a prefix of "Sim". Matching by prefix would read "Sim" as false, so the
  // whole word has to match.
  format.setFalseName(u"S");
  EXPECT_EQ(parsed(format, u"Sim"), true);
}

TEST(WeekInfo, FollowsTheCustomOfTheLocale) {
  // The order is first day of the week, first day of the weekend, last day of the weekend. A
  // one-day weekend names the same day twice.
  const std::pair<const char16_t*, WeekInfo> kCases[] = {
      {u"en_US", {Sunday, Saturday, Sunday}},   {u"ru_RU", {Monday, Saturday, Sunday}},
      {u"en_IN", {Sunday, Sunday, Sunday}},     {u"hi", {Sunday, Sunday, Sunday}},
      {u"ar_EG", {Saturday, Friday, Saturday}}, {u"fa_IR", {Saturday, Friday, Friday}},
  };
  for (const auto& [locale, expected] : kCases) EXPECT_EQ(WeekInfo::of(Locale(locale)), expected);
}

TEST(WeekInfo, AWeekendMayWrapPastSunday) {
  // 1 January 2024 was a Monday, so the seven marks stand for Monday to Sunday. A weekend from
  // Sunday to Monday starts later in the week than it ends and must mark both ends of the string.
  const auto weekOf = [](const WeekInfo& info) {
    std::string marks;
    for (int day = 1; day <= 7; ++day) marks += info.isWeekend(Date(2024, 1, day)) ? 'x' : '.';
    return marks;
  };
  const WeekInfo usual(Monday, Saturday, Sunday);
  EXPECT_EQ(weekOf(usual), ".....xx");
  EXPECT_EQ(weekOf(usual.withWeekend(Sunday, Monday)), "x.....x");
  EXPECT_EQ(weekOf(usual.withWeekend(Friday, Friday)), "....x..");
}

TEST(OxLocaleInfo, PutsItsSettingsInPlaceOfThoseOfTheLocale) {
  const OxLocaleInfo info = customized(u"ru");
  EXPECT_EQ(info.createNumericFormat().format(-12345.5), u"(1_23_45=5)");
  EXPECT_EQ(info.createDateFormat().format(Date(2024, 3, 6, 7, 0, 0), DateFormat::Pattern::ShortDateTime),
            u"2024/3/6 7");
  EXPECT_EQ(info.createBoolFormat().format(false), u"off");
  EXPECT_EQ(info.getFirstDayOfWeek(), Wednesday);

  // Zero characters, empty texts, OfLocale and day 0 mean that the setting is left to the locale.
  // The boolean words then come from the locale passed to createBoolFormat, so French beats the
  // German of the object.
  const OxLocaleInfo plain(u"de", 0, 0, {}, OxLocaleInfo::NegativeOrder::OfLocale, {}, {}, {}, {}, true, 0);
  EXPECT_EQ(plain.createNumericFormat().format(-1234.5), u"-1.234,5");
  EXPECT_EQ(plain.createDateFormat().getShortDateTimePattern(), u"dd.MM.yyyy HH:mm:ss");
  EXPECT_EQ(plain.createBoolFormat(Locale(u"fr")).format(true), u"Oui");
  EXPECT_EQ(plain.getFirstDayOfWeek(), Monday);
}

TEST(OxLocaleInfo, ThrowsOnlyWhenItNeedsItsUnknownLocale) {
  // The boolean format asks for its locale even though both words are given, and so throws. The
  // first day of the week throws only when it is 0 and has to be looked up.
  EXPECT_THROW(customized(u"xx").createBoolFormat(), LocaleException);
  EXPECT_THROW(OxLocaleInfo().getFirstDayOfWeek(), LocaleException);
  EXPECT_EQ(customized(u"xx").getFirstDayOfWeek(), Wednesday);
}

TEST_F(OxLocaleInfoForm, ReadsShorterAndLongerLists) {
  const WString firstNine = uR"({"ru",61,95,"2;0",0,"off","on","гггг/М/д","Ч")";
  EXPECT_EQ(test::serialized(customized(u"ru")), firstNine + u",1,3}");

  // Characters are stored as codes, 61 for = and 95 for _. Missing trailing elements are read as 0
  // and written out again, and extra ones are dropped: ",0,5,{1,2},..." is written back as
  // ",0,5}".
  const std::pair<const char16_t*, const char16_t*> kEndings[] = {
      {u",1,3}", u",1,3}"}, {u"}", u",0,0}"}, {u",1}", u",1,0}"}, {u",0,5,{1,2},\"new\"}", u",0,5}"}};
  OxLocaleInfo info;
  for (const auto& [read, written] : kEndings) {
    test::deserialize_from(firstNine + read, info);
    EXPECT_EQ(test::serialized(info), firstNine + written);
  }
  // This list is too short to be read. The object must come out of the failed read unchanged,
  // which the locale name confirms.
  EXPECT_THROW(test::deserialize_from(u"{\"de\",0}", info), Exception);
  EXPECT_EQ(info.localeName(), u"ru");
}

}  // namespace
}  // namespace vorn
