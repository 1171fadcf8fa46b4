#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <tsu/utf8.h>

namespace tsu {
namespace {

constexpr UChar32 kReplacementCharacter = 0xFFFD;

template <class Visit>
void for_each_code_point(std::u16string_view text, Visit visit) {
  for (size_t pos = 0; pos < text.size();) {
    UChar32 codePoint = 0;
    U16_NEXT(text.data(), pos, text.size(), codePoint);
    visit(U_IS_SURROGATE(codePoint) ? kReplacementCharacter : codePoint);
  }
}

template <class Visit>
void for_each_code_point(std::string_view bytes, Visit visit) {
  for (size_t pos = 0; pos < bytes.size();) {
    UChar32 codePoint = 0;
    U8_NEXT_OR_FFFD(bytes.data(), pos, bytes.size(), codePoint);
    visit(codePoint);
  }
}

}  // namespace

CString to_utf8(std::u16string_view text) {
  size_t length = 0;
  for_each_code_point(text, [&](UChar32 codePoint) { length += U8_LENGTH(codePoint); });

  CString bytes(length, '\0');
  auto* const out = reinterpret_cast<uint8_t*>(bytes.data());
  size_t pos = 0;
  for_each_code_point(text, [&](UChar32 codePoint) { U8_APPEND_UNSAFE(out, pos, codePoint); });
  return bytes;
}

WString from_utf8(std::string_view bytes) {
  size_t length = 0;
  for_each_code_point(bytes, [&](UChar32 codePoint) { length += U16_LENGTH(codePoint); });

  WString text(length, u'\0');
  char16_t* const out = text.data();
  size_t pos = 0;
  for_each_code_point(bytes, [&](UChar32 codePoint) { U16_APPEND_UNSAFE(out, pos, codePoint); });
  return text;
}

}  // namespace tsu
