// The input is an escape unit, a pattern, a line feed and a text.

#include <vorn/locale/collator.h>
#include <vorn/patterns/like.h>
#include <vorn/text/letter_case.h>

#include "fuzzer.h"

namespace vorn {
namespace {

void check(std::u16string_view text, std::u16string_view pattern, char16_t escape) {
  const Collator collator(Locale::invariant());

  // What a mask has learnt from other texts never changes its answer.
  const auto mask = create_like_mask(pattern, escape, collator);
  mask->match(pattern);
  fuzz::require(mask->match(text) == compare_like(text, pattern, escape, collator));

  const auto nocase = create_like_mask_nocase(pattern, escape, collator);
  fuzz::require(nocase->match(text) == nocase->match(to_upper(text)));

  // An escaped pattern is plain text to search for.
  std::u16string literal = u"%";
  for (const char16_t unit : pattern) literal += {u'\\', unit};
  fuzz::require(compare_like(text, literal + u'%', u'\\', collator) == (text.find(pattern) != text.npos));
}

}  // namespace
}  // namespace vorn

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::u16string input = vorn::fuzz::as_text(data, size);
  const size_t lineEnd = input.find(u'\n', 1);
  if (lineEnd != input.npos) vorn::check(input.substr(lineEnd + 1), input.substr(1, lineEnd - 1), input[0]);
  return 0;
}
