#include <string>

#include <unicode/uidna.h>

#include <vorn/locale/idna.h>

#include "locale/icu_text.h"

// ICU's newer functions follow UTS 46, which maps and refuses other names than IDNA 2003 does.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace vorn {
namespace {

/// Both forms get as much room as the ASCII one needs.
template <class Convert>
bool convert_host(std::u16string_view host, WString& result, Convert convert) {
  if (host.empty()) return false;
  const int32_t hostLength = icu_length(host.size());
  UErrorCode status = U_ZERO_ERROR;
  const int32_t capacity = uidna_IDNToASCII(host.data(), hostLength, nullptr, 0, UIDNA_DEFAULT, nullptr, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR || capacity <= 0) return false;

  std::u16string buffer(static_cast<size_t>(capacity), u'\0');
  status = U_ZERO_ERROR;
  const int32_t length = convert(host.data(), hostLength, buffer.data(), capacity, UIDNA_DEFAULT, nullptr, &status);
  if (U_FAILURE(status) || length > capacity) return false;
  result = WString(buffer.data(), static_cast<size_t>(length));
  return true;
}

}  // namespace

bool idna_to_ASCII(std::u16string_view host, WString& result) { return convert_host(host, result, uidna_IDNToASCII); }

bool idna_to_Unicode(std::u16string_view host, WString& result) {
  return convert_host(host, result, uidna_IDNToUnicode);
}

}  // namespace vorn
