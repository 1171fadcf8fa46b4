#pragma once

#include <cstddef>
#include <cstdint>

#include <halvo/vector.h>
#include <tsu/export.h>
#include <vorn/base/strings.h>

namespace vorn {

class ListInStream;
class ListOutStream;

/// The name of a file, stream or storage: a text and the positions that divide it into parts.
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

  /// Takes the fields as they are. `parsed` says that the marks come from the handler of a scheme.
  URL(WString text, bool possiblyFragment, Marks marks, bool parsed) noexcept;

  /// The URL of a text that no handler has parsed: all of it is the Rest.
  static URL unparsed(WString text, bool possiblyFragment = false);

  const WString& content() const noexcept { return text_; }

  /// The text of `count` parts from `first` on; empty for a URL without marks.
  WString part(int first, int count = 1) const;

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

  /// The text with "XXXXX" for the user name and the password; empty for a URL without marks.
  WString secureContent() const;

  /// The bytes that a cache should charge for this value.
  size_t memorySize() const noexcept;

  /// The stored form is the list {text, possiblyFragment}.
  void serialize(ListOutStream& out) const;
  void deserialize(ListInStream& in);

 private:
  WString parts(Part first, Part last) const { return part(first, last - first + 1); }
  std::u16string_view view(int first, int count = 1) const noexcept;
  bool isBlank(Part part) const noexcept;

  WString text_;
  Marks marks_;
  bool parsed_ = false;
  bool possiblyFragment_ = false;
};

}  // namespace vorn
