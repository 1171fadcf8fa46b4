#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <halvo/vector.h>
#include <tsu/export.h>
#include <vorn/base/strings.h>

namespace vorn {

class ListInStream;
class ListOutStream;

/// The name of a file, stream or storage: a text and the positions that divide it into parts.
///
/// The handler that the calling thread sees for the scheme name does the parsing (see IFileSystem::findScheme); without
/// a process there is none. No text is an error: what can't be placed makes the URL broken().
///
/// The class is declared this low because exceptions and files carry it. Whatever needs a handler is defined in the
/// `url` area.
class VORN_API URL {
 public:
  /// The parts in text order, with what each holds of `net://u:p@[::1]:80/d/f.txt;x=1#top`.
  enum Part : int {
    Scheme,         ///< `net`
    SchemeMark,     ///< `:`
    AuthorityMark,  ///< `//`
    User,           ///< `u`
    PasswordMark,   ///< `:`
    Password,       ///< `p`
    LoginEnd,       ///< `@`
    HostOpen,       ///< `[`
    Host,           ///< `::1`
    HostClose,      ///< `]`
    PortMark,       ///< `:`
    Port,           ///< `80`
    Volume,         ///< A drive such as `C:`, or `//server/share`.
    Directory,      ///< `/d/`
    File,           ///< `f`
    ExtensionMark,  ///< `.`
    Extension,      ///< `txt`
    ParamsMark,     ///< `;`
    Params,         ///< `x=1`
    FragmentMark,   ///< `#`
    Fragment,       ///< `top`
    Rest,           ///< Whatever the parser could not place.
    PartCount,
  };

  /// Part i runs from mark i to mark i + 1. There are no marks or kMarkCount of them, and they never decrease.
  using Marks = halvo::Vector<uint64_t>;
  static constexpr size_t kMarkCount = PartCount + 1;

  URL() = default;

  /// Parses a whole URL. If no handler serves its scheme, the result is unparsed().
  explicit URL(WString text, bool possiblyFragment = false);
  /// Null gives the empty URL.
  explicit URL(const char16_t* text, bool possiblyFragment = false);

  /// Parses `scheme://specific`, or `specific` alone if `scheme` is empty. A scheme without a handler gives the empty
  /// URL.
  URL(std::u16string_view scheme, std::u16string_view specific, bool possiblyFragment = false);
  /// The same; without it a pointer in second place would be taken for the flag.
  template <std::convertible_to<std::u16string_view> Name>
  URL(const Name& scheme, const char16_t* specific, bool possiblyFragment = false)
      : URL(std::u16string_view(scheme), WString::viewOf(specific), possiblyFragment) {}

  /// Takes the fields as they are. `parsed` says that the marks come from the handler of a scheme.
  URL(WString text, bool possiblyFragment, Marks marks, bool parsed) noexcept;

  /// The URL of a text that no handler has parsed: all of it is the Rest.
  static URL unparsed(WString text, bool possiblyFragment = false);

  /// The URL that a user means by `text`. A text without a scheme name becomes a "file" URL; with `checkPath` only if
  /// it begins at the root, a drive or a share, and a relative URL otherwise.
  static URL prepareURL(const WString& text, bool checkPath);

  const WString& content() const noexcept { return text_; }

  /// The text of `count` parts from `first` on; empty for a URL without marks.
  WString part(int first, int count = 1) const;

  /// The same without a copy; valid while this URL stays as it is.
  std::u16string_view view(int first, int count = 1) const noexcept;
  /// The parts from `first` to `last`, both included.
  std::u16string_view span(Part first, Part last) const noexcept { return view(first, last - first + 1); }

  WString scheme() const { return part(Scheme); }
  WString user() const { return part(User); }
  WString password() const { return part(Password); }
  WString login() const { return parts(User, LoginEnd); }
  WString host() const { return parts(HostOpen, HostClose); }
  WString port() const { return part(Port); }
  WString networkLocation() const { return parts(User, Port); }
  WString location() const { return parts(AuthorityMark, Params); }
  WString filePath() const { return parts(Volume, Directory); }
  WString file() const { return part(File); }
  WString ext() const { return part(Extension); }
  WString fileName() const { return parts(File, Extension); }
  WString fullPathName() const { return parts(Volume, Extension); }
  WString params() const { return part(Params); }
  WString fragment() const { return part(Fragment); }

  /// Gives kMarkCount zeros for a URL without marks.
  void marks(Marks& out) const;

  /// Whether '#' may open a fragment, instead of being an ordinary character.
  bool possiblyFragment() const noexcept { return possiblyFragment_; }
  bool parsed() const noexcept { return parsed_; }

  bool empty() const noexcept { return text_.empty(); }
  /// Whether the parser left something other than blanks unplaced.
  bool broken() const noexcept { return !isBlank(Rest); }
  bool absolute() const noexcept { return !isBlank(Scheme); }
  bool relative() const noexcept { return !absolute(); }

  /// This URL without its fragment.
  URL baseURL() const;
  /// Lower-cases the scheme name, writes '/' for '\', and folds ".", ".." and doubled separators. A broken or relative
  /// URL stays as it is.
  URL normalize() const;

  /// Resolves `other` against this URL, whose last segment is a file name that `other` replaces.
  URL combine(const URL& other) const { return implementCombine(other, false); }
  /// The same, but the last segment is a directory and stays.
  URL combinePath(const URL& other) const { return implementCombine(other, true); }
  /// The URL without a scheme that leads from this one to `target`; `target` itself if none does.
  URL getRelativeURL(const URL& target) const;

  /// Compares by the rules of the scheme. Broken URLs are equal only if their texts are.
  bool equal(const URL& other) const { return equal(other, false); }
  /// The same, ignoring fragments.
  bool equalBase(const URL& other) const { return equal(other, true); }

  /// Writes '%' and the symbols that `scheme` reserves as escapes. Without a handler the text stays as it is.
  static WString escape(const WString& text, std::u16string_view scheme, bool possiblyFragment = false);
  /// Decodes the escapes of printable ASCII characters, and no others.
  static WString unescape(std::u16string_view text);

  /// The normalised text to show to a user; of a "file" or "sfile" URL, the bare path.
  WString presentation() const { return internalPresentation(false); }
  /// The same with "XXXXX" for the user name and the password.
  WString securePresentation() const { return internalPresentation(true); }
  /// The text, not normalised, with "XXXXX" for the user name and the password; empty for a URL without marks.
  WString secureContent() const;

  /// The URL with its host in ASCII form, and without user information and volume. A host that can't be converted
  /// stays.
  URL toIDNA() const;
  /// The same with the host in Unicode form.
  URL fromIDNA() const;

  /// The bytes that a cache should charge for this value.
  size_t memorySize() const noexcept;

  /// The stored form is the list {text, possiblyFragment}; reading parses the text anew.
  void serialize(ListOutStream& out) const;
  void deserialize(ListInStream& in);

 private:
  static URL construct(std::u16string_view schemeName, WString text, bool possiblyFragment);
  URL implementCombine(const URL& other, bool pathIsDirectory) const;
  bool equal(const URL& other, bool base) const;
  WString internalPresentation(bool secure) const;

  WString parts(Part first, Part last) const { return WString(span(first, last)); }
  bool isBlank(Part part) const noexcept;

  WString text_;
  Marks marks_;
  bool parsed_ = false;
  bool possiblyFragment_ = false;
};

}  // namespace vorn
