#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include <vorn/buffers/string_buffers.h>
#include <vorn/text/number_text.h>

#include "support/printers.h"

namespace vorn {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(IntegerText, HasAMinusSignInRadixTenOnly) {
  EXPECT_EQ(string_lto(-255), u"-255");
  EXPECT_EQ(string_lto(-255, 16), u"ffffff01");
  EXPECT_EQ(string_i64to(INT64_MIN), u"-9223372036854775808");
  EXPECT_EQ(string_i64to(-1, 2), WString(64, u'1'));
  EXPECT_EQ(string_uito(35, 36), u"z");
  EXPECT_EQ(string_ui64to(0, 2), u"0");
  EXPECT_EQ(string_ito(-12, 1), u"-12");
}

TEST(IntegerText, IsAppendedToStringsAndTerminatedInArrays) {
  CString bytes = "n=";
  EXPECT_EQ(string_ulto(255, bytes, 16), "n=ff");
  const auto buffer = create_std_string_buffer();
  EXPECT_EQ(string_i64to(-2, string_lto(1, buffer.get()))->str(), u"1-2");
  char16_t units[] = u"......";
  EXPECT_EQ(WString(string_ito(-7, units)), u"-7");
}

template <class Number>
void expect_reading(Number (*read)(const char16_t*, const char16_t**), const char16_t* text,
                    std::type_identity_t<Number> value, ptrdiff_t length) {
  SCOPED_TRACE(testing::PrintToString(WString(text)));
  const char16_t* end = nullptr;
  EXPECT_EQ(read(text, &end), value);
  EXPECT_EQ(end - text, length);
}

TEST(IntegerText, IsReadUpToTheLastDigitAndWraps) {
  expect_reading(string_tol, u"\u2003 -42xyz", -42, 5);
  expect_reading(string_tol, u"+7", 7, 2);
  expect_reading(string_tol, u"  -", 0, 0);
  expect_reading(string_tol, u"+-1", 0, 0);
  expect_reading(string_tol, u"４", 0, 0);
  expect_reading(string_tol, u"4294967297", 1, 10);
  expect_reading(string_toul, u"+5", 0, 0);
  expect_reading(string_toi64, u"-9223372036854775808", INT64_MIN, 20);
  expect_reading(string_toui64, u"18446744073709551615", UINT64_MAX, 20);
  EXPECT_EQ(string_tol("\xA0"
                       "1"),
            0);
}

TEST(DoubleText, EveryPartOfTheGrammarIsOptional) {
  expect_reading(string_tod, u" .5x", 0.5, 3);
  expect_reading(string_tod, u"-0.001", -0.001, 6);
  expect_reading(string_tod, u"+12.E+1.", 120, 7);
  expect_reading(string_tod, u"7e-x", 7, 3);
  expect_reading(string_tod, u"  -.e5", 0, 6);
  expect_reading(string_tod, u" inf", 0, 1);
  expect_reading(string_tod, u"0x10", 0, 1);
}

TEST(DoubleText, IsReadAsTheNearestDouble) {
  EXPECT_EQ(string_tod("3e-1"), 0.3);
  EXPECT_EQ(string_tod("1.234567890123456e-310"), 1.234567890123456e-310);
  EXPECT_EQ(string_tod("5e-324"), std::numeric_limits<double>::denorm_min());
  EXPECT_EQ(string_tod("0e400"), 0);
  EXPECT_EQ(string_tod("1e-400"), 0);
  EXPECT_EQ(string_tod("-1e400"), -kInfinity);
  EXPECT_EQ(string_tod("1e99999999999999999999999"), kInfinity);
  EXPECT_EQ(string_tod("1e-99999999999999999999999"), 0);

  const std::string zeros(2000, '0');
  const std::string midpoint = "9007199254740993." + zeros;
  EXPECT_EQ(string_tod(midpoint.c_str()), 9007199254740992.0);
  EXPECT_EQ(string_tod((midpoint + "1").c_str()), 9007199254740994.0);
  EXPECT_EQ(string_tod(("0." + zeros + "25e2001").c_str()), 2.5);
}

TEST(DoubleText, UsesAnExponentInPlaceOfPaddingZeros) {
  const std::pair<double, const char16_t*> cases[] = {
      {0.0, u"0"},
      {-0.0, u"0"},
      {1.5, u"1.5"},
      {-123, u"-123"},
      {100, u"1e2"},
      {120, u"1.2e2"},
      {0.5, u"5e-1"},
      {0.0125, u"1.25e-2"},
      {1234.5, u"1234.5"},
      {0.1 + 0.2, u"3e-1"},
      {2.0 / 3, u"6.666666666666666e-1"},
      {-kInfinity, u"-1e999"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(string_dto(value), text);
}

TEST(DoubleText, FifteenDigitsSurviveTheRoundTrip) {
  std::mt19937_64 random;
  for (int round = 0; round < 5000; ++round) {
    const std::string text =
        std::to_string(random() % 1'000'000'000'000'000) + 'e' + std::to_string(static_cast<int>(random() % 580) - 300);
    const double value = std::strtod(text.c_str(), nullptr);
    ASSERT_EQ(string_tod(string_dto(value).c_str()), value) << text;
  }
}

}  // namespace
}  // namespace vorn
