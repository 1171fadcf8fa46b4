#include <limits>
#include <new>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <vorn/text/letter_case.h>

#include "text/map_units.h"

namespace vorn {
namespace {

/// Runs one of ICU's full case mappings, `map(out, capacity, text, length, status)`, which answers the length it needs.
WString map_fully(std::u16string_view text, auto map) {
  if (text.size() > std::numeric_limits<int32_t>::max()) throw std::bad_alloc();
  WString mapped(text.size(), u'\0');
  UErrorCode status = U_BUFFER_OVERFLOW_ERROR;
  while (!text.empty() && status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    const int32_t length = map(mapped.data(), static_cast<int32_t>(mapped.length()), text.data(),
                               static_cast<int32_t>(text.size()), &status);
    mapped.resize(static_cast<size_t>(length));
  }
  return mapped;
}

}  // namespace

CString to_upper(std::string_view text) {
  return map_units<char>(text, [](char byte) { return to_upper(byte); });
}

WString to_upper(std::u16string_view text) {
  return map_units<char16_t>(text, [](char16_t unit) { return to_upper(unit); });
}

CString to_lower(std::string_view text) {
  return map_units<char>(text, [](char byte) { return to_lower(byte); });
}

WString to_lower(std::u16string_view text) {
  return map_units<char16_t>(text, [](char16_t unit) { return to_lower(unit); });
}

WString to_title(std::u16string_view text) {
  return map_fully(text, [](UChar* out, int32_t capacity, const UChar* units, int32_t length, UErrorCode* status) {
    constexpr const char* kRootLocale = "";
    return u_strToTitle(out, capacity, units, length, nullptr, kRootLocale, status);
  });
}

WString fold_case(std::u16string_view text) {
  return map_fully(text, [](UChar* out, int32_t capacity, const UChar* units, int32_t length, UErrorCode* status) {
    return u_strFoldCase(out, capacity, units, length, U_FOLD_CASE_DEFAULT, status);
  });
}

}  // namespace vorn
