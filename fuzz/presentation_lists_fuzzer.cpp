#include <vorn/base/io/failures.h>
#include <vorn/errors/exceptions.h>
#include <vorn/presentation/border.h>
#include <vorn/presentation/color.h>
#include <vorn/presentation/font.h>
#include <vorn/presentation/geometry.h>
#include <vorn/presentation/shortcut.h>

#include "fuzzer.h"
#include "support/list_storage.h"

namespace {

using namespace vorn;

/// Reads the text as a `Value`; what was read must write a list that reads back equal.
template <class Value>
void exercise(std::u16string_view text) {
  Value value{};
  try {
    test::read_text(text, [&](ListInStream& in) { from_stream(in, value); });
  } catch (const ListStreamException&) {
    return;
  }
  const WString written = test::write_text([&](ListOutStream& out) { to_stream(out, value); });
  Value back{};
  test::read_text(written, [&](ListInStream& in) { from_stream(in, back); });
  fuzz::require(back == value);
}

}  // namespace

// The first byte chooses the value: colour, font, border, line, rectangle or shortcut; a list in the text encoding
// follows.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::u16string text = fuzz::as_text(data + 1, size - 1);
  switch (data[0] % 6) {
    case 0:
      exercise<Color>(text);
      break;
    case 1:
      exercise<Font>(text);
      break;
    case 2:
      exercise<OxBorder>(text);
      break;
    case 3:
      exercise<OxLine>(text);
      break;
    case 4:
      exercise<Rect>(text);
      break;
    default:
      exercise<ShortCut>(text);
      break;
  }
  return 0;
}
