#include <unicode/uchar.h>
#include <unicode/ulocdata.h>
#include <unicode/uscript.h>

#include <vorn/text/unicode.h>
#include <vorn/text/widen.h>

namespace vorn {

UnicodeScriptCode get_unicode_script_code(uint32_t codePoint) noexcept {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(static_cast<UChar32>(codePoint), &status);
  return U_SUCCESS(status) ? static_cast<UnicodeScriptCode>(script) : UnicodeScriptCode::Invalid;
}

UnicodeCharDirection get_unicode_char_direction(uint32_t codePoint) noexcept {
  return static_cast<UnicodeCharDirection>(u_charDirection(static_cast<UChar32>(codePoint)));
}

UnicodeBlockCode get_unicode_block_code(uint32_t codePoint) noexcept {
  return static_cast<UnicodeBlockCode>(ublock_getCode(static_cast<UChar32>(codePoint)));
}

WString get_unicode_short_script_name(UnicodeScriptCode script) {
  // What uscript_getShortName does, without forcing an arbitrary number into ICU's enumeration.
  const char* const name = u_getPropertyValueName(UCHAR_SCRIPT, static_cast<int32_t>(script), U_SHORT_PROPERTY_NAME);
  return widen(CString::viewOf(name));
}

bool get_unicode_paper_size(std::u16string_view localeName, uint32_t& width, uint32_t& height) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t paperHeight = 0;
  int32_t paperWidth = 0;
  ulocdata_getPaperSize(narrow(localeName).c_str(), &paperHeight, &paperWidth, &status);
  if (U_FAILURE(status)) return false;
  width = static_cast<uint32_t>(paperWidth);
  height = static_cast<uint32_t>(paperHeight);
  return true;
}

}  // namespace vorn
