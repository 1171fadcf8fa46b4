#pragma once

#include <cstdint>

#include <vorn/presentation/script_values.h>
#include <vorn/values/value.h>

namespace vorn::test {

/// A script Color of `color`.
inline Value color_value(const Color& color) {
  const InterfacePtr<IOxColorValue> value = create_ox_color_value();
  value->setColor(color);
  return value;
}

/// A script Font of `font`, with the differences of FontMask bits that `differenceMask` names.
inline Value font_value(const Font& font, uint32_t differenceMask = 0) {
  const InterfacePtr<IOxFontValue> value = create_ox_font_value();
  value->setFont(font);
  value->setDifferenceMask(differenceMask);
  return value;
}

}  // namespace vorn::test
