/*
 * Checks ranges over formatted texts: their bounds, words and lines, searches, replacements,
 * attributes and copies. Offsets count units of the text, in which tags take none and a tab, a
 * picture or a break takes one. An edit goes through a range and gives back a new text, or the
 * source itself when there is nothing to change. The random search test compares with a plain
 * model, and the thread test with a result worked out before the threads start.
 */
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include <vorn/base/com/implements.h>
#include <vorn/errors/exceptions.h>
#include <vorn/formatted/fmt_string.h>

#include "support/process_test.h"

namespace vorn::test {
namespace {

WString markup_of(IFmtString& text) {
  WString out;
  text.toMarkup(out);
  return out;
}

InterfacePtr<IFmtString> parsed(const char16_t* markup) { return create_fmt_string(markup, true); }

// A missing range becomes a pair of ~0u, so a search that found nothing can be compared like the
// others.
FmtBounds bounds(const InterfacePtr<IFmtStringRange>& range) {
  return range ? range->getBounds() : FmtBounds{~0u, ~0u};
}

/// The offsets of a range within its runs, as its mark-up and its copy show them.
WString range_markup(const InterfacePtr<IFmtStringRange>& range) {
  WString out;
  range->toMarkup(out);
  return out;
}

class FmtRangeTest : public ProcessTest {};

/// A text of another implementation, which the edits must not read as one of their own.
class ForeignText final : public Implements<ForeignText, IFmtString> {
 public:
  uint64_t getLength() override { return 1; }
  uint64_t getLinkCount() override { return 0; }
  const WString* getLink(uint64_t /*index*/) override { return nullptr; }
  void toMarkup(WString& out) override { out.append(u"x"); }
  InterfacePtr<IFmtStringIterator> begin() override { return nullptr; }
  InterfacePtr<IFmtStringRange> getRange(uint64_t /*a*/, uint64_t /*b*/) override { return nullptr; }
  InterfacePtr<IFmtStringRange> getWordRange(uint64_t /*position*/, bool /*wholeLine*/) override { return nullptr; }
  InterfacePtr<IFmtStringRange> find(const WString& /*pattern*/, const FmtSearchOptions& /*options*/) override {
    return nullptr;
  }
  InterfacePtr<IFmtString> resolve(IFmtStringResolver* /*resolver*/) override { return nullptr; }
};

// Units 0 to 2 are plain, 3 and 4 bold. A range that ends at 3 stays in the plain run, and its
// mark-up carries no empty bold tag.
TEST_F(FmtRangeTest, RangesEndInTheRunBeforeABoundary) {
  const auto text = parsed(u"abc<b>de</>");
  EXPECT_EQ(bounds(text->getRange(1, 3)), (FmtBounds{1, 3}));
  EXPECT_EQ(range_markup(text->getRange(1, 3)), u"bc");
  EXPECT_EQ(range_markup(text->getRange(3, 3)), u"");
  EXPECT_EQ(bounds(text->getRange(3, 3)), (FmtBounds{3, 3}));
  // Bounds given in reverse are put in order, and bounds past the length of 5 are cut to it.
  EXPECT_EQ(bounds(text->getRange(4, 1)), (FmtBounds{1, 4}));
  EXPECT_EQ(bounds(text->getRange(2, 99)), (FmtBounds{2, 5}));
  EXPECT_EQ(bounds(text->getRange(77, 99)), (FmtBounds{5, 5}));
  EXPECT_EQ(range_markup(text->getRange(2, 4)), u"c<b>d</>");
  const auto it = text->begin();
  ASSERT_TRUE(it->next());
  EXPECT_EQ(bounds(it->getRange()), (FmtBounds{3, 5}));
  WString run;
  it->toMarkup(run);
  EXPECT_EQ(run, u"<b>de</>");
}

TEST_F(FmtRangeTest, WordAndLineRanges) {
  const auto words = parsed(u"foo, <b>bar</>");
  // Position 3 is the comma, which is taken together with the space after it, up to the next word.
  EXPECT_EQ(bounds(words->getWordRange(3, false)), (FmtBounds{3, 5}));
  EXPECT_EQ(bounds(words->getWordRange(6, false)), (FmtBounds{5, 8}));
  EXPECT_EQ(bounds(words->getWordRange(0, false)), (FmtBounds{0, 3}));
  EXPECT_EQ(bounds(words->getWordRange(8, false)), (FmtBounds{0, 0}));
  const auto split = parsed(u"ab<b>cd</> ef");
  // A tag does not end a word: ab is plain and cd bold, yet both positions give units 0 to 4.
  EXPECT_EQ(bounds(split->getWordRange(1, false)), (FmtBounds{0, 4}));
  EXPECT_EQ(bounds(split->getWordRange(3, false)), (FmtBounds{0, 4}));
  const auto inlines = parsed(u"a<tab>b<img 1/>c");
  // A tab gives an empty range at its own position, while a picture gives the one unit it takes.
  EXPECT_EQ(bounds(inlines->getWordRange(1, false)), (FmtBounds{1, 1}));
  EXPECT_EQ(bounds(inlines->getWordRange(3, false)), (FmtBounds{3, 4}));
  EXPECT_EQ(bounds(inlines->getWordRange(2, false)), (FmtBounds{2, 3}));
  const auto lines = parsed(u"a\nb\nc");
  // A line takes its closing break along, so b with its break is 2 to 4, and the last line ends
  // with the text.
  EXPECT_EQ(bounds(lines->getWordRange(2, true)), (FmtBounds{2, 4}));
  EXPECT_EQ(bounds(lines->getWordRange(0, true)), (FmtBounds{0, 2}));
  EXPECT_EQ(bounds(lines->getWordRange(4, true)), (FmtBounds{4, 5}));
  EXPECT_EQ(bounds(parsed(u"ab<lineseparator>cd")->getWordRange(3, true)), (FmtBounds{3, 5}));
}

TEST_F(FmtRangeTest, FindsAcrossAdjacentTextRuns) {
  const FmtSearchOptions fromStart;
  EXPECT_EQ(bounds(parsed(u"xa<b>by</>")->find(u"ab", fromStart)), (FmtBounds{1, 3}));
  EXPECT_EQ(bounds(parsed(u"a<b>ab</>")->find(u"ab", fromStart)), (FmtBounds{1, 3}));
  EXPECT_EQ(parsed(u"a\nb")->find(u"ab", fromStart), nullptr);
  EXPECT_EQ(parsed(u"abab")->find(u"ab", {.position = 3}), nullptr);
  EXPECT_EQ(bounds(parsed(u"abab")->find(u"ab", {.position = 1})), (FmtBounds{2, 4}));
  EXPECT_EQ(bounds(parsed(u"xAB")->find(u"ab", fromStart)), (FmtBounds{1, 3}));
  EXPECT_EQ(parsed(u"xAB")->find(u"ab", {.caseSensitive = true}), nullptr);
  // An empty pattern matches only before a text unit: from 1 it passes the tab and stops at 2, and
  // with no text after the tab it finds nothing.
  EXPECT_EQ(bounds(parsed(u"a<tab>bc")->find(u"", {.position = 1})), (FmtBounds{2, 2}));
  EXPECT_EQ(parsed(u"a<tab>")->find(u"", {.position = 1}), nullptr);
}

TEST_F(FmtRangeTest, FindAgreesWithASearchOfThePlainUnits) {
  // Pieces of a, b, A and B, some under a tag and some empty, between tabs and line breaks, each a '|' in the model.
  std::mt19937 random(9);
  const std::u16string_view letters = u"abAB";
  const auto folded = [](char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 32) : unit;
  };
  for (int round = 0; round < 200; ++round) {
    std::u16string markup;
    std::u16string units;
    // Of the five kinds, 0 and 1 add a break or a tab, 2 a bold run, 3 and 4 a plain one. A bold
    // run of no letters adds mark-up but no unit.
    for (uint32_t piece = random() % 12; piece > 0; --piece) {
      const uint32_t kind = random() % 5;
      if (kind < 2) {
        markup += kind == 0 ? u"\n" : u"<tab>";
        units += u'|';
        continue;
      }
      std::u16string run;
      for (uint32_t n = random() % 4; n > 0; --n) run += letters[random() % letters.size()];
      markup += kind == 2 ? u"<b>" + run + u"</>" : run;
      units += run;
    }
    const auto text = parsed(markup.c_str());
    for (const std::u16string_view pattern : {u"", u"a", u"ab", u"aba", u"bAb"}) {
      for (const bool caseSensitive : {true, false}) {
        const auto matches = [&](size_t at) {
          for (size_t k = 0; k < pattern.size(); ++k) {
            const char16_t unit = units[at + k];
            if (caseSensitive ? unit != pattern[k] : folded(unit) != folded(pattern[k])) return false;
          }
          // The patterns hold no bar, so a match cannot cross a break or a tab; the empty pattern
          // needs this test of its own.
          return pattern.size() > 0 || units[at] != u'|';
        };
        for (uint64_t position = 0; position <= units.size() + 1; ++position) {
          FmtBounds expected{~0u, ~0u};
          // An empty pattern still needs one unit here, which keeps units[at] within the string.
          // With the units a| and position 1 the bar is passed, and at 2 the loop stops with no
          // match.
          for (size_t at = position; at + std::max<size_t>(pattern.size(), 1) <= units.size(); ++at) {
            if (matches(at)) {
              expected = {at, at + pattern.size()};
              break;
            }
          }
          EXPECT_EQ(bounds(text->find(WString(pattern), {position, caseSensitive})), expected)
              << utf8(markup) << " '" << utf8(pattern) << "' from " << position
              << (caseSensitive ? "" : " in any case");
        }
      }
    }
  }
}

TEST_F(FmtRangeTest, ReplacingTextLeavesTheSourceAlone) {
  const auto source = parsed(u"Hello <b>big</> world");
  const auto replaced = source->getRange(6, 9)->replaceWithText(u"small");
  EXPECT_EQ(markup_of(*replaced), u"Hello <b>small</> world");
  EXPECT_EQ(markup_of(*source), u"Hello <b>big</> world");
  EXPECT_EQ(replaced->getLength(), 17u);
  // The new text takes the attributes of the first unit replaced: the range covers the plain space
  // and the bold b, so the dash is plain.
  EXPECT_EQ(markup_of(*source->getRange(5, 7)->replaceWithText(u"-")), u"Hello-<b>ig</> world");
  EXPECT_EQ(markup_of(*source->getRange(2, 12)->replaceWithText(u"")), u"Herld");
  EXPECT_EQ(source->getRange(3, 3)->replaceWithText(u"x"), source);
}

TEST_F(FmtRangeTest, ReplacingWithAnotherText) {
  const auto source = parsed(u"ab<link t>cd</>ef");
  const auto other = parsed(u"<i>X</><link u>Y</>");
  // With false the other text keeps its own tags and links; with true its units X and Y take on
  // the link of the range they replace.
  EXPECT_EQ(markup_of(*source->getRange(1, 5)->replaceWith(other.get(), false)), u"a<i>X</><link u>Y</>f");
  EXPECT_EQ(markup_of(*source->getRange(2, 4)->replaceWith(other.get(), true)), u"ab<link t>XY</>ef");
  EXPECT_EQ(markup_of(*source->getRange(1, 5)->replaceWith(parsed(u"").get(), false)), u"af");
  EXPECT_EQ(source->getRange(1, 1)->replaceWith(other.get(), false), source);
  EXPECT_THROW(source->getRange(1, 2)->replaceWith(nullptr, false), IllegalArgumentException);
  const auto foreign = make<ForeignText>();
  EXPECT_THROW(source->getRange(1, 2)->replaceWith(foreign.get(), true), IllegalArgumentException);
  // The foreign text is refused even for an empty range, so the check has to come before the
  // shortcut that returns the source.
  EXPECT_THROW(source->getRange(1, 1)->replaceWith(foreign.get(), true), IllegalArgumentException);
  EXPECT_THROW(is_equal_fmt_strings(source.get(), foreign.get()), IllegalArgumentException);
}

TEST_F(FmtRangeTest, ApplyingAttributes) {
  const auto source = parsed(u"a<link t>bcd</>e");
  // A count of 2 adds two quote levels, null leaves an attribute as it is, and the linked run is
  // split at unit 3.
  EXPECT_EQ(markup_of(*source->getRange(1, 3)->applyAttributes(nullptr, nullptr, nullptr, nullptr, 2)),
            u"a<quote><quote><link t>bc</></></><link t>d</>e");
  // An empty link takes links away, unlike null, and the entry that is no longer used leaves the
  // table.
  const WString none;
  const auto unlinked = source->getRange(0, 5)->applyAttributes(nullptr, nullptr, nullptr, &none, -1);
  EXPECT_EQ(markup_of(*unlinked), u"abcde");
  EXPECT_EQ(unlinked->getLinkCount(), 0u);
  // Red is the low byte here but the first pair of digits in mark-up, so 0x0000FF is written
  // FF0000.
  const Color red(Color::Absolute, CompositeID(0x0000FF));
  Font bold(Font::WindowsFont, 0);
  bold.logFont.lfWeight = 700;
  bold.mask = kFontWeight;
  EXPECT_EQ(markup_of(*source->getRange(0, 2)->applyAttributes(&bold, &red, nullptr, nullptr, -1)),
            u"<b><color #FF0000>a</></><link t><b><color #FF0000>b</></></><link t>cd</>e");
  EXPECT_EQ(source->getRange(0, 2)->applyAttributes(nullptr, nullptr, nullptr, nullptr, -1), source);
  EXPECT_EQ(source->getRange(2, 2)->applyAttributes(&bold, nullptr, nullptr, nullptr, -1), source);
}

TEST_F(FmtRangeTest, CopiesKeepOnlyTheLinksTheyUse) {
  const auto source = parsed(u"<link a>x</>y<link b>z</>");
  const auto copy = source->getRange(1, 3)->copy();
  EXPECT_EQ(markup_of(*copy), u"y<link b>z</>");
  ASSERT_EQ(copy->getLinkCount(), 1u);
  EXPECT_EQ(*copy->getLink(0), u"b");
  // A copy of nothing still has one text run, which is empty, so it can be walked like other
  // texts.
  const auto empty = parsed(u"a<tab>")->getRange(1, 1)->copy();
  EXPECT_EQ(empty->getLength(), 0u);
  EXPECT_EQ(empty->begin()->getType(), FmtRunType::Text);
  const auto point = parsed(u"<link a>abc</>")->getRange(1, 1)->copy();
  EXPECT_EQ(point->getLength(), 0u);
  EXPECT_EQ(point->getLinkCount(), 0u);
}

TEST_F(FmtRangeTest, ThreadsEditOneTextAtOnce) {
  const auto source = parsed(u"Hello <b><link a>big</></> <i>wide</> world");
  const WString expected = markup_of(*source->getRange(2, 12)->replaceWithText(u"x"));
  std::vector<std::thread> threads;
  std::atomic<int> mismatches = 0;
  for (int thread = 0; thread < 4; ++thread) {
    threads.emplace_back([&] {
      for (int round = 0; round < 200; ++round) {
        const auto edited = source->getRange(2, 12)->replaceWithText(u"x");
        if (markup_of(*edited) != expected) ++mismatches;
        markup_of(*source->getRange(0, 20)->copy());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace vorn::test
