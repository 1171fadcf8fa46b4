#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <tsu/export.h>
#include <vorn/base/com/implements.h>
#include <vorn/url/scheme.h>

// A handler derives from SchemeImpl, replaces the hooks where its grammar differs, and serves what it can:
//
//     class NetScheme final : public Implements<NetScheme, SchemeImpl<IScheme>> {
//      public:
//       NetScheme() : Implements(u"net") {}
//       InterfacePtr<IFile> openURL(const URL& url, int32_t mode) override;
//     };
//
//     current_file_system_service()->registerScheme(make<NetScheme>());

namespace vorn {

/// The state of one parse, which the hooks of SchemeBase carry forward.
struct URLScan {
  std::u16string_view text;
  bool possiblyFragment = false;
  URL::Marks& marks;
  /// Never past the end of the text.
  size_t position = 0;
  /// The part whose mark is to be written next.
  int part = URL::Scheme;

  bool more() const noexcept { return position < text.size(); }
  std::u16string_view rest() const noexcept { return text.substr(position); }
  /// Whether the next character is one of `symbols`.
  bool atAnyOf(std::u16string_view symbols) const noexcept {
    return more() && symbols.find(text[position]) != std::u16string_view::npos;
  }

  /// Stops at the end of the text.
  void advance(size_t count = 1) noexcept {
    position = count < text.size() - position ? position + count : text.size();
  }

  /// Lets every part up to `last` that has no mark yet begin at `start`.
  void markThrough(URL::Part last, size_t start) noexcept {
    for (; part <= last; ++part) marks[part] = start;
  }
  void markThrough(URL::Part last) noexcept { markThrough(last, position); }
};

/// The generic grammar of URLs, in hooks that a handler may replace, and a body for each operation of IScheme that
/// reads the grammar through those hooks alone. It keeps nothing between calls, so any number of threads may share it.
class VORN_API SchemeBase {
 public:
  /// With the empty name it parses the texts that have no scheme.
  explicit SchemeBase(std::u16string_view name) : name_(name) {}
  SchemeBase(const SchemeBase&) = default;
  SchemeBase(SchemeBase&&) noexcept = default;
  SchemeBase& operator=(const SchemeBase&) = default;
  SchemeBase& operator=(SchemeBase&&) noexcept = default;
  virtual ~SchemeBase() = default;

  /// The scheme name within `text`; empty if it has none. A single character before the ':' is a drive, not a name.
  static std::u16string_view extractSchemeName(std::u16string_view text) noexcept;

  /// `url`, which has no port, with `port`.
  URL addDefaultPort(const URL& url, uint32_t port) const;
  /// As IScheme_equal, but a missing port counts as `port`.
  bool equalWithDefaultPort(const URL& a, const URL& b, uint32_t port, bool base) const;

  std::u16string_view IScheme_schemeName() const noexcept { return name_; }
  WString IScheme_createURLString(std::u16string_view specific) const;
  /// A text of another scheme comes back broken.
  URL IScheme_parseURL(const WString& text, bool possiblyFragment) const;
  /// A ".." that would lead above the start of the path is dropped.
  URL IScheme_normalizeURL(const URL& url) const;
  /// Compares normalised texts; only the scheme name may differ in case.
  bool IScheme_equal(const URL& a, const URL& b, bool base) const;
  WString IScheme_escape(std::u16string_view text, bool possiblyFragment) const;
  void IScheme_reservedSymbols(halvo::Vector<char16_t>& out, bool possiblyFragment) const;

  /// These two find nothing.
  InterfacePtr<IFile> IScheme_openURL(const URL& url, int32_t mode) const;
  InterfacePtr<IFileStat> IScheme_findFile(const URL& url, const char16_t* mask) const;
  /// These two raise FileException.
  void IScheme_createDirectory(const URL& url) const;
  void IScheme_remove(const URL& url, const char16_t* mask) const;

 protected:
  static constexpr size_t kNoLimit = SIZE_MAX;

  /// The flags of copyPart.
  static constexpr int kLowerCase = 1;
  static constexpr int kForwardSlashes = 2;

  /// The characters that separate the segments of a path.
  virtual std::u16string_view pathSeparator() const;
  /// The characters that end a segment.
  virtual std::u16string_view reservedSymbols(bool possiblyFragment) const;

  /// Each of these marks the parts of its stretch of the text and moves past it. False ends the parse, because the hook
  /// rejects the text or because none is left.
  virtual bool parseScheme(URLScan& scan) const;
  /// Begins after the "//".
  virtual bool parseAuthority(URLScan& scan) const;
  /// The path ends at `limit` at the latest.
  virtual bool parsePath(URLScan& scan, size_t limit) const;
  virtual bool parseParams(URLScan& scan) const;
  virtual bool parseFragment(URLScan& scan) const;

  /// Moves past a drive or a share, if this URL can have one.
  virtual void parseVolume(URLScan& scan) const;

  /// Whether '#' is reserved and opens a fragment.
  bool takesFragment(bool possiblyFragment) const noexcept { return possiblyFragment || !fragmentOnRequest_; }
  /// With false, '#' opens a fragment even in a URL that doesn't ask for it.
  void setFragmentOnRequest(bool onRequest) noexcept { fragmentOnRequest_ = onRequest; }

  static void skipSpaces(URLScan& scan) noexcept;
  /// Moves to the next reserved symbol, or to the end.
  void getNextPathSegment(URLScan& scan) const;
  /// Moves onto the drive letter of a path such as "/C:/x".
  static void toVolumePosition(URLScan& scan, std::u16string_view separators) noexcept;
  /// Moves past "C:", or with `allowShare` past "//server/share".
  void skipVolume(URLScan& scan, bool allowShare) const;

  /// Appends a part of `source` to `text`, and marks it there.
  static void copyPart(const URL& source, int part, int flags, WString& text, URL::Marks& marks);

 private:
  void parse(URLScan& scan) const;
  bool parseLocation(URLScan& scan) const;
  bool precedesPassword(URLScan scan) const;

  WString name_;
  bool fragmentOnRequest_ = true;
};

/// Implements the IScheme operations of `Interface`, which is IScheme or ISchemeEx, by those of SchemeBase.
template <class Interface>
class VORN_API SchemeImpl : public Interface, public SchemeBase {
 public:
  using Interfaces = InterfaceList<Interface>;

  std::u16string_view schemeName() override { return IScheme_schemeName(); }
  WString createURLString(std::u16string_view specific) override { return IScheme_createURLString(specific); }
  URL parseURL(const WString& text, bool possiblyFragment) override { return IScheme_parseURL(text, possiblyFragment); }
  URL normalizeURL(const URL& url) override { return IScheme_normalizeURL(url); }
  bool equal(const URL& a, const URL& b, bool base) override { return IScheme_equal(a, b, base); }
  WString escape(const WString& text, bool possiblyFragment) override { return IScheme_escape(text, possiblyFragment); }
  void reservedSymbols(halvo::Vector<char16_t>& out, bool possiblyFragment) override {
    IScheme_reservedSymbols(out, possiblyFragment);
  }
  InterfacePtr<IFile> openURL(const URL& url, int32_t mode) override { return IScheme_openURL(url, mode); }
  InterfacePtr<IFileStat> findFile(const URL& url, const char16_t* mask) override {
    return IScheme_findFile(url, mask);
  }
  void createDirectory(const URL& url) override { IScheme_createDirectory(url); }
  void remove(const URL& url, const char16_t* mask) override { IScheme_remove(url, mask); }

 protected:
  explicit SchemeImpl(std::u16string_view name) : SchemeBase(name) {}

  using SchemeBase::reservedSymbols;
};

}  // namespace vorn
