// The input is mark-up. It is parsed, written and parsed again, and then edited through ranges that the input's
// own units choose.

#include <algorithm>

#include <vorn/formatted/fmt_string.h>
#include <vorn/formatted/formatted_string.h>
#include <vorn/formatted/string_search.h>

#include "fuzzer.h"

namespace vorn {
namespace {

WString markup_of(IFmtString& text) {
  WString out;
  text.toMarkup(out);
  return out;
}

/// Positions taken from the units of the input, up to one past the end.
class Positions {
 public:
  // The view is not copied, so the units it covers must outlive this object; the markup passed to
  // `check` does.
  Positions(std::u16string_view input, uint64_t length) : input_(input), length_(length) {}

  // Cycles through the units and reduces each to 0..length + 1, so one value lies beyond the end.
  // With length 5, the unit 'a' (97) gives 97 % 7 = 6.
  uint64_t next() { return input_.empty() ? 0 : input_[at_++ % input_.size()] % (length_ + 2); }

 private:
  std::u16string_view input_;
  uint64_t length_;
  size_t at_ = 0;
};

// Each round picks one range and compares every edit of it with a length worked out here. The
// edits must return new strings, since later rounds and the last line rely on `text` being
// unchanged.
void check_edits(const InterfacePtr<IFmtString>& text, std::u16string_view input) {
  const WString before = markup_of(*text);
  const uint64_t length = text->getLength();
  Positions positions(input, length);
  for (int round = 0; round < 4; ++round) {
    const uint64_t a = positions.next();
    const uint64_t b = positions.next();
    // The two positions may come in either order or past the end, and the range must sort and
    // clamp them. With length 5, positions 6 and 2 must give the bounds 2 and 5.
    const uint64_t lower = std::min({a, b, length});
    const uint64_t higher = std::min(std::max(a, b), length);
    const auto range = text->getRange(a, b);
    fuzz::require(range->getBounds() == (FmtBounds{lower, higher}));
    fuzz::require(range->copy()->getLength() == higher - lower);

    const auto replaced = range->replaceWithText(u"xy");
    // Replacing an empty range must insert nothing, so the length stays. Otherwise the range's
    // units go and two arrive: length 10 with range 2 to 5 gives 10 - 3 + 2 = 9.
    fuzz::require(replaced->getLength() == (lower == higher ? length : length - (higher - lower) + 2));
    const auto removed = range->replaceWithText(u"");
    fuzz::require(removed->getLength() == (lower == higher ? length : length - (higher - lower)));
    // The text is inserted into itself, so source and target are the same object. The flag is true
    // in even rounds.
    const auto inserted = range->replaceWith(text.get(), round % 2 == 0);
    fuzz::require(inserted->getLength() == (lower == higher ? length : length - (higher - lower) + length));

    Font bold(Font::WindowsFont, 0);
    bold.logFont.lfWeight = 700;
    bold.mask = kFontWeight;
    const WString link = round % 2 ? WString(u"t>") : WString();
    const auto styled = range->applyAttributes(&bold, nullptr, nullptr, &link, round - 1);
    fuzz::require(styled->getLength() == length);
    // Styling may change the markup, but neither the length nor the pure text.
    fuzz::require(get_pure_string(markup_of(*styled)) == get_pure_string(before));

    for (const auto& edited : {replaced, removed, inserted, styled}) {
      const auto reread = create_fmt_string(markup_of(*edited), true);
      fuzz::require(get_pure_string(markup_of(*reread)) == get_pure_string(markup_of(*edited)));
    }
    const auto word = text->getWordRange(a, round % 2 == 1)->getBounds();
    fuzz::require(word.start <= word.end && word.end <= length);
    if (const auto found = text->find(u"a", {.position = a})) fuzz::require(found->getBounds().end <= length);
  }
  fuzz::require(markup_of(*text) == before);
}

// Round trips are compared by length and pure text, not by markup, so writing may spell the same
// content differently from the input.
void check(const WString& markup) {
  const auto text = create_fmt_string(markup, true);
  const WString written = markup_of(*text);
  const auto reread = create_fmt_string(written, true);
  fuzz::require(reread->getLength() == text->getLength());
  fuzz::require(get_pure_string(markup_of(*reread)) == get_pure_string(written));
  fuzz::require(is_equal_fmt_strings(text.get(), text.get()));
  // The result is dropped; this call only has to get through any input with the flag off.
  create_fmt_string(markup, false);
  check_edits(text, markup.view());

  WString highlighted;
  // Highlighting may add markup around the matches, but the pure text must survive.
  highlight_formatted_string(written, {u"a", u"b c"}, highlighted, false, true);
  fuzz::require(get_pure_string(highlighted) == get_pure_string(written));
}

}  // namespace
}  // namespace vorn

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string input = vorn::fuzz::as_text(data, size);
  vorn::check(vorn::WString(input.data(), input.size()));
  return 0;
}
