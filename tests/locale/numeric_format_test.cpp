/*
 * Checks that numbers are written and read by the rules of a locale, and that limits and Windows
 * settings override those rules. Values come from text through the decimal type, so long and tiny
 * numbers reach the formatter without passing through a double. Most tests format a value and read
 * the result back, because a changed separator, grouping or sign position has to work in both
 * directions.
 */
#include <string>

#include <gtest/gtest.h>

#include <vorn/locale/numeric_format.h>
#include <vorn/numeric/numeric.h>

#include "support/printers.h"

namespace vorn {
namespace {

constexpr uint32_t kAll = NumericFormat::kAllDigits;

NumericFormat format_of(const char16_t* locale) { return NumericFormat(Locale(locale)); }

Numeric number(std::u16string_view text) { return Numeric::parse(text); }

// A refused text turns into the word "refused", so tables can list good and bad input side by
// side. Accepted values come back in plain notation, which shows 1.5E3 as 1500.
WString parsed(const NumericFormat& format, std::u16string_view text) {
  Numeric value;
  return format.parse(text, value) ? value.toString() : WString(u"refused");
}

TEST(NumericFormat, FollowsTheLocale) {
  // Indian grouping takes three digits first and then pairs, giving 12,34,567. The Egyptian text
  // has an invisible Arabic letter mark before the minus sign.
  const std::pair<const char16_t*, const char16_t*> kCases[] = {
      {u"de_DE", u"-1.234.567,891"}, {u"ru_RU", u"-1\u00A0234\u00A0567,891"}, {u"fr", u"-1\u202F234\u202F567,891"},
      {u"en_IN", u"-12,34,567.891"}, {u"en_US_POSIX", u"-1234567.891"},       {u"ar_EG", u"\u061C-١٬٢٣٤٬٥٦٧٫٨٩١"},
  };
  for (const auto& [locale, text] : kCases) EXPECT_EQ(format_of(locale).format(number(u"-1234567.891")), text);
  EXPECT_EQ(format_of(u"ar_EG").getDigitSymbols()[7], u'٧');
}

TEST(NumericFormat, EveryLocaleReadsWhatItWrites) {
  for (const WString& name : Locale::availableLocales()) {
    const NumericFormat format{Locale(name)};
    // The last number has 31 significant digits, more than a double can hold, so a detour through
    // floating point would break the round trip.
    for (const char16_t* text : {u"0", u"-1234567.891", u"0.000000000012", u"123456789012345678901234567890.5"}) {
      EXPECT_EQ(parsed(format, format.format(number(text))), text) << format.getLocale().key();
    }
  }
}

// A value with too many integer digits becomes the largest number that fits: 12345 with three
// integer and two fraction digits prints 999.99. The check comes after rounding, so 999.996, which
// rounds to 1000.00, also saturates. With no integer digits allowed, 1 becomes .99 and 0.5 prints
// as .50. A negative value that rounds to zero loses its sign.
TEST(NumericFormat, RoundsPadsAndSaturatesToItsLimits) {
  const struct {
    const char16_t* number;
    uint32_t maxInteger, minInteger, maxFraction, minFraction;
    const char16_t* text;
  } kCases[] = {
      {u"1.5", 5, 4, 3, 2, u"0,001.50"},
      {u"1.23456", kAll, 1, 3, 0, u"1.235"},
      {u"12345", 3, 1, 2, 0, u"999.99"},
      {u"-12345", 3, 1, 0, 0, u"-999"},
      {u"999.996", 3, 1, 2, 2, u"999.99"},
      {u"999.994", 3, 1, 1, 1, u"999.9"},
      {u"0", 0, 0, 2, 2, u".00"},
      {u"0.5", 0, 0, 2, 2, u".50"},
      {u"1", 0, 0, 2, 2, u".99"},
      {u"0.5", 0, 1, 2, 2, u"0.50"},
      {u"-0.001", 3, 1, 2, 2, u"0.00"},
      {u"2.5", 3, 1, 0, 0, u"3"},
      {u"1234.5", UINT32_MAX, 1, UINT32_MAX, 0, u"1,234.5"},
  };
  const NumericFormat format = format_of(u"en");
  for (const auto& c : kCases) {
    EXPECT_EQ(format.format(number(c.number), c.maxInteger, c.minInteger, c.maxFraction, c.minFraction), c.text);
  }
}

TEST(NumericFormat, KeepsThousandsOfDigits) {
  const std::u16string text = std::u16string(2500, u'7') + u'.' + std::u16string(1500, u'8');
  const NumericFormat format = format_of(u"en_US_POSIX");
  EXPECT_EQ(format.format(number(text)).view(), text);
  // The kept part is 2500 digits, the point and 1199 eights; the 1200th eight is rounded up to 9
  // by the digit after it.
  EXPECT_EQ(format.format(number(text), kAll, 1200).view(), text.substr(0, 2501 + 1199) + u'9');
  // 900 digits form 300 groups with 299 separators, hence 1199 characters.
  EXPECT_EQ(format_of(u"en").format(number(std::u16string(900, u'1'))).size(), 1199u);
}

TEST(NumericFormat, ReadsOneNumberAndNothingElse) {
  const std::pair<const char16_t*, const char16_t*> kCases[] = {
      {u" \t1,234.5 \n", u"1234.5"},
      {u"1.5E3", u"1500"},
      {u"25E-12", u"0.000000000025"},
      {u"-0", u"0"},
      {u"", u"refused"},
      {u"  ", u"refused"},
      {u"12x", u"refused"},
      {u"1 2", u"refused"},
      {u"NaN", u"refused"},
      {u"∞", u"refused"},
      {u"1E1000", u"refused"},
      {u"1E-1000", u"refused"},
      {u"1E99999999999", u"refused"},
  };
  const NumericFormat format = format_of(u"en");
  for (const auto& [text, expected] : kCases) EXPECT_EQ(parsed(format, text), expected);
  // Exponents up to 999 in either direction are read: 1E999 is a one and 999 zeros, and 1E-999 is
  // "0." followed by 999 digits.
  EXPECT_EQ(parsed(format, u"1E999").size(), 1000u);
  EXPECT_EQ(parsed(format, u"1E-999").size(), 1001u);
}

TEST(NumericFormat, TakesWindowsGroupingInAnyLocale) {
  // A final 0 repeats the group before it; without it the group is used once, so "3" gives
  // 123456,789. In "x4,0" the x is skipped and the comma separates like a semicolon. 4294967299 is
  // 2^32 + 3: it turns grouping off, where a value wrapped to 32 bits would act as 3.
  const std::pair<const char16_t*, const char16_t*> kCases[] = {
      {u"3;0", u"123,456,789"}, {u"3;2;0", u"12,34,56,789"}, {u"3", u"123456,789"},         {u"x4,0", u"1,2345,6789"},
      {u"", u"123456789"},      {u"0", u"123456789"},        {u"4294967299", u"123456789"},
  };
  // The locales bring different groupings of their own, down to none for en_US_POSIX, and the
  // setting must replace each of them.
  for (const char16_t* locale : {u"en", u"hi_IN", u"en_US_POSIX"}) {
    for (const auto& [grouping, text] : kCases) {
      NumericFormat format = format_of(locale);
      format.setWin32Grouping(grouping);
      EXPECT_EQ(format.format(123456789), text) << format.getLocale().key();
      EXPECT_EQ(parsed(format, text), u"123456789") << format.getLocale().key();
    }
  }
}

TEST(NumericFormat, TakesWindowsNegativeOrders) {
  NumericFormat format = format_of(u"en");
  uint32_t order = 0;
  // The position in the list is the order number, 0 to 5. Number 5 lies past the five distinct
  // forms and gives the same text as 4.
  for (const char16_t* text : {u"(5)", u"-5", u"- 5", u"5-", u"5 -", u"5 -"}) {
    format.setWin32NegativeOrder(order++);
    EXPECT_EQ(format.format(-5), text);
    EXPECT_EQ(parsed(format, text), u"-5");
  }
}

TEST(NumericFormat, SettersChangeOnlyTheirOwnObject) {
  const NumericFormat original = format_of(u"en");
  NumericFormat changed = original;
  changed.setDecimalSeparator(u'=');
  changed.setGroupingSeparator(u'\'');
  EXPECT_EQ(changed.format(1234.5), u"1'234=5");

  // The copy is taken between two rounds of changes: it must keep the separators set before it and
  // miss the prefix and suffix set after it.
  const NumericFormat snapshot = changed;
  const WString longPrefix(100, u'+');
  changed.setPositivePrefix(longPrefix);
  // The percent sign is plain text here: the value is not multiplied by 100, and 1234.5 keeps its
  // digits.
  changed.setPositiveSuffix(u"%");
  EXPECT_EQ(changed.getPositivePrefix(), longPrefix);
  EXPECT_EQ(changed.getNegativePrefix(), u"-");
  EXPECT_EQ(changed.format(1234.5), longPrefix + u"1'234=5%");
  EXPECT_EQ(snapshot.format(1234.5), u"1'234=5");
  EXPECT_EQ(original.format(1234.5), u"1,234.5");
  EXPECT_EQ(format_of(u"en").getDecimalSeparator(), u'.');
}

}  // namespace
}  // namespace vorn
