/*
 * Translates URL paths into the system's UTF-8 paths and raw entry names back into URLs, and fits
 * names to masks. A name that doesn't survive the way into a URL gets one that native_path()
 * refuses, so it can't reach a different file by accident.
 */
#include "files/disk/local_path.h"

#include <algorithm>

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <tsu/utf8.h>
#include <vorn/errors/file_exception.h>
#include <vorn/text/characters.h>
#include <vorn/url/scheme.h>

#include "platform/system_error.h"
#include "text/surrogates.h"
#include "url/separators.h"

namespace vorn {
namespace {

constexpr char16_t kReplacementCharacter = 0xFFFD;
/// Half a surrogate pair. No name on disk decodes to it, and native_path() refuses it.
constexpr char16_t kNamesNothing = 0xDC00;

// True for "c:/x" and for a path with two leading separators, but not for "/a".
bool has_volume(std::u16string_view path) {
  if (path.size() < 2) return false;
  return (is_alpha(path[0]) && path[1] == u':') || (is_separator(path[0]) && is_separator(path[1]));
}

// Parsing may split or alter a name, so the URL must give the same name back. "." and ".." are
// exempt, since normalizing would resolve them.
bool names_entry(const URL& url, const WString& name) {
  if (url.broken()) return false;
  return name == u"." || name == u".." || url.normalize().span(URL::File, URL::Extension) == name.view();
}

// Going back to the latest '*' is enough. For "abcbc" and "*bc" the star first takes "a", "bc"
// fits but text is left over, so it takes more until the final "bc" fits.
bool matches_whole(std::u16string_view name, std::u16string_view mask) {
  // What is left to try if the latest '*' takes one more character.
  std::optional<std::u16string_view> afterStar;
  std::u16string_view unclaimed;
  while (!name.empty()) {
    if (mask.starts_with(u'*')) {
      mask.remove_prefix(1);
      afterStar = mask;
      unclaimed = name;
    } else if (!mask.empty() && (mask[0] == u'?' || fold_case(mask[0]) == fold_case(name[0]))) {
      // '?' takes both halves of a surrogate pair at once; other text is compared unit by unit.
      name.remove_prefix(mask[0] == u'?' ? character_length(name) : 1);
      mask.remove_prefix(1);
    } else if (afterStar) {
      unclaimed.remove_prefix(character_length(unclaimed));
      name = unclaimed;
      mask = *afterStar;
    } else {
      return false;
    }
  }
  // The name is used up, so only stars may remain: "a" fits "a*" but not "a?".
  return mask.find_first_not_of(u'*') == std::u16string_view::npos;
}

}  // namespace

std::optional<std::string> native_path(std::u16string_view path) {
  // A unit of UTF-16 takes at most three bytes, and a pair of them four.
  constexpr size_t kMostBytesPerUnit = 3;
  if (has_volume(path)) return std::nullopt;
  std::string native(path.size() * kMostBytesPerUnit, '\0');
  size_t length = 0;
  for (size_t next = 0; next < path.size();) {
    UChar32 character = 0;
    U16_NEXT(path.data(), next, path.size(), character);
    // U16_NEXT joins valid pairs, so a surrogate seen here is unpaired and has no UTF-8 form. A
    // zero would end the path early for the system.
    if (character == 0 || U_IS_SURROGATE(character)) return std::nullopt;
    // This macro checks no bounds and relies on the buffer having three bytes per unit.
    U8_APPEND_UNSAFE(native.data(), length, character == u'\\' ? u'/' : character);
  }
  native.resize(length);
  return native;
}

std::string native_path_of(const URL& url) {
  const std::u16string_view path = url.span(URL::Volume, URL::Extension);
  if (url.broken()) throw_file_exception(url, platform::kErrorInvalidName);
  if (std::optional<std::string> native = native_path(path)) return std::move(*native);
  throw_file_exception(url, has_volume(path) ? platform::kErrorPathNotFound : platform::kErrorInvalidName);
}

URL entry_url(const URL& folder, std::string_view name) {
  const WString folderPath = folder.part(URL::Volume, URL::PartCount - URL::Volume);
  WString shown = tsu::from_utf8(name);
  // Bytes that aren't valid UTF-8 don't come back the same, so such a name can't be expressed.
  if (tsu::to_utf8(shown).view() == name) {
    URL url(kFileScheme, folderPath + shown);
    if (names_entry(url, shown)) return url;
  }
  constexpr std::u16string_view kReserved = u"\\:*?\"<>|";
  std::ranges::replace_if(
      shown, [&](char16_t unit) { return kReserved.find(unit) != std::u16string_view::npos; }, kReplacementCharacter);
  return URL(kFileScheme, folderPath + shown + kNamesNothing);
}

bool has_wildcards(std::u16string_view mask) noexcept { return mask.find_first_of(u"*?") != std::u16string_view::npos; }

bool matches_mask(std::string_view name, std::u16string_view mask) {
  constexpr std::u16string_view kAnyExtension = u".*";
  const WString text = tsu::from_utf8(name);
  if (matches_whole(text, mask)) return true;
  // "*.*" is tried again as "*" and so fits "readme"; a name with a dot must fit the whole mask.
  return mask.ends_with(kAnyExtension) && name.find('.') == std::string_view::npos &&
         matches_whole(text, mask.substr(0, mask.size() - kAnyExtension.size()));
}

}  // namespace vorn
