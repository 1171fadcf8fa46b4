#include <cfloat>
#include <cmath>

#include <gtest/gtest.h>

#include <vorn/base/io/writer.h>
#include <vorn/buffers/string_buffers.h>
#include <vorn/text/printf.h>
#include <vorn/text/widen.h>

#include "support/printers.h"
#include "support/text_streams.h"

namespace vorn {
namespace {

using namespace std::string_view_literals;

/// The narrow output, having checked the count and that the wide engine agrees.
CString printed(const char* format, auto... arguments) {
  CString bytes;
  const int count = string_printf(bytes, format, arguments...);
  EXPECT_EQ(count, std::ssize(bytes)) << format;
  if constexpr (!(std::is_same_v<decltype(arguments), const char*> || ...)) {
    WString units;
    string_printf(units, widen(format).c_str(), arguments...);
    EXPECT_EQ(units, widen(bytes));
  }
  return bytes;
}

TEST(Printf, AppendsToAString) {
  WString text = u"Ж ";
  EXPECT_EQ(string_printf(text, u"%s=%05d %e%c", u"n", 42, 1500.0, u'ё'), 22);
  EXPECT_EQ(text, u"Ж n=00042 1.500000e+003ё");
}

TEST(Printf, AMalformedConversionLeavesOnlyItsLastCharacter) {
  EXPECT_EQ(printed("%% %5% %-08k %Iq %I6x %zu %a %5"), "% % k Iq I6x zu a ");
  EXPECT_EQ(printed("%1$d %d", 7), "$d 7");
  EXPECT_EQ(printed("%5*d %..d %\xE4"), "*d .d \xE4");
}

TEST(Printf, IntegerSizesComeFromItsOwnPrefixes) {
  constexpr int64_t kBig = 0x1'0000'0002;
  EXPECT_EQ(printed("%I64d %Ld %Id %Ix", kBig, kBig, kBig, kBig), "4294967298 4294967298 4294967298 100000002");
  EXPECT_EQ(printed("%ld %lld %LI32d", -1, -2, -3), "-1 -2 -3");
  EXPECT_EQ(printed("%hd %hu %u", 65535, -1, -1), "-1 65535 4294967295");
  EXPECT_EQ(printed("%i %I64d", INT32_MIN, INT64_MIN), "-2147483648 -9223372036854775808");
  EXPECT_EQ(printed("%p %#hp", reinterpret_cast<void*>(0xABCDEF012), reinterpret_cast<void*>(kBig)),
            "0000000ABCDEF012 0X0000000100000002");
}

TEST(Printf, FlagsWidthAndPrecisionShapeAnInteger) {
  EXPECT_EQ(printed("%+u|%+d|% d|%+ d", 5, 5, 5, 5), "5|+5| 5|+5");
  EXPECT_EQ(printed("%.0d|%#.0o|%#o|%#.4o|%#o", 0, 0, 8, 8, 0), "|0|010|0010|0");
  EXPECT_EQ(printed("%#x|%#x|%#06X", 0, 255, 255), "0|0xff|0X00FF");
  EXPECT_EQ(printed("%-05d|%05d|%05.3d", 7, -7, 7), "7    |-0007|  007");
  EXPECT_EQ(printed("%*d|%.*d|%*0d", -3, 1, -5, 2, 1, 3), "1  |2|         3");
  EXPECT_EQ(printed("%.600d", 0), CString(512, '0'));
}

TEST(Printf, TextsArePaddedAndCut) {
  const char* const null = nullptr;
  const char unterminated[] = {'x', 'y'};
  EXPECT_EQ(printed("%05s|%-3s|%.0s|%.2s", "ab", "a", "a", unterminated), "000ab|a  ||xy");
  EXPECT_EQ(printed("%s|%.3s", null, null), "(null)|(nu");
  EXPECT_EQ(printed("%2c", 0), " \0"sv);
}

TEST(Printf, Doubles) {
  const std::tuple<const char*, double, const char*> cases[] = {
      {"%e", 12345.678, "1.234568e+004"},
      {"%E", -1e-300, "-1.000000E-300"},
      {"%e", 0, "0.000000e+000"},
      {"%.0e", 5, "5e+000"},
      {"%#.0e", 5, "5.e+000"},
      {"%g", 100000, "100000"},
      {"%g", 999999.5, "1e+006"},
      {"%g", 0.0001, "0.0001"},
      {"%G", 0.000015, "1.5E-005"},
      {"%g", 12.5, "12.5"},
      {"%g", 0, "0"},
      {"%.0g", 26, "3e+001"},
      {"%#g", 1.5, "1.50000"},
      {"%#g", 0, "0.000000"},
      {"%#g", 100000, "100000."},
      {"%.1f", 9.96, "10.0"},
      {"%.2f", -0.001, "-0.00"},
      {"%.0f", 2.4, "2"},
      {"%#.0f", 2.4, "2."},
      {"%08.2f", -3.14159, "-0003.14"},
      {"%+f", INFINITY, "+inf"},
  };
  for (const auto& [format, value, text] : cases) EXPECT_EQ(printed(format, value), text) << format;
  EXPECT_EQ(printed("%.999f", DBL_MAX).length(), 309 + 1 + 163);
  EXPECT_EQ(printed("%.999e", DBL_MAX).length(), 2 + 163 + 5);
}

TEST(Printf, LongDigitsSaturateAndAnOutputPastTheLargestCountFailsBeforeItIsWritten) {
  EXPECT_EQ(printed("%.4294967297s|%.99999999999d", "abc", 0), "abc|" + CString(512, '0'));
  // A width past the largest count stays past it, even where nothing comes before it.
  for (const char16_t* format :
       {u"x%2147483647d", u"x%4294967297d", u"x%99999999999c", u"x%*d", u"%4294967297d", u"%2147483648c", u"%*d"}) {
    const std::u16string_view before = std::u16string_view(format).substr(0, std::u16string_view(format).find(u'%'));
    WString units;
    EXPECT_EQ(string_printf(units, format, INT32_MIN, 5), -1);
    EXPECT_EQ(units, before);
    CString bytes;
    EXPECT_EQ(string_printf(bytes, narrow(format).c_str(), INT32_MIN, 5), -1);
    EXPECT_EQ(bytes, narrow(before));
  }
}

TEST(Printf, StoresTheCountSoFar) {
  int count = 0;
  int16_t shortCounts[] = {-1, -1};
  EXPECT_EQ(printed("abc%5n%3d%hn", &count, 1, &shortCounts[0]), "abc  1");
  EXPECT_EQ(std::tuple(count, shortCounts[0], shortCounts[1]), std::tuple(3, 6, -1));
}

TEST(Printf, AnArrayIsTerminatedOnlyIfThereIsRoom) {
  const std::tuple<const char16_t*, int, std::u16string_view> cases[] = {
      {u"%s", 2, u"ab\0..."sv}, {u"123%s", 5, u"123ab."}, {u"1234%s", -1, u"1234a."}, {u"%2000000000s", -1, u"     ."}};
  for (const auto& [format, count, content] : cases) {
    WString array = u"......";
    EXPECT_EQ(string_nprintf(array.data(), 5, format, u"ab"), count);
    EXPECT_EQ(array, content);
  }
  EXPECT_EQ(string_nprintf(nullptr, 0, ""), 0);
  EXPECT_EQ(string_nprintf(nullptr, 0, "a"), -1);

  char roomy[] = "......";
  EXPECT_EQ(string_printf(roomy, "%d", 12), 2);
  EXPECT_STREQ(roomy, "12");
}

TEST(Printf, AppendsToAStringBuffer) {
  const auto buffer = create_std_string_buffer();
  EXPECT_EQ(string_printf(buffer.get(), u"%#5x|%s", 255, u"ж"), 7);
  EXPECT_EQ(buffer->str(), u" 0xff|ж");
}

void print_twice(IWriter* out, const char16_t* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  writer_printf(out, format, arguments);
  writer_printf(out, format, arguments);
  va_end(arguments);
}

TEST(Printf, AnArgumentListIsLeftBehindWhatWasUsed) {
  test::TextSink writer;
  print_twice(&writer, u"%3d %g;", 1, 2.5, -3, 4.5);
  EXPECT_EQ(writer_printf(&writer, u"%s", u"end"), 3);
  EXPECT_EQ(writer.text, u"  1 2.5; -3 4.5;end");
  EXPECT_EQ(writer.flushes, 0);
}

}  // namespace
}  // namespace vorn
