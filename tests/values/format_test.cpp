/*
 * Checks the text that format strings give for numbers, dates, booleans and typed slots, and the
 * locale-free text of canonical_format. The number and date tests walk tables that pair a format
 * string with its expected text, while the others state single expectations. Tests whose results
 * depend on the process locale, or must be shown not to, set it before formatting anything.
 */
#include <vorn/errors/numeric_exception.h>
#include <vorn/scom/compatibility.h>
#include <vorn/values/format.h>
#include <vorn/values/typed_value.h>

#include "support/process_test.h"
#include "support/raised.h"
#include "support/type_patterns.h"

namespace vorn {
namespace {

using FormatTest = test::ProcessTest;

struct NumberCase {
  std::string_view number;
  WString format;
  WString text;
};

TEST_F(FormatTest, Numbers) {
  // ND bounds all digits and NFD the fraction: 1234.5 under 5 and 2 has room for three integer
  // digits, so it saturates to 999.99. Repeated NS items add up, here to 2, which turns 5 into
  // 0.05. A malformed item such as "oops" ends the reading but keeps what came before it. Zero is
  // blank unless NZ is given.
  const NumberCase cases[] = {
      {"1234567.891", u"", u"1,234,567.891"},
      {"-1234.5", u"NFD=2;NN=0", u"(1,234.50)"},
      {"123.456", u"ND=5;NFD=2", u"123.46"},
      {"1234.5", u"ЧЦ=5; ЧДЦ=2", u"999.99"},
      {"0.26", u"NFD=2;ND=1", u".3"},
      {"2.5", u"ND=0", u"3"},
      {"2.5", u"ND=abc;NFD=-4", u"3"},
      {"7", u"ND=5;NFD=2;NLZ=", u"007.00"},
      {"7.5", u"NLZ=", u"7.5"},
      {"1234567", u"NS=3", u"1,234.567"},
      {"5", u"NS=-2", u"500"},
      {"5", u"NS=2000000000;NS=1;NS=-2000000000;NS=1", u"0.05"},
      {"1234.5", u"NDS=,;NGS=' '", u"1 234,5"},
      {"1234.5", u"NDS=,;NDS=;NGS=_x;L=ru", u"1_234,5"},
      {"1234567", u"NG=", u"1234567"},
      {"1234567", u"NG='3;2;0'", u"12,34,567"},
      {"-5", u"NN=3x;NN=5;NN=a", u"5-"},
      {"1234.5", u"L=de;L=xx", u"1.234,5"},
      {"1.5", u"nd=5;XX=1", u"1.5"},
      {"1.5", u"NFD=2;oops;NFD=3", u"1.50"},
      {"0", u"", u""},
      {"0", u"NZ=;NFD=1;NF=[N]", u"[0.0]"},
      {"0", u"NZ=zero;NF=[N]", u"zero"},
      {"-0.3", u"NFD=0", u""},
      {"-0.3", u"NFD=0;NZ=", u"0"},
      {"0.001", u"NFD=2", u"0.00"},
      {"5", uR"(NF="'N: 'N")", u"N: 5"},
      {"5", uR"(ЧФ='""Ч"" n')", uR"("5" n)"},
      {"5", uR"(NF="'N""N")", u"N5"},
  };
  // The row index is printed on failure, since the rows have no names.
  for (const NumberCase& c : cases) EXPECT_EQ(format(Value(Numeric::parse(c.number)), c.format), c.text) << &c - cases;
}

TEST_F(FormatTest, CountsThatWouldSizeTheTextAreBounded) {
  // The limit applies to the summed shift, so -1000 and -25 fail together although each alone is
  // within it.
  for (const WString text : {u"NS=1025", u"NS=-1000;NS=-25", u"NS=-2147483648", u"NFD=1025", u"ND=1000;NLZ="}) {
    EXPECT_EQ(test::reason_raised<NumericException>([&] { format(Value(1), text); }), NumericError::Overflow);
    EXPECT_EQ(test::reason_raised<NumericException>([&] { canonical_format(1, text); }), NumericError::Overflow);
  }
  // The largest counts that still pass: 1024 for a shift or a fraction, 999 for zero-padded
  // digits.
  EXPECT_EQ(canonical_format(7, u"NS=1024"), u"0." + WString(1023, u'0') + u"7");
  EXPECT_EQ(canonical_format(7, u"NS=-1024"), u"7" + WString(1024, u'0'));
  EXPECT_EQ(canonical_format(7, u"NFD=1024"), u"7." + WString(1024, u'0'));
  EXPECT_EQ(canonical_format(7, u"ND=999;NLZ="), WString(998, u'0') + u"7");
  // A huge count is harmless when it adds no characters: without NLZ nothing is padded, and ND=2
  // cuts the fraction to two digits.
  EXPECT_EQ(format(Value(7), u"ND=2000000000"), u"7");
  EXPECT_EQ(format(Value(Numeric::parse("0.5")), u"ND=2;NFD=2000000000"), u".50");
}

TEST_F(FormatTest, Dates) {
  useLocale(u"de_DE");
  const Value date = Date(2024, 3, 5, 14, 7, 9);
  // DF wins over DLF in either order, and an unknown locale leaves the process locale in force. An
  // empty item ends the reading, so the DF after ";;" has no effect.
  const std::pair<WString, WString> cases[] = {
      {u"", u"05.03.2024 14:07:09"},
      {u"df=yyyy-MM-dd;DLF=T", u"2024-03-05"},
      {u"DF=yyyy;ДФ=дд", u"05"},
      {u"DLF=D", u"05.03.2024"},
      {u"DLF=t", u"14:07:09"},
      {u"DLF=DD", u"5. März 2024"},
      {u"ДЛФ=ДВ", u"05.03.2024 14:07:09"},
      {u"DLF=дTд", u"5. März 2024 14:07:09"},
      {u"L=en;DF=MMMM", u"March"},
      {u"L=xx;DF=MMMM", u"März"},
      {u"DLF=D;oops", u"05.03.2024 14:07:09"},
      {u"DLF=D;;DF=yyyy", u"05.03.2024"},
  };
  for (const auto& [formatString, text] : cases) EXPECT_EQ(format(date, formatString), text);

  // An empty date is blank unless DE is present; DE without a text lets DF format it, giving year
  // 0001.
  EXPECT_EQ(format(Value(Date()), u"DF=yyyy"), u"");
  EXPECT_EQ(format(Value(Date()), u"DE=never"), u"never");
  EXPECT_EQ(format(Value(Date()), u"DE=;DF=yyyy"), u"0001");
}

TEST_F(FormatTest, BooleansAndOtherValues) {
  EXPECT_EQ(format(Value(true), u"L=ru"), u"Да");
  EXPECT_EQ(format(Value(true), u"BF=;L=xx"), u"Yes");
  EXPECT_EQ(format(Value(false), u"BF=;L=ru"), u"");
  EXPECT_EQ(format(Value(true), u"BT=on;би=вкл"), u"вкл");
  EXPECT_EQ(format(Value(true), u"BT=on off"), u"Yes");
  EXPECT_EQ(format(Value(u"12"), u"NFD=2"), u"12");
  // Changes the process for the rest of the test, so checks added below run under this setting.
  set_compatibility_version(process(), 1);
  EXPECT_EQ(format(Value(false), u""), u"false");
}

TEST_F(FormatTest, TypedValuesFollowTheirQualifiers) {
  useLocale(u"de_DE");
  // Passes no format string, so the slot's qualifiers and the locale alone decide the text.
  const auto text = [](std::u16string_view domain, const Value& value) {
    TypedValue slot(test::pattern_of(domain));
    slot.assign(value);
    return format(slot);
  };
  const Date moment(2024, 3, 5, 14, 7, 9);
  EXPECT_EQ(text(uR"({"N",10,2,0})", Numeric::parse("1234.5")), u"1.234,50");
  EXPECT_EQ(text(uR"({"N",10,2,0})", 0), u"");
  EXPECT_EQ(text(uR"({"N"})", Numeric::parse("0.12345")), u"0,12345");
  EXPECT_EQ(text(uR"({"D","D"})", moment), u"05.03.2024");
  EXPECT_EQ(text(uR"({"D","T"})", moment), u"14:07:09");
  EXPECT_EQ(text(uR"({"D"})", moment), u"05.03.2024 14:07:09");
  EXPECT_EQ(text(uR"({"D"})", Date()), u"");
  EXPECT_EQ(text(u"", create_null_value()), u"");
  EXPECT_EQ(text(u"", u"text"), u"text");
}

TEST_F(FormatTest, CanonicalNumbersIgnoreTheLocale) {
  useLocale(u"ru_RU");
  const NumberCase cases[] = {
      {"-1234.5", u"NFD=2", u"1234.50"},
      {"1234567.891", u"NDS=,;NG=3;L=de;NF=[N]", u"1234567.891"},
      {"0", u"NZ=-", u"0"},
      {"1234", u"ЧС=2", u"12.34"},
      {"0.4", u"ND=3;NLZ=", u"000"},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(canonical_format(Numeric::parse(c.number), c.format), c.text);

  // The last known locale wins: xx and the lower-case key l don't replace DE_de, whose spelling is
  // normalised.
  EXPECT_EQ(get_locale_name_from_format(u"L=fr;Л=DE_de;L=xx;l=en"), u"de_DE");
  EXPECT_EQ(get_locale_name_from_format(u"NS=2000000000"), u"ru_RU");
}

}  // namespace
}  // namespace vorn
