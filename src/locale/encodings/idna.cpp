#include <array>

#include <unicode/uidna.h>

#include <vorn/locale/idna.h>

#include "locale/icu_text.h"

// ICU's newer functions follow UTS 46, which maps and refuses other names than IDNA 2003 does.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace vorn {
namespace {

/// Holds the longest name that DNS allows, and a terminator.
using HostBuffer = std::array<char16_t, 256>;

/// `convert` is uidna_IDNToASCII or uidna_IDNToUnicode. Empty when it fails.
template <class Convert>
std::u16string_view convert_host(std::u16string_view host, HostBuffer& buffer, Convert convert) {
  UErrorCode status = U_ZERO_ERROR;
  const int32_t capacity = icu_length(buffer.size());
  const int32_t length =
      convert(host.data(), icu_length(host.size()), buffer.data(), capacity, UIDNA_DEFAULT, nullptr, &status);
  if (U_FAILURE(status) || length > capacity) return {};
  return {buffer.data(), static_cast<size_t>(length)};
}

}  // namespace

bool idna_to_ASCII(std::u16string_view host, WString& result) {
  HostBuffer buffer;
  const std::u16string_view ascii = convert_host(host, buffer, uidna_IDNToASCII);
  if (ascii.empty()) return false;
  result = WString(ascii);
  return true;
}

bool idna_to_Unicode(std::u16string_view host, WString& result) {
  HostBuffer buffer;
  const size_t asciiLength = convert_host(host, buffer, uidna_IDNToASCII).size();
  if (asciiLength == 0) return false;
  const std::u16string_view unicode = convert_host(host, buffer, uidna_IDNToUnicode);
  if (unicode.empty() || unicode.size() > asciiLength) return false;
  result = WString(unicode);
  return true;
}

}  // namespace vorn
