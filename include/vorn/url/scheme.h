#pragma once

#include <cstdint>
#include <string_view>

#include <halvo/vector.h>
#include <vorn/base/io/file_system.h>

namespace vorn {

/// The schemes that every process has.
inline constexpr std::u16string_view kFileScheme = u"file";
inline constexpr std::u16string_view kSafeFileScheme = u"sfile";
inline constexpr std::u16string_view kResourceScheme = u"oxres";

/// The handler of a URL scheme: its grammar, and the operations on what its URLs name (see IFileSystem). All threads
/// share a registered handler. SchemeImpl has a body for every operation.
struct IScheme : IUnknown {
  static constexpr GUID kIid = "3a6c2187-45c3-11d4-985d-008048da1252"_guid;

  /// Valid while the handler lives.
  virtual std::u16string_view schemeName() = 0;
  /// The text of a URL from what follows its "://".
  virtual WString createURLString(std::u16string_view specific) = 0;
  virtual URL parseURL(const WString& text, bool possiblyFragment) = 0;
  virtual URL normalizeURL(const URL& url) = 0;
  /// With `base`, fragments don't count.
  virtual bool equal(const URL& a, const URL& b, bool base) = 0;
  /// Writes '%' and the reserved symbols as escapes.
  virtual WString escape(const WString& text, bool possiblyFragment) = 0;
  /// Appends the reserved symbols to `out`, and sorts all of it.
  virtual void reservedSymbols(halvo::Vector<char16_t>& out, bool possiblyFragment) = 0;

  virtual InterfacePtr<IFile> openURL(const URL& url, int32_t mode) = 0;
  virtual InterfacePtr<IFileStat> findFile(const URL& url, const char16_t* mask) = 0;
  virtual void createDirectory(const URL& url) = 0;
  virtual void remove(const URL& url, const char16_t* mask) = 0;
};

/// A handler that copies and moves between its own URLs by itself.
struct ISchemeEx : IScheme {
  using Base = IScheme;
  static constexpr GUID kIid = "94bde991-bc08-41cd-94b1-63e890e4834f"_guid;

  virtual void copy(const URL& from, const URL& to) = 0;
  virtual void move(const URL& from, const URL& to) = 0;
};

/// Offered by the "file" handler.
struct IFileRename : IUnknown {
  static constexpr GUID kIid = "37304702-7777-4867-a211-6a4084beabd8"_guid;

  /// Gives the file or folder `from` the name `to`, replacing whatever has that name. Raises FileException.
  virtual void rename(const URL& from, const URL& to) = 0;
};

}  // namespace vorn
