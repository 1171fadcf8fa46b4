/*
 * Checks how mark-up is read into runs, compared, resolved and written back. Parsing gives a text
 * of runs, each with a type, its units and a record of attributes; the helpers walk those runs
 * with an iterator into plain lists that the tests compare. Written mark-up is compared as well,
 * since it shows which tags the parser kept. Other tests cover the table of links, pictures and
 * equality.
 */
#include <vector>

#include <gmock/gmock.h>

#include <vorn/errors/exceptions.h>
#include <vorn/formatted/fmt_string.h>

#include "support/process_test.h"

namespace vorn::test {
namespace {

struct RunView {
  FmtRunType type;
  WString text;
  uint64_t start;

  friend bool operator==(const RunView&, const RunView&) = default;
  // GoogleTest finds this by its name and prints a run readably when a comparison fails.
  friend void PrintTo(const RunView& run, std::ostream* out) {
    *out << static_cast<int>(run.type) << ":" << testing::PrintToString(run.text) << "@" << run.start;
  }
};

std::vector<RunView> runs_of(IFmtString& text) {
  std::vector<RunView> runs;
  uint64_t start = 0;
  const auto at = text.begin();
  // The body runs before the first next because the iterator already stands on a run, even in an
  // empty text.
  do {
    runs.push_back({at->getType(), *at->getText(), start});
    // The next run starts where this one ends, so the end has to be read before the iterator moves
    // on.
    start = at->getRange()->getBounds().end;
  } while (at->next());
  return runs;
}

// Gives the records themselves and no copies, so tests can see whether two runs share one. The
// pointers own nothing, and the tests keep the text alive while they use them.
std::vector<const FmtAttributes*> records_of(IFmtString& text) {
  std::vector<const FmtAttributes*> records;
  const auto at = text.begin();
  do records.push_back(at->getAttributes());
  while (at->next());
  return records;
}

WString markup_of(IFmtString& text) {
  WString out;
  text.toMarkup(out);
  return out;
}

WString rewritten(const WString& markup) { return markup_of(*create_fmt_string(markup, true)); }

constexpr FmtRunType kText = FmtRunType::Text;
constexpr FmtRunType kBreak = FmtRunType::LineBreak;

class FmtStringTest : public ProcessTest {};

TEST_F(FmtStringTest, ParsesRunsThatShareTheirRecords) {
  const auto text = create_fmt_string(u"Hello <b>big</> world", true);
  EXPECT_EQ(text->getLength(), 15u);
  EXPECT_THAT(runs_of(*text), testing::ElementsAre(RunView{kText, u"Hello ", 0}, RunView{kText, u"big", 6},
                                                   RunView{kText, u" world", 9}));
  const auto records = records_of(*text);
  EXPECT_EQ(records[0], records[2]);
  EXPECT_EQ(records[1]->font.logFont.lfWeight, 700);
  EXPECT_EQ(records[1]->font.mask, uint32_t{kFontWeight});
  EXPECT_EQ(records[1]->parent, nullptr);
  EXPECT_EQ(markup_of(*text), u"Hello <b>big</> world");
}

TEST_F(FmtStringTest, PlainTextBreaksLinesAndKeepsBrackets) {
  EXPECT_THAT(runs_of(*create_simple_fmt_string(u"a\nb", true)),
              testing::ElementsAre(RunView{kText, u"a", 0}, RunView{kBreak, u"", 1}, RunView{kText, u"b", 2}));
  EXPECT_THAT(runs_of(*create_fmt_string(u"a\nb", true)),
              testing::ElementsAre(RunView{kText, u"a", 0}, RunView{kBreak, u"", 1}, RunView{kText, u"b", 2}));
  // A break at the end opens no empty run after it, while a wholly empty text still has one run.
  EXPECT_THAT(runs_of(*create_simple_fmt_string(u"a\n", true)),
              testing::ElementsAre(RunView{kText, u"a", 0}, RunView{kBreak, u"", 1}));
  EXPECT_THAT(runs_of(*create_simple_fmt_string(u"<b>", true)), testing::ElementsAre(RunView{kText, u"<b>", 0}));
  const auto empty = create_fmt_string(u"", true);
  EXPECT_EQ(empty->getLength(), 0u);
  EXPECT_THAT(runs_of(*empty), testing::ElementsAre(RunView{kText, u"", 0}));
}

TEST_F(FmtStringTest, AmpersandsUnderlineTheNextCharacterUnlessLiteral) {
  const auto underlined = create_simple_fmt_string(u"&File x&&y end&", false);
  // A single ampersand is dropped and underlines the F, a doubled one becomes one, and the last,
  // with nothing after it, stays. Passing false is what turns this on.
  EXPECT_THAT(runs_of(*underlined), testing::ElementsAre(RunView{kText, u"F", 0}, RunView{kText, u"ile x&y end&", 1}));
  const auto records = records_of(*underlined);
  EXPECT_TRUE(records[0]->font.logFont.lfUnderline);
  EXPECT_EQ(records[0]->font.mask, uint32_t{kFontUnderline});
  EXPECT_FALSE(records[1]->font.logFont.lfUnderline);
  EXPECT_THAT(runs_of(*create_fmt_string(u"<b>&a</>", true)), testing::ElementsAre(RunView{kText, u"&a", 0}));
}

TEST_F(FmtStringTest, ReadsTagsAndBrackets) {
  // Each case gives mark-up, its text without tags and the form written back. A doubled bracket
  // stands for one, and a single closing bracket outside a tag is written doubled. The unnamed
  // closing tag ends a level; after a closing b the y is still bold. A zero font size, a line
  // height without percent and two decoration words in one tag are dropped. An unfinished picture
  // tag still gives a picture, an unfinished bold tag leaves nothing.
  const struct {
    const char16_t* markup;
    const char16_t* plain;
    const char16_t* written;
  } cases[] = {
      {u"a<<b>>c>d", u"a<b>c>d", u"a<<b>>c>>d"},
      {u"<b>x</>y", u"xy", u"<b>x</>y"},
      {u"<b>x</b>y", u"xy", u"<b>x</><b>y</>"},
      {u"<b/>x", u"x", u"x"},
      {u"<b>a<tab/>b", u"ab", u"<b>a<tab></>b"},
      {u"<lineseparator/>x", u"x", u"<lineseparator>x"},
      {u"<img 12/>x", u"x", u"<img 12/>x"},
      {u"<img 12 3>x", u"x", u"<img 12 3/>x"},
      {u"<img>x", u"x", u"<img />x"},
      {u"<img", u"", u"<img />"},
      {u"<font Times New Roman>x", u"x", u"<font Times New Roman>x</>"},
      {u"<fontsize 12>x", u"x", u"<fontsize 12>x</>"},
      {u"<fontsize -16>x", u"x", u"<fontsize -16>x</>"},
      {u"<fontsize 150%>x", u"x", u"<fontsize 150%>x</>"},
      {u"<fontsize 0>x", u"x", u"x"},
      {u"<color #ff8000>x", u"x", u"<color #FF8000>x</>"},
      {u"<color FF8000xyz>x", u"x", u"<color #FF8000>x</>"},
      {u"<bgcolor 102030>x", u"x", u"<bgcolor #102030>x</>"},
      {u"<colorstyle -46>x", u"x", u"<colorstyle -46>x</>"},
      {u"<fontstyle 5>x", u"x", u"<fontstyle 5>x</>"},
      {u"<lineheight 120>x", u"x", u"x"},
      {u"<lineheight 120%>x", u"x", u"<lineheight 120%>x</>"},
      {u"<decorstyle textellipsis>x", u"x", u"<decorstyle textellipsis>x</>"},
      {u"<decorstyle textellipsis hyperlinkdotted>x", u"x", u"x"},
      {u"<wrap letter><wrap word>x", u"x", u"<wrap word>x</>"},
      {u"<imgvalign centerh>x", u"x", u"<imgvalign centerh>x</>"},
      {u"<quote><quote>x", u"x", u"<quote><quote>x</></>"},
      {u"<link a/b/>x</>y", u"xy", u"<link a/b/>x</>y"},
      {u"<link a>x</><link a>y</>", u"xy", u"<link a>x</><link a>y</>"},
      {u"</></>x", u"x", u"x"},
      {u"<>x", u"x", u"x"},
      {u"<b", u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(WString(c.markup)));
    const auto text = create_fmt_string(c.markup, true);
    WString plain;
    for (const RunView& run : runs_of(*text)) plain.append(run.text);
    EXPECT_EQ(plain, c.plain);
    EXPECT_EQ(markup_of(*text), c.written);
    // What was written has to parse and write to the same mark-up again, so the written form is
    // stable.
    EXPECT_EQ(rewritten(markup_of(*text)), c.written);
  }
}

TEST_F(FmtStringTest, TagArgumentsSetTheirFields) {
  const auto record = [](const char16_t* markup) {
    const auto text = create_fmt_string(markup, true);
    const auto at = text->begin();
    // Copied because the text is local to the lambda and is released when it returns.
    const FmtAttributes attributes(*at->getAttributes());
    return attributes;
  };
  EXPECT_EQ(record(u"<font Times New Roman>x").font.logFont.faceName(), u"Times New Roman");
  // The name has 34 digits and is cut to 31, which with a closing zero fill the 32 units of a
  // Windows LOGFONT face name.
  EXPECT_EQ(record(u"<font 0123456789012345678901234567890123>x").font.logFont.faceName().size(), 31u);
  // A plain size is stored times ten, a percentage goes to the scale as it is, and numbers too
  // large are held at the limits of int32.
  EXPECT_EQ(record(u"<fontsize 12>x").font.logFont.lfHeight, 120);
  EXPECT_EQ(record(u"<fontsize 150%>x").font.scale, 150);
  EXPECT_EQ(record(u"<fontsize 99999999999999>x").font.logFont.lfHeight, INT32_MAX);
  EXPECT_EQ(record(u"<fontsize -99999999999999>x").font.logFont.lfHeight, INT32_MIN);
  EXPECT_EQ(record(u"<fontsize 99999999999%>x").font.scale, INT32_MAX);
  EXPECT_EQ(record(u"<fontsize \u0661\u0662>x").font.logFont.lfHeight, 120);
  EXPECT_EQ(record(u"<color #ff8000>x").textColor, record(u"<color FF8000>x").textColor);
  // Mark-up gives red first, while the stored value has red in its low byte: FF8000 becomes
  // 0x0080FF.
  EXPECT_EQ(record(u"<color #ff8000>x").textColor, Color(Color::Absolute, CompositeID(0x0080FF)));
  EXPECT_EQ(record(u"<color Red>x").textColor.kind, Color::WebColor);
  EXPECT_EQ(record(u"<color nosuchcolour>x").textColor.kind, Color::AutoColor);
  EXPECT_EQ(record(u"<lineheight 120%>x").lineHeight, 120u);
  EXPECT_EQ(record(u"<decorstyle hyperlinkdotted>x").flags, uint32_t{kFmtHyperlinkDotted});
  // The later wrap replaces the flag of the earlier one and is not added to it.
  EXPECT_EQ(record(u"<wrap word><wrap letter>x").flags, uint32_t{kFmtWrapByLetter});
}

TEST_F(FmtStringTest, LinksWrittenTwiceShareAnEntry) {
  const auto adjacent = create_fmt_string(u"<link a>x</><link a>y</><link b>z</>", true);
  ASSERT_EQ(adjacent->getLinkCount(), 2u);
  EXPECT_EQ(*adjacent->getLink(0), u"a");
  EXPECT_EQ(*adjacent->getLink(1), u"b");
  EXPECT_THROW(adjacent->getLink(2), std::out_of_range);
  EXPECT_EQ(create_fmt_string(u"<link a><link a>x", true)->getLinkCount(), 1u);
  // The unlinked y parts the two, so the same target gets a second entry.
  EXPECT_EQ(create_fmt_string(u"<link a>x</>y<link a>z", true)->getLinkCount(), 2u);
}

TEST_F(FmtStringTest, InlineObjectsAndPictures) {
  const auto text = create_fmt_string(u"<img 12 3/><img http://x/p.png><tab><lineseparator>", true);
  EXPECT_EQ(text->getLength(), 4u);
  const auto at = text->begin();
  EXPECT_EQ(at->getType(), FmtRunType::Picture);
  EXPECT_EQ(at->getPicture().kind, OxPicture::Library);
  EXPECT_EQ(at->getPicture().id, CompositeID(12));
  EXPECT_TRUE(at->getPicture().hasCell);
  EXPECT_EQ(at->getPicture().cell.x, 3);
  ASSERT_TRUE(at->next());
  EXPECT_EQ(at->getPicture().kind, OxPicture::AtUrl);
  EXPECT_FALSE(at->getPicture().hasCell);
  ASSERT_TRUE(at->next());
  EXPECT_EQ(at->getType(), FmtRunType::Tab);
  EXPECT_THROW(at->getPicture(), IllegalStateException);
  ASSERT_TRUE(at->next());
  EXPECT_EQ(at->getType(), FmtRunType::LineSeparator);
  EXPECT_TRUE(at->isLast());
  // At the last run next returns false and leaves the iterator there, so isLast still holds.
  EXPECT_FALSE(at->next());
  EXPECT_TRUE(at->isLast());
}

TEST_F(FmtStringTest, WriterKeepsLinksAndFacesInsideTheirTags) {
  const auto text = create_fmt_string(u"abc", true);
  const WString target = u"a>b";
  Font face(Font::AutoFont, 0);
  face.logFont.setFaceName(u"x>y");
  face.mask = kFontFaceName;
  const auto changed = text->getRange(0, 3)->applyAttributes(&face, nullptr, nullptr, &target, -1);
  // A closing bracket inside an argument would end the tag early, so the link has it
  // percent-encoded and the font name loses it.
  EXPECT_EQ(markup_of(*changed), u"<link a%3Eb><font xy>abc</></>");
}

TEST_F(FmtStringTest, EqualityIgnoresHowTextIsSplit) {
  const auto equal = [](const char16_t* a, const char16_t* b) {
    return is_equal_fmt_strings(create_fmt_string(a, true).get(), create_fmt_string(b, true).get());
  };
  EXPECT_TRUE(equal(u"<b>ab</>", u"<b>a</><b>b</>"));
  EXPECT_TRUE(equal(u"<imgvalign top>a", u"a"));
  EXPECT_TRUE(equal(u"<link x>a</>", u"<link x>a"));
  EXPECT_TRUE(equal(u"<img 1/>", u"<img 1/>"));
  EXPECT_FALSE(equal(u"<img 1/>", u"<img 2/>"));
  EXPECT_FALSE(equal(u"<link x>a", u"<link y>a"));
  EXPECT_FALSE(equal(u"<b>a</>b", u"ab"));
  EXPECT_FALSE(equal(u"ab", u"abc"));
  EXPECT_FALSE(equal(u"a<tab>", u"a"));
  EXPECT_TRUE(equal(u"", u""));
  EXPECT_TRUE(equal(u"", u"<b></>"));
  // Both texts are one empty run, but here the open bold tag still covers it. After an x, the same
  // open tag covers no run and changes nothing.
  EXPECT_FALSE(equal(u"", u"<b>"));
  EXPECT_TRUE(equal(u"a<x>b</>c", u"abc"));
  EXPECT_TRUE(equal(u"x<b>", u"x"));
  const auto text = create_fmt_string(u"x", true);
  EXPECT_THROW(is_equal_fmt_strings(text.get(), nullptr), IllegalArgumentException);
}

// Gives each picture it is asked about the id 99 and turns automatic colours into absolute black,
// leaving other colours and fonts alone.
class Darkening final : public IFmtStringResolver {
 public:
  void resolvePicture(OxPicture& picture) override { picture.id = CompositeID(99); }
  void resolveColor(Color& color) override {
    if (color.kind == Color::AutoColor) color = Color(Color::Absolute, CompositeID(0));
  }
  void resolveFont(Font& /*font*/) override {}
};

TEST_F(FmtStringTest, ResolvingCopiesWhatItChanges) {
  const auto source = create_fmt_string(u"a<img 1/>", true);
  EXPECT_EQ(source->resolve(nullptr), source);
  Darkening resolver;
  const auto resolved = source->resolve(&resolver);
  // Each changed run has a record of its own.
  EXPECT_EQ(markup_of(*resolved),
            u"<color #000000><bgcolor #000000>a</></><color #000000><bgcolor #000000><img 99/></></>");
  EXPECT_EQ(markup_of(*source), u"a<img 1/>");
}

TEST_F(FmtStringTest, ReleasesLongChainsOfOpenTags) {
  WString markup;
  // No tag is closed, so the levels nest 200,000 deep. A release that called itself once per level
  // could use up the stack; it happens at the end of the statement that checks the length, when
  // the temporary text goes.
  for (int level = 0; level < 200000; ++level) markup.append(u"<b>");
  markup.append(u"x");
  EXPECT_EQ(create_fmt_string(markup, true)->getLength(), 1u);
}

}  // namespace
}  // namespace vorn::test
