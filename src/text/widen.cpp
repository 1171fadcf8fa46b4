#include <vorn/text/widen.h>

#include "text/map_units.h"

namespace vorn {

WString widen(std::string_view text) {
  return map_units<char16_t>(text, [](char byte) { return widen(byte); });
}

CString narrow(std::u16string_view text) {
  return map_units<char>(text, [](char16_t unit) { return narrow(unit); });
}

}  // namespace vorn
