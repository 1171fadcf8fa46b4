#include <vorn/errors/exceptions.h>
#include <vorn/presentation/shortcut.h>

#include "fuzzer.h"

// A text that parses presents as one that gives the same shortcut.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  ShortCut shortcut;
  try {
    shortcut = short_cut_from_presentation(WString(fuzz::as_text(data, size)));
  } catch (const IllegalArgumentException&) {
    return 0;
  }
  fuzz::require(ShortCut::isVirtualKeyValid(shortcut.vkey()));
  fuzz::require(short_cut_from_presentation(shortcut.getPresentation()) == shortcut);
  return 0;
}
