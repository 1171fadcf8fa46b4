#include <vorn/presentation/system_presentation.h>

#include "fuzzer.h"
#include "support/test_process.h"

// A text that parses names a paper whose name parses to the same number.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;
  ISystemPresentation& papers = *get_system_presentation();
  int32_t id = 0;
  if (!papers.parsePaperName(WString(fuzz::as_text(data, size)), id)) {
    return 0;
  }
  WString name;
  fuzz::require(papers.getPaperName(id, name));
  int32_t again = 0;
  fuzz::require(papers.parsePaperName(name, again) && again == id);
  return 0;
}
