#include <vorn/presentation/system_presentation.h>

#include "fuzzer.h"
#include "support/test_process.h"

// A text that parses as a colour names one whose name or presentation parses to the same colour again.
int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorn;
  static const test::TestProcess process;
  ISystemPresentation& service = *get_system_presentation();
  Color color;
  if (!service.parseColor(WString(fuzz::as_text(data, size)), color, nullptr)) return 0;

  WString text;
  if (color.kind == Color::Absolute) {
    ColorDescription description;
    service.describeColor(color, description, nullptr);
    text = description.presentation;
  } else {
    fuzz::require(service.getColorName(color, 0, text, nullptr));
  }
  Color again;
  fuzz::require(service.parseColor(text, again, nullptr) && again == color);
  return 0;
}
