#include <algorithm>

#include <vorn/errors/file_exception.h>
#include <vorn/text/characters.h>
#include <vorn/text/letter_case.h>
#include <vorn/text/number_text.h>
#include <vorn/text/split.h>
#include <vorn/url/scheme_base.h>

#include "url/separators.h"

namespace vorn {
namespace {

/// The path with '/' for each separator, and without ".", ".." and empty segments.
WString fold_segments(std::u16string_view path) {
  WString folded;
  folded.reserve(path.size());
  while (!path.empty()) {
    const std::u16string_view segment = path.substr(0, path.find_first_of(kSeparators));
    const bool isLast = segment.size() == path.size();
    path.remove_prefix(segment.size() + (isLast ? 0 : 1));

    if (segment == u"..") {
      // With no separator before the last segment, npos + 1 is the start.
      if (folded.size() > 1) folded.resize(folded.rfind(u'/', folded.size() - 2) + 1);
    } else if (segment != u"." && (!segment.empty() || folded.empty())) {
      folded += segment;
      if (!isLast) folded += u'/';
    }
  }
  return folded;
}

WString normal_path(const URL& url) {
  const std::u16string_view source = trim_right_view(url.span(URL::Directory, URL::Extension));
  WString path = fold_segments(source);
  const bool isRoot = path.size() == 1 && (source.size() == 1 || !url.view(URL::Volume).empty());
  if (path.ends_with(u'/') && !isRoot && url.view(URL::Params).empty()) path.pop_back();
  return path;
}

/// The scheme name with the blanks in front of it.
std::u16string_view through_scheme(const URL& url) {
  const std::u16string_view name = url.view(URL::Scheme);
  if (name.empty()) return {};
  return {url.content().data(), name.data() + name.size()};
}

/// Tells most URLs that normalising would leave as they are, without building anything.
bool is_plainly_normal(const URL& url) {
  const auto isLowerCase = [](char16_t unit) { return unit >= u'a' && unit <= u'z'; };
  const std::u16string_view path = url.span(URL::Directory, URL::Extension);
  if (!url.parsed() || path.empty() || !url.view(URL::Volume).empty() || !url.view(URL::Rest).empty()) return false;
  if (!std::ranges::all_of(through_scheme(url), isLowerCase)) return false;
  if (path.front() != u'/' || path.back() == u'/' || is_space(path.back())) return false;
  const auto needsFolding = [](char16_t unit, char16_t next) {
    return next == u'\\' || (unit == u'/' && (next == u'/' || next == u'.'));
  };
  return std::ranges::adjacent_find(path, needsFolding) == path.end();
}

}  // namespace

WString SchemeBase::IScheme_createURLString(std::u16string_view specific) const {
  WString text;
  text.reserve(name_.size() + kSchemeInfix.size() + specific.size());
  text.append(name_).append(kSchemeInfix).append(specific);
  return text;
}

URL SchemeBase::IScheme_normalizeURL(const URL& url) const {
  if (url.broken() || is_plainly_normal(url)) return url;

  URL::Marks marks(URL::kMarkCount);
  WString text = to_lower(through_scheme(url));
  text.reserve(url.content().size());
  for (int part = URL::SchemeMark; part <= URL::Port; ++part) copyPart(url, part, 0, text, marks);
  copyPart(url, URL::Volume, kForwardSlashes, text, marks);

  const size_t pathStart = text.size();
  text += normal_path(url);
  URLScan scan{text, url.possiblyFragment(), marks, pathStart, URL::Directory};
  if (scan.more()) parsePath(scan, text.size());
  scan.markThrough(URL::Extension);

  for (int part = URL::ParamsMark; part <= URL::Fragment; ++part) copyPart(url, part, 0, text, marks);
  marks[URL::Rest] = marks.back() = text.size();
  return {std::move(text), url.possiblyFragment(), std::move(marks), true};
}

void SchemeBase::copyPart(const URL& source, int part, int flags, WString& text, URL::Marks& marks) {
  marks[part] = text.size();
  const std::u16string_view units = source.view(part);
  if (units.empty()) return;
  std::ranges::transform(units, text.append_space(units.size()), [flags](char16_t unit) {
    if ((flags & kForwardSlashes) && unit == u'\\') return u'/';
    return flags & kLowerCase ? to_lower(unit) : unit;
  });
}

bool SchemeBase::IScheme_equal(const URL& a, const URL& b, bool base) const {
  if (a.broken() || b.broken()) return a.content() == b.content();
  const bool bothAbsolute = a.absolute() && b.absolute();
  const auto comparable = [&](const URL& url) {
    const URL kept = base ? url.baseURL() : url;
    return bothAbsolute ? kept.normalize().content() : kept.content();
  };
  return comparable(a) == comparable(b);
}

WString SchemeBase::IScheme_escape(std::u16string_view text, bool possiblyFragment) const {
  constexpr int kHexadecimal = 16;
  const std::u16string_view reserved = reservedSymbols(possiblyFragment);
  WString escaped;
  escaped.reserve(text.size());
  for (const char16_t unit : text) {
    if (unit == u'%' || reserved.find(unit) != std::u16string_view::npos) {
      string_uito(unit, escaped += u'%', kHexadecimal);
    } else {
      escaped += unit;
    }
  }
  return escaped;
}

void SchemeBase::IScheme_reservedSymbols(halvo::Vector<char16_t>& out, bool possiblyFragment) const {
  const std::u16string_view reserved = reservedSymbols(possiblyFragment);
  out.insert(out.end(), reserved.begin(), reserved.end());
  std::ranges::sort(out);
}

InterfacePtr<IFile> SchemeBase::IScheme_openURL(const URL&, int32_t) const { return nullptr; }

InterfacePtr<IFileStat> SchemeBase::IScheme_findFile(const URL&, const char16_t*) const { return nullptr; }

void SchemeBase::IScheme_createDirectory(const URL& url) const {
  throw_unexpected_call(url, u"SchemeBase::IScheme_createDirectory");
}

void SchemeBase::IScheme_remove(const URL& url, const char16_t*) const {
  throw_unexpected_call(url, u"SchemeBase::IScheme_remove");
}

URL SchemeBase::addDefaultPort(const URL& url, uint32_t port) const {
  WString text(url.span(URL::Scheme, URL::HostClose));
  string_uito(port, text += u':');
  return URL(std::move(text) + url.span(URL::Volume, URL::Rest));
}

bool SchemeBase::equalWithDefaultPort(const URL& a, const URL& b, uint32_t port, bool base) const {
  const bool aLacksPort = is_blank_string(a.view(URL::Port));
  if (aLacksPort == is_blank_string(b.view(URL::Port))) return IScheme_equal(a, b, base);
  return aLacksPort ? IScheme_equal(addDefaultPort(a, port), b, base) : IScheme_equal(a, addDefaultPort(b, port), base);
}

}  // namespace vorn
