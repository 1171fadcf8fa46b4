// The operations of URL that need the handlers of schemes, or the grammar.

#include <algorithm>
#include <utility>

#include <vorn/base/io/list_stream.h>
#include <vorn/locale/idna.h>
#include <vorn/scom/instances.h>
#include <vorn/text/characters.h>
#include <vorn/text/compare.h>
#include <vorn/text/split.h>
#include <vorn/url/safe_mode.h>
#include <vorn/url/scheme_base.h>

#include "url/separators.h"

namespace vorn {
namespace {

constexpr size_t kNotFound = std::u16string_view::npos;

// Null when the name is empty, when there is no current file-system service, or when the service
// knows no such scheme; callers choose their own fallback for all three alike.
InterfacePtr<IScheme> find_handler(std::u16string_view schemeName) {
  IFileSystem* service = schemeName.empty() ? nullptr : current_file_system_service();
  return service ? service->findScheme(schemeName) : nullptr;
}

SchemeBase generic_grammar() { return SchemeBase(u""); }

bool is_local_path(std::u16string_view text) {
  if (text.starts_with(u'/')) return true;
  WString drive, folder, name, extension;
  string_splitpath(text, drive, folder, name, extension);
  // A text counts as local with a drive or as a network path; the size test keeps a bare pair of
  // backslashes from passing as one.
  return !drive.empty() || (folder.size() > 2 && folder.starts_with(u"\\\\"));
}

/// Appends the path and parameters to which `other`, a URL with neither authority nor volume, leads from `base`.
void append_combined_path(WString& text, const URL& base, const URL& other, bool pathIsDirectory) {
  const std::u16string_view basePath = base.span(URL::Directory, URL::Extension);
  const std::u16string_view path = other.span(URL::Directory, URL::Extension);
  // With no path of its own, `other` keeps the whole path of the base, file name included, and the
  // base's parameters are replaced only if `other` brings some.
  if (is_blank_string(path)) {
    const URL& withParams = is_blank_string(other.view(URL::Params)) ? base : other;
    text.append(basePath).append(withParams.span(URL::ParamsMark, URL::Params));
    return;
  }
  // For the base path "/a/b.txt" and the path "c.txt", the prefix is the directory, giving
  // "/a/c.txt"; with pathIsDirectory it is the whole base path, giving "/a/b.txt/c.txt".
  if (!starts_with_separator(path)) text += pathIsDirectory ? basePath : base.view(URL::Directory);
  if (!text.empty() && !ends_with_separator(text)) text += u'/';
  text += other.span(URL::Directory, URL::Params);
}

// The first part that `other` has decides how much of the base survives: with an authority or a
// volume of its own only the base's scheme stays, otherwise the base's authority and volume stay
// too. The fragment comes from `other` alone; that of the base is dropped.
WString combined_text(const URL& base, const URL& other, bool pathIsDirectory) {
  WString text = base.scheme();
  if (!text.empty()) text += u':';
  if (!is_blank_string(other.span(URL::User, URL::Port))) {
    text += other.location();
  } else if (!is_blank_string(other.view(URL::Volume))) {
    text.append(u"//").append(other.location());
  } else {
    text += base.span(URL::AuthorityMark, URL::Volume);
    append_combined_path(text, base, other, pathIsDirectory);
  }
  if (other.possiblyFragment() && !is_blank_string(other.view(URL::Fragment))) {
    text.append(u"#").append(other.fragment());
  }
  return text;
}

/// The character that two hexadecimal digits spell, if it is printable ASCII; otherwise 0.
char16_t printable_of(char16_t high, char16_t low) {
  if (!is_xdigit(high) || !is_xdigit(low)) return 0;
  const int code = xdigit(high) * 16 + xdigit(low);
  // "41" gives 4 * 16 + 1 = 65, which is 'A'; "0A" gives 10, below the space, and so 0, which
  // callers read as "leave the escape as it is".
  return code >= u' ' && code <= u'~' ? static_cast<char16_t>(code) : u'\0';
}

/// What looks like user information in a text that the grammar could not place: all that lies between "://" and the
/// last '@' before the next '/'.
std::u16string_view apparent_login(std::u16string_view text) {
  const size_t infix = text.find(kSchemeInfix);
  if (infix == kNotFound) return {};
  text.remove_prefix(infix + kSchemeInfix.size());
  const size_t at = text.substr(0, text.find(u'/')).rfind(u'@');
  return text.substr(0, at == kNotFound ? 0 : at);
}

WString masked_text(const URL& url) {
  WString masked = url.content();
  const auto mask = [&](std::u16string_view secret) {
    // The offset is measured in the untouched content but applied to the copy, so it holds only
    // while nothing before it has changed length. The fixed replacement also hides how long the
    // secret was.
    if (!secret.empty()) masked.replace(secret.data() - url.content().data(), secret.size(), u"XXXXX");
  };
  const std::u16string_view login = url.broken() ? apparent_login(url.content()) : std::u16string_view();
  const bool loginIsParsed = url.view(URL::LoginEnd) == u"@" && login == url.span(URL::User, URL::Password);
  if (!login.empty() && !loginIsParsed) {
    mask(login);
  } else {
    // The later part goes first, so that the earlier one stays where it is.
    mask(url.view(URL::Password));
    mask(url.view(URL::User));
  }
  return masked;
}

URL with_converted_host(const URL& url, bool (&convert)(std::u16string_view, WString&)) {
  WString specific = url.host();
  // The result of the conversion is not looked at: `specific` already holds the host, so a
  // conversion that leaves the string alone keeps the host as it was.
  convert(url.span(URL::HostOpen, URL::HostClose), specific);
  if (const std::u16string_view port = url.view(URL::Port); !port.empty()) specific.append(u":").append(port);
  specific += url.span(URL::Directory, URL::Rest);
  return {url.view(URL::Scheme), specific.view()};
}

}  // namespace

IFileSystem* file_system_service_of(SCOM_Process* process) { return get_service<IFileSystem>(process); }

IFileSystem* current_file_system_service() { return current_service<IFileSystem>(); }

// The scheme name is a view into text_, so the text is stored first; construct() works on its own
// copy, and text_ is replaced only after it has returned.
URL::URL(WString text, bool possiblyFragment) : text_(std::move(text)) {
  *this = construct(SchemeBase::extractSchemeName(text_), text_, possiblyFragment);
}

URL::URL(const char16_t* text, bool possiblyFragment) : URL(text ? URL(WString(text), possiblyFragment) : URL()) {}

URL::URL(std::u16string_view scheme, std::u16string_view specific, bool possiblyFragment) {
  if (scheme.empty()) {
    *this = URL(WString(specific), possiblyFragment);
  } else if (const InterfacePtr<IScheme> handler = find_handler(scheme)) {
    *this = handler->parseURL(handler->createURLString(specific), possiblyFragment);
  }
}

URL URL::construct(std::u16string_view schemeName, WString text, bool possiblyFragment) {
  if (schemeName.empty()) return generic_grammar().IScheme_parseURL(text, possiblyFragment);
  const InterfacePtr<IScheme> handler = find_handler(schemeName);
  // A scheme that no handler claims is not forced through the generic grammar; the text is kept
  // unparsed.
  return handler ? handler->parseURL(text, possiblyFragment) : unparsed(std::move(text), possiblyFragment);
}

URL URL::prepareURL(const WString& text, bool checkPath) {
  if (text.empty()) return {};
  if (!SchemeBase::extractSchemeName(text).empty()) return URL(text);
  const std::u16string_view path = trim_left_view(text);
  // Without checkPath, a text that names no scheme always becomes a file URL. With it, "/a.txt"
  // does, while "a.txt" is parsed as it stands and stays without a scheme.
  return !checkPath || is_local_path(path) ? URL(kFileScheme, path) : URL(WString(path));
}

URL URL::baseURL() const {
  if (marks_.size() != kMarkCount) return {{}, possiblyFragment_, {}, true};
  WString text(text_.view().substr(0, marks_[FragmentMark]));
  Marks marks = marks_;
  std::fill(marks.begin() + Fragment, marks.end(), text.size());
  return {std::move(text), possiblyFragment_, std::move(marks), true};
}

URL URL::normalize() const {
  if (broken() || relative()) return *this;
  const std::u16string_view schemeName = SchemeBase::extractSchemeName(text_);
  if (schemeName.empty()) return generic_grammar().IScheme_normalizeURL(*this);
  const InterfacePtr<IScheme> handler = find_handler(schemeName);
  return handler ? handler->normalizeURL(*this) : *this;
}

URL URL::implementCombine(const URL& other, bool pathIsDirectory) const {
  const InterfacePtr<IScheme> handler = find_handler(view(Scheme));
  // The other text is read again by the handler of this URL's scheme, since it may have been
  // parsed by a different grammar.
  URL reparsed = handler ? handler->parseURL(other.text_, other.possiblyFragment_) : other;
  if (broken() || reparsed.broken() || is_blank_string(text_)) return reparsed;
  if (is_blank_string(reparsed.text_)) return *this;
  // Only a relative `other` is merged, and only if both sides were really parsed, because the
  // merge relies on the marks of both.
  if (reparsed.absolute() || !parsed_ || !reparsed.parsed_) return reparsed;
  return URL(combined_text(*this, reparsed, pathIsDirectory), reparsed.possiblyFragment_);
}

URL URL::getRelativeURL(const URL& target) const {
  if (broken() || target.broken() || is_blank_string(text_)) return target;
  if (is_blank_string(target.text_)) return *this;
  if (target.relative() || !parsed_ || !target.parsed_) return target;
  // No relative path leads to another scheme, login, host or port, so the target is returned
  // whole.
  if (!equal_nocase(span(Scheme, Port), target.span(Scheme, Port))) return target;

  const auto from = string_tokenize(span(Volume, Extension), kSeparators);
  const auto to = string_tokenize(target.span(Volume, Extension), kSeparators);
  const auto [fromRest, toRest] = std::mismatch(from.begin(), from.end(), to.begin(), to.end(), CompareNocase());

  WString text;
  // The last segment of this URL is a file name, which takes no step up.
  for (auto steps = from.end() - fromRest - 1; steps > 0; --steps) text += u"../";
  text += string_join({toRest, to.end()}, u"/");
  return URL(std::move(text) + target.span(ParamsMark, Rest));
}

bool URL::equal(const URL& other, bool base) const {
  if (!broken() && !other.broken()) {
    const InterfacePtr<IScheme> handler = find_handler(SchemeBase::extractSchemeName(text_));
    // Handlers are compared rather than scheme names, so differently spelled names served by one
    // handler may still be equal. Two null handlers also pass, and the generic grammar decides.
    if (handler != find_handler(SchemeBase::extractSchemeName(other.text_))) return false;
    if (handler) return handler->equal(*this, other, base);
  }
  return generic_grammar().IScheme_equal(*this, other, base);
}

WString URL::escape(const WString& text, std::u16string_view scheme, bool possiblyFragment) {
  const InterfacePtr<IScheme> handler = find_handler(scheme);
  return handler ? handler->escape(text, possiblyFragment) : text;
}

WString URL::unescape(std::u16string_view text) {
  constexpr size_t kEscapeLength = 3;
  WString plain;
  plain.reserve(text.size());
  while (!text.empty()) {
    // A '%' with fewer than two characters after it is dropped, and what follows it is kept. So
    // "%41%0A%" becomes "A%0A": the first escape is printable, the second is copied unchanged, the
    // last sign disappears.
    if (text[0] != u'%' || text.size() < kEscapeLength) {
      if (text[0] != u'%') plain += text[0];
      text.remove_prefix(1);
      continue;
    }
    if (const char16_t decoded = printable_of(text[1], text[2])) {
      plain += decoded;
    } else {
      plain += text.substr(0, kEscapeLength);
    }
    text.remove_prefix(kEscapeLength);
  }
  return plain;
}

WString URL::internalPresentation(bool secure) const {
  const URL normal = normalize();
  const WString text = secure ? masked_text(normal) : normal.text_;
  const bool isLocal = normal.view(Scheme) == kFileScheme || normal.view(Scheme) == kSafeFileScheme;
  return isLocal && !normal.broken() ? WString(strip_scheme_prefix(text)) : text;
}

WString URL::secureContent() const { return marks_.empty() ? WString() : masked_text(URL(text_)); }

URL URL::toIDNA() const { return with_converted_host(*this, idna_to_ASCII); }

URL URL::fromIDNA() const { return with_converted_host(*this, idna_to_Unicode); }

// Only the text and the flag are stored. The marks are worked out again on reading, with the
// handlers known at that time.
void URL::serialize(ListOutStream& out) const {
  out.putRecord([&] {
    out.put(text_);
    out.put(possiblyFragment_);
  });
}

void URL::deserialize(ListInStream& in) {
  *this = in.getRecord([&] {
    // Read in a statement of its own, because C++ does not fix the order in which arguments are
    // evaluated and the text comes before the flag in the record.
    auto text = in.next<WString>();
    return URL(std::move(text), in.next<bool>());
  });
}

}  // namespace vorn
