/*
 * Builds the texts that exceptions carry: a description with its detail and source place, the text
 * for a numbered error, and the number and message of a system error. The overloads of
 * format_exception_descr end in the one that takes a SourcePlace, which shortens the source path
 * with skip_absolute_path before printing it.
 */
#include <tsu/utf8.h>
#include <vorn/errors/description.h>
#include <vorn/resources/texts.h>
#include <vorn/text/characters.h>
#include <vorn/text/compare.h>
#include <vorn/text/printf.h>
#include <vorn/text/split.h>
#include <vorn/text/widen.h>

#include "platform/system_error.h"

namespace vorn {
namespace {

constexpr std::u16string_view kSeparators = u"/\\";

const char16_t* skip_blanks(const char16_t* text) noexcept {
  while (is_space(*text)) ++text;
  return text;
}

// Blanks may stand around the drive letter and colon: " C : \x" and "/x" are absolute, while "C:x"
// isn't, as no separator follows the colon.
bool is_absolute(const char16_t* path) noexcept {
  path = skip_blanks(path);
  if (is_alpha(*path)) {
    const char16_t* colon = skip_blanks(path + 1);
    if (*colon != u':') return false;
    path = skip_blanks(colon + 1);
  }
  return kSeparators.find(*path) != std::u16string_view::npos;
}

}  // namespace

// Without a description the detail is dropped too; error_code_text avoids that by returning the
// detail by itself.
WString format_exception_descr(std::u16string_view descr, std::u16string_view detail) {
  WString text(descr);
  if (!descr.empty() && !detail.empty()) {
    text += u'\n';
    text += detail;
  }
  return text;
}

WString format_exception_descr(const SourcePlace& place, std::u16string_view descr, std::u16string_view detail) {
  WString text = format_exception_descr(descr, detail);
  string_printf(text, u"\n[%s - %s (%d)]", widen(place.module()).c_str(), skip_absolute_path(place.path().c_str()),
                place.line());
  return text;
}

WString format_exception_descr(const char* module, uint32_t line, const char16_t* sourcePath, std::u16string_view descr,
                               std::u16string_view detail) {
  return format_exception_descr(SourcePlace(module, line, sourcePath), descr, detail);
}

// Codes count from 1, so code 1 takes keys[0]. Zero, a code past the table and a key whose text is
// empty leave the detail alone.
WString error_code_text(uint32_t code, std::span<const char* const> keys, std::u16string_view detail) {
  const WString text = code >= 1 && code <= keys.size() ? load_own_wstring(keys[code - 1]) : WString();
  return text.empty() ? WString(detail) : format_exception_descr(text, detail);
}

const char16_t* skip_absolute_path(const char16_t* path) noexcept {
  if (!path || !is_absolute(path)) return path;
  const std::u16string_view text = path;
  size_t open = text.find_first_of(kSeparators);
  // Looks at each folder between two separators: for "C:\work\src\a.cpp" it passes "work" and
  // returns "src\a.cpp". The last component has no separator after it and isn't compared. The
  // result points into `path` and lives no longer than it.
  for (size_t close; (close = text.find_first_of(kSeparators, open + 1)) != std::u16string_view::npos; open = close) {
    const std::u16string_view folder = trim_view(text.substr(open + 1, close - open - 1));
    if (equal_nocase(folder, u"src")) return folder.data();
  }
  return path;
}

// Zero leaves `text` alone and counts as success. False means that the system has no message, but
// the number, such as "5(0x00000005)", has been added by then.
bool os_detail(int32_t code, WString& text, OSErrorType /*type*/) {
  if (code == 0) return true;
  string_printf(text, u"%d(0x%08X)", code, code);
  const std::string message = platform::system_error_message(static_cast<uint32_t>(code));
  if (message.empty()) return false;
  text += u": ";
  text += tsu::from_utf8(message);
  return true;
}

}  // namespace vorn
