// The half of SchemeBase that divides a text into the parts of a URL.

#include <algorithm>
#include <bitset>

#include <vorn/text/characters.h>
#include <vorn/text/compare.h>
#include <vorn/text/split.h>
#include <vorn/url/scheme_base.h>

#include "url/separators.h"

namespace vorn {
namespace {

constexpr size_t kNotFound = std::u16string_view::npos;

/// The last one counts only where a fragment may follow.
constexpr std::u16string_view kReservedSymbols = u"/\\;?*:@&=[]#";

/// Finds reserved symbols with one test for each ASCII character of the text.
class SymbolFinder {
 public:
  explicit SymbolFinder(std::u16string_view symbols) noexcept : symbols_(symbols) {
    for (const char16_t symbol : symbols) {
      if (is_ascii(symbol)) ascii_[symbol] = true;
    }
  }

  /// The length of the text if no symbol follows.
  size_t find(std::u16string_view text, size_t from) const noexcept {
    while (from < text.size() && !contains(text[from])) ++from;
    return from;
  }

 private:
  bool contains(char16_t unit) const noexcept {
    return is_ascii(unit) ? ascii_[unit] : symbols_.find(unit) != kNotFound;
  }

  std::u16string_view symbols_;
  std::bitset<128> ascii_;
};

bool is_name_character(char16_t unit) noexcept {
  // The usual name is told without asking ICU.
  if (unit >= u'a' && unit <= u'z') return true;
  return unit != u':' && (is_alnum(unit) || unit == u'+' || unit == u'-' || unit == u'.');
}

/// Marks the character at the position as the part `delimiter`, and moves past it.
void take_delimiter(URLScan& scan, URL::Part delimiter) noexcept {
  scan.markThrough(delimiter);
  scan.advance();
}

bool has_scheme_name(const URLScan& scan) noexcept { return scan.marks[URL::SchemeMark] != 0; }

/// Follows the delimiters of an authority. Each step takes the one at the position, or answers false because it can't
/// stand there, which ends the authority.
class AuthorityParser {
 public:
  explicit AuthorityParser(URLScan& scan) noexcept : scan_(scan), segment_(scan.position) {
    scan_.markThrough(URL::User);
  }

  /// `beforePassword` says that the next delimiter is '@'.
  bool colon(bool beforePassword) noexcept {
    if (scan_.part > URL::PortMark) return false;
    if (inBrackets_) return step();
    if (beforePassword && scan_.part <= URL::PasswordMark) return step(URL::PasswordMark);
    scan_.markThrough(URL::Host, segment_);
    return step(URL::PortMark);
  }

  bool at() noexcept {
    if (scan_.part > URL::HostOpen) return false;
    if (scan_.part == URL::Password) scan_.markThrough(URL::Password, segment_);
    return step(URL::LoginEnd);
  }

  bool openBracket() noexcept {
    if (scan_.part > URL::HostOpen) return false;
    inBrackets_ = true;
    step(URL::HostOpen);
    // The first character of the address is never a delimiter.
    return step(URL::Host);
  }

  bool closeBracket() noexcept {
    if (!inBrackets_) return false;
    inBrackets_ = false;
    return step(URL::HostClose);
  }

  /// The last segment is the host, unless that has begun already; then it is the port.
  void finish() noexcept {
    if (scan_.part > URL::Host) return scan_.markThrough(URL::Port, segment_);
    scan_.markThrough(URL::Host, segment_);
    scan_.markThrough(URL::Port);
  }

 private:
  bool step(URL::Part part) noexcept {
    scan_.markThrough(part);
    return step();
  }

  bool step() noexcept {
    scan_.advance();
    segment_ = scan_.position;
    return true;
  }

  URLScan& scan_;
  size_t segment_;  ///< Where the text after the last delimiter begins.
  bool inBrackets_ = false;
};

}  // namespace

std::u16string_view SchemeBase::extractSchemeName(std::u16string_view text) noexcept {
  text = trim_left_view(text);
  const auto end = std::ranges::find_if_not(text, is_name_character);
  const std::u16string_view name(text.begin(), end);
  return end != text.end() && *end == u':' && name.size() != 1 ? name : std::u16string_view();
}

URL SchemeBase::IScheme_parseURL(const WString& text, bool possiblyFragment) const {
  URL::Marks marks(URL::kMarkCount);
  marks.back() = text.size();
  URLScan scan{text, possiblyFragment, marks};
  parse(scan);
  scan.markThrough(URL::Rest);
  return {text, possiblyFragment, std::move(marks), true};
}

void SchemeBase::parse(URLScan& scan) const {
  if (!parseScheme(scan) || scan.part != URL::AuthorityMark || !parseLocation(scan)) return;
  scan.markThrough(URL::Volume);
  parseVolume(scan);
  if (!parsePath(scan, kNoLimit) || scan.part != URL::ParamsMark) return;
  if (!parseParams(scan) || scan.part != URL::FragmentMark) return;
  if (takesFragment(scan.possiblyFragment)) parseFragment(scan);
}

bool SchemeBase::parseLocation(URLScan& scan) const {
  scan.markThrough(URL::AuthorityMark);
  if (!has_scheme_name(scan)) return true;
  if (!scan.rest().starts_with(u"//")) return false;
  scan.advance(2);
  return parseAuthority(scan) && scan.part == URL::Volume;
}

std::u16string_view SchemeBase::pathSeparator() const { return kSeparators; }

std::u16string_view SchemeBase::reservedSymbols(bool possiblyFragment) const {
  return kReservedSymbols.substr(0, kReservedSymbols.size() - (takesFragment(possiblyFragment) ? 0 : 1));
}

bool SchemeBase::parseScheme(URLScan& scan) const {
  const std::u16string_view name = extractSchemeName(scan.text);
  if (name.empty()) {
    scan.markThrough(URL::SchemeMark);
    return scan.more();
  }
  if (name != name_ && !equal_nocase(name, name_)) return false;
  skipSpaces(scan);
  scan.markThrough(URL::Scheme);
  scan.advance(name.size());
  take_delimiter(scan, URL::SchemeMark);
  return scan.more();
}

bool SchemeBase::parseAuthority(URLScan& scan) const {
  AuthorityParser authority(scan);
  for (bool going = true; going;) {
    getNextPathSegment(scan);
    if (!scan.more() || scan.atAnyOf(pathSeparator()) || scan.atAnyOf(u";?#")) break;
    switch (scan.text[scan.position]) {
      case u':':
        going = authority.colon(precedesPassword(scan));
        break;
      case u'@':
        going = authority.at();
        break;
      case u'[':
        going = authority.openBracket();
        break;
      case u']':
        going = authority.closeBracket();
        break;
      default:
        return false;
    }
  }
  authority.finish();
  return scan.more();
}

bool SchemeBase::precedesPassword(URLScan scan) const {
  scan.advance();
  getNextPathSegment(scan);
  return scan.atAnyOf(u"@");
}

void SchemeBase::parseVolume(URLScan& scan) const {
  if (scan.marks[URL::User] == scan.position) skipVolume(scan, has_scheme_name(scan));
}

void SchemeBase::skipVolume(URLScan& scan, bool allowShare) const {
  const std::u16string_view start = scan.rest().substr(0, 2);
  if (start.size() < 2) return;
  if (start[1] == u':') return scan.advance(2);
  if (!allowShare || start.find_first_not_of(pathSeparator()) != kNotFound) return;
  scan.advance(2);
  getNextPathSegment(scan);
  scan.advance();
  getNextPathSegment(scan);
}

bool SchemeBase::parsePath(URLScan& scan, size_t limit) const {
  if (!scan.more()) return false;
  scan.markThrough(URL::Directory);

  const std::u16string_view separators = pathSeparator();
  const SymbolFinder reserved(reservedSymbols(scan.possiblyFragment));
  const std::u16string_view text = scan.text.substr(0, std::max(limit, scan.position));
  size_t name = scan.position;
  size_t end = reserved.find(text, name);
  while (end < text.size() && separators.find(text[end]) != kNotFound) {
    name = end + 1;
    end = reserved.find(text, name);
  }
  scan.markThrough(URL::File, name);

  if (const size_t dot = text.substr(name, end - name).rfind(u'.'); dot != kNotFound) {
    scan.markThrough(URL::ExtensionMark, name + dot);
    scan.markThrough(URL::Extension, name + dot + 1);
  }
  scan.position = end;
  scan.markThrough(URL::Extension);
  return scan.more();
}

bool SchemeBase::parseParams(URLScan& scan) const {
  skipSpaces(scan);
  if (scan.atAnyOf(u"?;")) {
    take_delimiter(scan, URL::ParamsMark);
    skipSpaces(scan);
    scan.markThrough(URL::Params);
    scan.advance(scan.rest().find(u'#'));
  }
  scan.markThrough(URL::Params);
  return scan.more();
}

bool SchemeBase::parseFragment(URLScan& scan) const {
  skipSpaces(scan);
  if (scan.atAnyOf(u"#")) {
    take_delimiter(scan, URL::FragmentMark);
    skipSpaces(scan);
    scan.markThrough(URL::Fragment);
    scan.position = scan.text.size();
  }
  return scan.more();
}

void SchemeBase::skipSpaces(URLScan& scan) noexcept {
  scan.position = scan.text.size() - trim_left_view(scan.rest()).size();
}

void SchemeBase::getNextPathSegment(URLScan& scan) const {
  scan.position = SymbolFinder(reservedSymbols(scan.possiblyFragment)).find(scan.text, scan.position);
}

void SchemeBase::toVolumePosition(URLScan& scan, std::u16string_view separators) noexcept {
  const std::u16string_view rest = scan.rest();
  if (rest.size() >= 3 && rest[2] == u':' && scan.atAnyOf(separators) && is_alpha(rest[1])) scan.advance();
}

}  // namespace vorn
