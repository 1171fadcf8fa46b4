/*
 * Opens and clones the ICU converters that the rest of the encoding code works with, and turns
 * ICU's failures into exceptions.
 */
#include "locale/encodings/icu_converter.h"

#include <algorithm>
#include <new>

#include <vorn/locale/converter_exception.h>
#include <vorn/text/characters.h>
#include <vorn/text/widen.h>

namespace vorn {

IcuConverter::IcuConverter(std::u16string_view encoding) {
  UErrorCode status = U_ZERO_ERROR;
  const bool isAscii = std::ranges::all_of(encoding, [](char16_t unit) { return is_ascii(unit); });
  // An empty or non-ASCII name never reaches ICU. The pointer then stays null, and the name fails
  // below just like one that ICU doesn't know.
  if (isAscii && !encoding.empty()) converter_.adoptInstead(ucnv_open(narrow(encoding).c_str(), &status));
  if (converter_.isNull()) throw ConverterException(ConverterError::BadName, encoding);

  // Refused by UTF-16 and UTF-32, whose characters are wider, and which lack none.
  ucnv_setSubstChars(get(), "?", 1, &status);
}

IcuConverter::IcuConverter(const IcuConverter& other) {
  UErrorCode status = U_ZERO_ERROR;
  converter_.adoptInstead(ucnv_clone(other.get(), &status));
  if (converter_.isNull()) throw std::bad_alloc();
}

void check_converted(UErrorCode status) {
  if (!converted(status)) throw ConverterException(ConverterError::BadData);
}

}  // namespace vorn
