#include <limits>
#include <stdexcept>
#include <string_view>

#include <gtest/gtest.h>

#include <vorn/editor/label_data.h>
#include <vorn/editor/text_position.h>

namespace vorn::test {
namespace {

using Strings = std::vector<std::u16string_view>;

Strings views(const halvo::Vector<WString>& strings) {
  Strings result;
  for (const WString& s : strings) result.push_back(s.view());
  return result;
}

TEST(TextPosition, OrdersByLineThenColumnAndMeasuresExtents) {
  EXPECT_LT(TextPosition(1, 9), TextPosition(2, 1));
  EXPECT_LT(TextPosition(2, 1), TextPosition(2, 2));
  EXPECT_LE(TextPosition(2, 2), TextPosition(2, 2));
  EXPECT_EQ(TextPosition(3, 7) - TextPosition(3, 2), TextPosition(1, 6));
  EXPECT_EQ(TextPosition(5, 4) - TextPosition(3, 9), TextPosition(3, 4));
  EXPECT_EQ(TextPosition(2, 4) - TextPosition(5, 1), TextPosition(-2, 4));
  // Places too far apart for 32 bits wrap.
  constexpr int32_t kLeast = std::numeric_limits<int32_t>::min(), kMost = std::numeric_limits<int32_t>::max();
  EXPECT_EQ(TextPosition(kMost, 3) - TextPosition(kLeast, 5), TextPosition(0, -1));
  EXPECT_EQ(TextPosition(5, kLeast) - TextPosition(5, kMost), TextPosition(1, 2));
  EXPECT_EQ(TextPosition(kLeast, 7) - TextPosition(kMost, 1), TextPosition(2, 7));
  EXPECT_FALSE(TextPosition(0, 5).isValid());
  EXPECT_FALSE(TextPosition(5, 0).isValid());
  EXPECT_FALSE(TextPosition().isValid());
  EXPECT_TRUE(TextPosition(1, 1).isValid());
}

TEST(TextPosition, TakesTheCurrentPlaceOfALabel) {
  const LabelData label(MarkType{20}, "x", 4, 5, 3, 2);
  const TextPosition place = label;
  EXPECT_EQ(place, TextPosition(6, 8));
  TextPosition assigned;
  assigned = label;
  EXPECT_EQ(assigned, TextPosition(6, 8));
  const int line = label;  // a label stands for its current line
  EXPECT_EQ(line, 6);
}

TEST(LineEnds, AreRecognisedAtTheEnd) {
  const struct {
    std::u16string_view text;
    LineSeparator separator;
  } cases[] = {{u"ab\r", LineSeparator::CR}, {u"ab\n", LineSeparator::LF}, {u"ab\r\n", LineSeparator::CRLF},
               {u"\n\r", LineSeparator::CR}, {u"", LineSeparator::None},   {u"ab", LineSeparator::None}};
  for (const auto& c : cases) EXPECT_EQ(TextLineDelimiter::getEOLSeparator(WString(c.text)), c.separator);

  EXPECT_EQ(TextLineDelimiter::testLineSeparator(u'\n'), LineSeparator::LF);
  EXPECT_EQ(TextLineDelimiter::testLineSeparator(u'\r', u'\n'), LineSeparator::CRLF);
  EXPECT_EQ(TextLineDelimiter::testLineSeparator(u'\n', u'\n'), LineSeparator::None);
  EXPECT_EQ(TextLineDelimiter::getDefaultSeparator(), LineSeparator::CR);
  EXPECT_EQ(TextLineDelimiter::getLength(LineSeparator::CRLF), 2U);
  EXPECT_EQ(TextLineDelimiter::getLength(static_cast<LineSeparator>(7)), 0U);
  EXPECT_EQ(std::u16string_view(get_EOL_style(LineSeparator::CRLF)), u"\r\n");
  EXPECT_EQ(get_EOL_style(LineSeparator::None), nullptr);
}

TEST(LineEnds, AreRemovedReplacedAndAppended) {
  WString text(u"x\r\n");
  EXPECT_TRUE(TextLineDelimiter::removeEOLSeparator(text));
  EXPECT_EQ(text.view(), u"x");
  EXPECT_FALSE(TextLineDelimiter::removeEOLSeparator(text));
  EXPECT_EQ(text.view(), u"x");

  text = u"ab\r\n";
  TextLineDelimiter::replaceEOL(text, u'#');
  EXPECT_EQ(text.view(), u"ab##");

  text = u"a\r\nb\rc\n";
  TextLineDelimiter::replaceEachEOL(text, u'#');
  EXPECT_EQ(text.view(), u"a#b#c#");

  text = u"a\r\nb";
  TextLineDelimiter::replaceEachEOL(text, WString(u"<p>"));
  EXPECT_EQ(text.view(), u"a<p>b");
  TextLineDelimiter::replaceEachEOL(text, WString());
  EXPECT_EQ(text.view(), u"a<p>b");

  text = u"a\r\n\nb";
  TextLineDelimiter::replaceEachEOL(text, WString());
  EXPECT_EQ(text.view(), u"ab");

  text = u"a";
  TextLineDelimiter::appendEOLSeparator(text, 2, LineSeparator::CRLF);
  TextLineDelimiter::appendEOLSeparator(text, 3, LineSeparator::None);
  EXPECT_EQ(text.view(), u"a\r\n\r\n");
}

TEST(LineEnds, SplitAndCountLines) {
  EXPECT_EQ(views(TextLineDelimiter::getStrings(WString(u"a\r\nb"), false, true)), (Strings{u"a\r\n", u"b"}));
  EXPECT_EQ(views(TextLineDelimiter::getStrings(WString(u"a\n"), false, true)), (Strings{u"a\n", u"\n"}));
  EXPECT_EQ(views(TextLineDelimiter::getStrings(WString(u"a\n"), true, false)), (Strings{u"a\n"}));
  EXPECT_EQ(views(TextLineDelimiter::getStrings(WString(u"\r\r\n"), false, false)), (Strings{u"\r", u"\r\n"}));
  EXPECT_TRUE(TextLineDelimiter::getStrings(WString(), false, true).empty());
  EXPECT_EQ(TextLineDelimiter::getEOLCount(WString(u"a\r\n\r\nb\n\r")), 4U);
  EXPECT_EQ(TextLineDelimiter::getEOLCount(WString(u"ab")), 0U);
}

TEST(CoordsOffsetCorrector, CountsCRLFAsOneLineEndOnlyInARange) {
  CoordsOffsetCorrector range(TextPosition(1, 1));
  range.process(u"ab\r\n");
  EXPECT_EQ(range.getTextPosition(), TextPosition(2, 1));
  EXPECT_EQ(range.getLineCounter(), 1U);

  CoordsOffsetCorrector units(TextPosition(1, 1));
  units.process(u'\r');
  units.process(u'\n');
  EXPECT_EQ(units.getTextPosition(), TextPosition(3, 1));
  EXPECT_EQ(units.getLineCounter(), 2U);
  units.clearLineCounter();
  EXPECT_EQ(units.getLineCounter(), 0U);
  EXPECT_EQ(units.getTextPosition(), TextPosition(3, 1));
}

TEST(CoordsOffsetCorrector, StopsAtTheTarget) {
  const std::u16string_view text = u"ab\ncd";
  const char16_t* const last = text.data() + text.size() - 1;
  const char16_t* stop = nullptr;

  CoordsOffsetCorrector corrector(TextPosition(1, 1));
  corrector.processTillPos(text.data(), last, TextPosition(2, 2), &stop);
  EXPECT_EQ(corrector.getTextPosition(), TextPosition(2, 2));
  EXPECT_EQ(stop, text.data() + 3);

  CoordsOffsetCorrector there(TextPosition(2, 2));
  there.processTillPos(text.data(), last, TextPosition(2, 2), &stop);
  EXPECT_EQ(there.getTextPosition(), TextPosition(2, 2));
  EXPECT_EQ(stop, last);

  CoordsOffsetCorrector short_text(TextPosition(1, 1));
  short_text.processTillPos(text.data(), last, TextPosition(9, 1), &stop);
  EXPECT_EQ(stop, last);
  EXPECT_EQ(short_text.getTextPosition(), TextPosition(2, 3));

  const std::u16string_view pair = u"a\r\nb";
  CoordsOffsetCorrector across(TextPosition(1, 1));
  across.processTillPos(pair.data(), pair.data() + 3, TextPosition(2, 1), &stop);
  EXPECT_EQ(across.getTextPosition(), TextPosition(2, 1));
  EXPECT_EQ(stop, pair.data() + 1);
}

TEST(CoordsOffsetCorrector, RestoresTheLastSavedStateAsOftenAsAsked) {
  CoordsOffsetCorrector corrector(TextPosition(1, 1));
  corrector.process(u"a\n");
  corrector.saveState();
  corrector.process(u"bc\nd");
  corrector.restoreState();
  corrector.process(u"x");
  corrector.restoreState();
  EXPECT_EQ(corrector.getTextPosition(), TextPosition(2, 1));
  EXPECT_EQ(corrector.getLineCounter(), 1U);

  const CoordsOffsetCorrector copy = corrector;
  corrector.clearState();
  EXPECT_THROW(corrector.restoreState(), std::out_of_range);
  CoordsOffsetCorrector restored = copy;
  EXPECT_NO_THROW(restored.restoreState());
}

}  // namespace
}  // namespace vorn::test
