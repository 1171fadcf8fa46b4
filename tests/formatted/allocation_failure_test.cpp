/*
 * Refuses allocations one after another while a text is parsed, edited, searched and written.
 * parse_and_edit runs the whole chain and joins its output into one string. A first run without
 * refusals gives the expected string, and the sweep then repeats the same chain.
 */
#include <new>

#include <gtest/gtest.h>

#include <vorn/formatted/fmt_string.h>
#include <vorn/formatted/string_search.h>

#include "support/allocation_watch.h"
#include "support/process_test.h"

namespace vorn::test {
namespace {

class AllocationFailureTest : public ProcessTest {};

/// Parses, edits and writes a text that has every kind of run, links and nested tags.
WString parse_and_edit() {
  const auto text = create_fmt_string(
      u"Hello <b><link a>big</><i> wide</></> world<tab>x\ny<img 12 3/><lineseparator><fontsize 12>z</>"
      u"<link a>again</>",
      true);
  Font bold(Font::WindowsFont, 0);
  bold.logFont.lfWeight = 700;
  bold.mask = kFontWeight;
  const WString link = u"b";
  const auto styled = text->getRange(3, 20)->applyAttributes(&bold, nullptr, nullptr, &link, 1);
  const auto replaced = styled->getRange(2, 9)->replaceWithText(u"new");
  // Puts the original text into its own edited version, so the links of two texts meet in one
  // result.
  const auto inserted = replaced->getRange(5, 7)->replaceWith(text.get(), false);
  const auto copied = inserted->getWordRange(4, true)->copy();
  WString out;
  inserted->toMarkup(out);
  copied->toMarkup(out);
  WString highlighted;
  begin_string_search(u"wide again", kMatchAnywhere, true)->search(out, true, nullptr, &highlighted, nullptr);
  return out + highlighted;
}

TEST_F(AllocationFailureTest, FailingEachAllocationLeaksNothing) {
  const WString expected = parse_and_edit();
  sweep_allocation_failures<WString>([](WString& result) { result = parse_and_edit(); },
                                     [&](const WString& result, bool refused) {
                                       // A run with a refused allocation may not have set its
                                       // result, so only runs without one are compared.
                                       if (!refused) {
                                         EXPECT_EQ(result, expected);
                                       }
                                     });
}

}  // namespace
}  // namespace vorn::test
