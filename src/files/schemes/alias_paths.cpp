/*
 * Does the path work between "sfile" URLs, which name files below an alias, and the "file" URLs of
 * the real folders. One group of functions matches aliases against paths and fills in the macros
 * of a folder template from a security profile. The other works on a finished record, which keeps
 * the length of the alias within its safe path and that of the root within its real path, and cuts
 * the URLs by these lengths. Whether a file is inside its root is decided on system paths with
 * links resolved, not on the text of the URLs.
 */
#include "files/schemes/alias_paths.h"

#include <algorithm>

#include <vorn/base/com/guid_forms.h>
#include <vorn/errors/file_exception.h>
#include <vorn/text/characters.h>
#include <vorn/text/number_text.h>
#include <vorn/text/split.h>
#include <vorn/url/safe_mode.h>
#include <vorn/url/scheme.h>

#include "files/disk/local_path.h"
#include "files/schemes/local_grammar.h"
#include "platform/files/file_system.h"
#include "url/separators.h"

namespace vorn {
namespace {

WString macro_text(const GUID& value) { return to_string(value); }
WString macro_text(uint32_t value) { return string_uito(value); }
WString macro_text(WString value) { return value; }

struct Macro {
  char16_t letter;
  WString (*value)(ISecurityProfile&);
};

// The getter is a template argument, so the lambda captures nothing and converts to a plain
// function pointer. The overloads of macro_text turn the type that the getter returns into text.
template <auto Getter>
constexpr Macro macro(char16_t letter) {
  return {letter, [](ISecurityProfile& profile) { return macro_text((profile.*Getter)()); }};
}

constexpr Macro kMacros[] = {
    macro<&ISecurityProfile::macroI>(u'i'), macro<&ISecurityProfile::macroR>(u'r'),
    macro<&ISecurityProfile::macroZ>(u'z'), macro<&ISecurityProfile::macroS>(u's'),
    macro<&ISecurityProfile::macroP>(u'p'), macro<&ISecurityProfile::macroC>(u'c'),
    macro<&ISecurityProfile::macroE>(u'e'), macro<&ISecurityProfile::macroT>(u't'),
    macro<&ISecurityProfile::macroU>(u'u'), macro<&ISecurityProfile::macroA>(u'a'),
    macro<&ISecurityProfile::macroN>(u'n'),
};

std::optional<WString> macro_value(char16_t letter, ISecurityProfile* profile) {
  if (letter == u'%') return u"%";
  // Letters are compared exactly, so "%N" isn't taken for "%n" and has no value.
  const auto found = std::ranges::find(kMacros, letter, &Macro::letter);
  if (found == std::end(kMacros) || !profile) return std::nullopt;
  return found->value(*profile);
}

std::u16string_view path_of(const URL& url) { return strip_scheme_prefix(url.content()); }

/// Whether a macro's value would be more than a part of one segment: another folder, or the end of the path.
bool is_stray(std::u16string_view value) {
  return value == u"." || value == u".." || value.find_first_of(kLocalReservedSymbols) != std::u16string_view::npos ||
         value.find(u'\0') != std::u16string_view::npos;
}

/// The system path that a "file" URL names, broken or not; nothing where it names no file here.
std::optional<std::string> system_path(const URL& file) {
  return native_path(file.broken() ? path_of(file) : file.span(URL::Volume, URL::Extension));
}

}  // namespace

std::optional<size_t> match_alias(std::u16string_view path, std::u16string_view alias) {
  std::u16string_view rest = path;
  for (alias = without_trailing_separators(alias); !alias.empty();) {
    if (starts_with_separator(alias) && starts_with_separator(rest)) {
      alias = without_leading_separators(alias);
      rest = without_leading_separators(rest);
    } else if (!rest.empty() && to_lower(rest.front()) == to_lower(alias.front())) {
      alias.remove_prefix(1);
      rest.remove_prefix(1);
    } else {
      return std::nullopt;
    }
  }
  // With the alias "/temp/", the path "/Temp//a.txt" leaves "//a.txt" and so gives 5, whereas
  // "/temperature" gives nothing because no separator follows the match.
  if (!rest.empty() && !starts_with_separator(rest)) return std::nullopt;
  return path.size() - rest.size();
}

bool has_parent_segment(std::u16string_view path, std::u16string_view delimiters) {
  if (path.find(u"..") == std::u16string_view::npos) return false;
  return std::ranges::any_of(string_tokenize(path, delimiters),
                             [](const WString& segment) { return trim_right_view(segment) == u".."; });
}

ExpandedFolder expand_macros(std::u16string_view folder, ISecurityProfile* profile) {
  const size_t leadingSeparators = folder.size() - without_leading_separators(folder).size();
  ExpandedFolder expanded{WString(folder.substr(0, leadingSeparators))};
  // Separators at the start keep their number, while later runs shrink to their first. "a/%n/b"
  // with an empty value becomes "a/b".
  for (size_t i = leadingSeparators; i < folder.size(); ++i) {
    if (folder[i] == u'%') {
      // Stepping past the percent sign makes "%%n" come out as "%n". A percent sign at the very
      // end has no letter and raises the error too.
      const std::optional<WString> value = ++i < folder.size() ? macro_value(folder[i], profile) : std::nullopt;
      if (!value) throw_secprofile_url_parse_error(URL(kSafeFileScheme, folder));
      if (!expanded.strayMacro && folder[i] != u'%' && is_stray(*value)) expanded.strayMacro = folder[i];
      expanded.path += *value;
    } else if (!is_separator(folder[i]) || !ends_with_separator(expanded.path)) {
      expanded.path += folder[i];
    }
  }
  return expanded;
}

bool is_temporary_alias(const AliasRecord& record) {
  const std::u16string_view alias = path_of(record.safeURL).substr(0, record.aliasLength);
  // Only the beginning is compared, so "/template" counts as well.
  return starts_with_separator(alias) && alias.substr(1).starts_with(u"temp");
}

URL alias_root(const AliasRecord& record) {
  return {kFileScheme, path_of(record.fileURL).substr(0, record.rootLength)};
}

bool stays_in_alias(const URL& file, const AliasRecord& record, platform::Links last) {
  if (record.rootLength == 0) return true;
  const std::optional<std::string> native = system_path(file);
  // What names no file here fails on its own.
  if (!native) return true;
  const std::optional<std::string> rootNative = system_path(alias_root(record));
  const std::optional<std::string> root =
      rootNative ? platform::resolve_links(*rootNative, platform::Links::Follow) : std::nullopt;
  const std::optional<std::string> path = platform::resolve_links(*native, last);
  // A path that can't be resolved counts as outside.
  if (!root || !path) return false;
  // A common beginning isn't enough: for the root "/srv/a", "/srv/a/x" is inside but "/srv/ab"
  // isn't. The root "/" is a case apart because it already ends in the separator that is looked
  // for.
  return *root == "/" || (path->starts_with(*root) && (path->size() == root->size() || (*path)[root->size()] == '/'));
}

URL alias_url_of(const URL& file, const AliasRecord& record) {
  std::u16string_view below = path_of(file);
  // With the root "/srv/a" and the alias "/docs", "/srv/a/x.txt" loses 6 units and becomes
  // "/docs/x.txt". The root is cut off by length and not compared, so the caller must pass a file
  // below it; the minimum only keeps the cut within the path.
  below.remove_prefix(std::min<size_t>(record.rootLength, below.size()));
  return {kSafeFileScheme, WString(path_of(record.safeURL).substr(0, record.aliasLength)) + below};
}

}  // namespace vorn
