#include <tuple>

#include <vorn/errors/exceptions.h>

#include "numeric_fixtures.h"
#include "support/list_storage.h"
#include "support/printers.h"

namespace vorn {
namespace {

using enum NumericRoundMode;

TEST(NumericText, ReadsAsMuchAsIsANumber) {
  const std::tuple<std::string, std::string, ptrdiff_t> cases[] = {
      {" \t\r\n-0012.50x", "-12.5", 12},
      {".5", "0.5", 2},
      {"5.", "5", 2},
      {"abc", "0", 0},
      {"  x", "0", 2},
      {"-", "0", 1},
      {"+-5", "0", 1},
      {"- 5", "0", 1},
      {"1e5", "1", 1},
      {"000", "0", 3},
      {"-0.000", "0", 6},
      {"+1.10", "1.1", 5},
      {"1.2.3", "1.2", 3},
      {".", "0", 1},
      {"", "0", 0},
  };
  for (const auto& [text, canonical, used] : cases) {
    SCOPED_TRACE(text);
    Numeric number = 7;
    const char* end = nullptr;
    EXPECT_EQ(text_of(number.fromString(text.c_str(), &end)), canonical);
    EXPECT_EQ(end - text.c_str(), used);

    const std::u16string wide(text.begin(), text.end());
    const char16_t* wideEnd = nullptr;
    EXPECT_EQ(Numeric().fromString(wide.c_str(), &wideEnd), number);
    EXPECT_EQ(wideEnd - wide.c_str(), used);
  }
}

TEST(NumericText, StopsAtOtherScriptsAndAtTheEndOfAView) {
  EXPECT_EQ(Numeric::parse(u"12\u0663"), 12);
  EXPECT_EQ(Numeric::parse(u"12\u0133"), 12);
  size_t used = 0;
  EXPECT_EQ(Numeric::parse(std::string_view("12.345", 4), &used), 12.3_n);
  EXPECT_EQ(used, 4U);
}

TEST(NumericText, WideTextIsCanonical) {
  for (const char16_t* text : {u"0", u"-0.5", u"5000000000", u"0.000000000001", u"-1000000000000000001.000000001"}) {
    EXPECT_EQ(Numeric::parse(text).toString(), text);
  }
}

TEST(NumericText, IsCutToTheBuffer) {
  for (const std::string text : {"-12.5", "-0.00000000000000000000000000000001", "1000000000000000000000000000000.5"}) {
    for (unsigned size = 1; size <= text.size() + 2; ++size) {
      std::vector<char> buffer(size, '#');
      Numeric::parse(text).digits(buffer.data(), size);
      EXPECT_EQ(buffer.data(), text.substr(0, size - 1));
    }
  }
  (1_n).digits(nullptr, 0);
}

TEST(NumericText, FixedWidthPadsRoundsAndSaturates) {
  const std::tuple<Numeric, unsigned, unsigned, NumericRoundMode, std::string, bool> cases[] = {
      {1.5_n, 5, 2, Round15as10, "+001.50", true},
      {-2, 5, 2, Round15as10, "-002.00", true},
      {2.345_n, 5, 2, Round15as10, "+002.34", true},
      {2.345_n, 5, 2, Round15as20, "+002.35", true},
      {-0.001_n, 5, 2, Round15as10, "-000.00", true},
      {1234, 5, 2, Round15as10, "+999.99", false},
      {999.996_n, 5, 2, Round15as10, "+999.99", false},
      {0.5_n, 2, 2, Round15as10, "+.50", true},
      {0, 2, 2, Round15as10, "+.00", true},
      {-1, 2, 2, Round15as10, "-.99", false},
      {12.6_n, 3, 0, Round15as10, "+013", true},
      {0, 0, 0, Round15as10, "+", true},
  };
  for (const auto& [number, length, precision, mode, text, fits] : cases) {
    std::vector<char> buffer(length + 3, '#');
    EXPECT_EQ(number.digits(buffer.data(), length, precision, mode), fits) << text;
    EXPECT_EQ(buffer.data(), text);
  }
}

TEST(NumericText, LiteralsHaveAnyLength) {
  EXPECT_EQ(create_numeric_from_hex_literal_string(u"0xfF"), 255);
  EXPECT_EQ(create_numeric_from_hex_literal_string(u"0x0123456789abcdef0123456789ABCDEF"),
            1512366075204170929049582354406559215_n);
  EXPECT_EQ(create_numeric_from_binary_literal_string(u"0b101"), 5);
  EXPECT_EQ(create_numeric_from_binary_literal_string(u"0b1" + std::u16string(100, u'0')),
            1267650600228229401496703205376_n);
}

TEST(NumericText, MalformedLiteralsAreRefused) {
  for (const char16_t* text : {u"", u"0x", u"0XFF", u"0x1G", u"0x\uFF21", u"0x 1", u"0b1"}) {
    EXPECT_THROW(create_numeric_from_hex_literal_string(text), IllegalArgumentException);
  }
  for (const char16_t* text : {u"0b", u"0B1", u"0b102", u"0x1"}) {
    EXPECT_THROW(create_numeric_from_binary_literal_string(text), IllegalArgumentException);
  }
}

TEST(NumericText, AReaderKeepsWhatEndsTheNumber) {
  const std::u16string longNumber = u"-" + std::u16string(700, u'7') + u"." + std::u16string(700, u'3');
  const std::tuple<std::u16string, bool, std::u16string, std::u16string> cases[] = {
      {u"12;", true, u"12", u";"},
      {u" x", true, u"0", u"x"},
      {u"x", false, u"0", u"x"},
      {u"", false, u"0", u""},
      {longNumber + u".5", true, longNumber, u".5"},
  };
  for (const auto& [text, consumed, canonical, rest] : cases) {
    test::TextSource source(text);
    Numeric number = 7;
    EXPECT_EQ(number.fromStream(&source), consumed);
    EXPECT_EQ(source.rest(), WString(rest));
    test::TextSink sink;
    number.toStream(&sink);
    EXPECT_EQ(sink.text, WString(canonical));
  }
}

TEST(NumericText, TheListFormIsOneByteString) {
  const WString text = test::write_text([](ListOutStream& out) { (-12.5_n).toBinary(out); });
  EXPECT_EQ(text, u"LTEyLjU=");
  Numeric number;
  test::read_text(text, [&](ListInStream& in) { number.fromBinary(in); });
  EXPECT_EQ(number, -12.5_n);
}

}  // namespace
}  // namespace vorn
