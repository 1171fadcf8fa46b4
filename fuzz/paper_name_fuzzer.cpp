#include <vorn/presentation/paper.h>

#include "fuzzer.h"

// A text that parses names a paper whose name parses to the same number.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  int32_t id = 0;
  if (!PaperSizes::parsePaperName(fuzz::as_text(data, size), id)) {
    return 0;
  }
  WString name;
  fuzz::require(PaperSizes::getPaperName(id, name));
  int32_t again = 0;
  fuzz::require(PaperSizes::parsePaperName(name.view(), again) && again == id);
  return 0;
}
