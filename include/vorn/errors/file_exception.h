#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>
#include <string_view>

#include <vorn/base/io/url.h>
#include <vorn/base/source_place.h>
#include <vorn/errors/coded_exception.h>

namespace vorn {

enum class FileError : int32_t {
  None = 0,
  FileNotFound = 1,
  DirNotFound = 2,
  BadPath = 3,
  Access = 4,
  Sharing = 5,
  Lock = 6,
  DeviceFull = 7,
  Failure = 8,
  TempFileName = 9,
};

/// An operation on a file or folder of any scheme has failed. The description shows URLs without their user name and
/// password; the place of the raise is kept apart from it.
class VORN_API FileException : public CodedException<FileException, FileError> {
 public:
  static constexpr GUID kClsid = "9db1fa37-b455-4f3f-b8dd-7de0ea7d6da3"_guid;

  FileException();
  FileException(Error error, const URL& url, std::u16string_view detail = {},
                const SourcePlace& place = std::source_location::current());
  FileException(Error error, const URL& url, IExceptionObject* inner,
                const SourcePlace& place = std::source_location::current());
  /// A failed copy, or move. Its url() is empty, and its description leaves the detail out.
  FileException(Error error, bool copy, const URL& from, const URL& to, std::u16string_view detail = {},
                const SourcePlace& place = std::source_location::current());

  const URL& url() const noexcept { return url_; }
  /// What the system or the caller had to add.
  const WString& detail() const noexcept { return detail_; }
  /// "path(line)", then ": " and the detail if there is one.
  const WString& place() const noexcept { return place_; }

  void serialize(IOutPersistenceStorage* storage) const;
  void deserialize(IInPersistenceStorage* storage);

 private:
  URL url_;
  WString detail_;
  WString place_;
};

/// The exception for a system error number or storage HRESULT. Its detail is os_detail() of that number, then ", "
/// and `extra` unless that is null.
VORN_API FileException create_file_exception(const URL& url, int32_t systemError, const char16_t* extra = nullptr,
                                             const SourcePlace& place = std::source_location::current());
[[noreturn]] VORN_API void throw_file_exception(const URL& url, int32_t systemError, const char16_t* extra = nullptr,
                                                const SourcePlace& place = std::source_location::current());

/// Throws the error and detail of `original` anew, for another URL or for a copy or move.
[[noreturn]] VORN_API void rethrow_file_exception(const FileException& original, const URL& url,
                                                  const SourcePlace& place = std::source_location::current());
[[noreturn]] VORN_API void rethrow_file_exception(const FileException& original, bool copy, const URL& from,
                                                  const URL& to,
                                                  const SourcePlace& place = std::source_location::current());

/// Failure: the file can't perform `operation`.
[[noreturn]] VORN_API void throw_unexpected_call(const URL& url, const char16_t* operation,
                                                 const SourcePlace& place = std::source_location::current());

/// Failure: `operation` was given a bad value for `parameter`.
[[noreturn]] VORN_API void throw_wrong_parameter(const URL& url, const char16_t* operation, const char16_t* parameter,
                                                 const SourcePlace& place = std::source_location::current());

/// Failure: the local `path`, narrow in the system code page, names something other than a folder.
[[noreturn]] VORN_API void throw_not_a_directory(std::u16string_view path,
                                                 const SourcePlace& place = std::source_location::current());
[[noreturn]] VORN_API void throw_not_a_directory(std::string_view path,
                                                 const SourcePlace& place = std::source_location::current());

/// BadPath: no handler serves the URL's scheme.
[[noreturn]] VORN_API void throw_bad_scheme(const URL& url, const SourcePlace& place = std::source_location::current());

/// FileNotFound: the URL should have matched one file and matched `count`.
[[noreturn]] VORN_API void throw_file_ambiguous(const URL& url, size_t count,
                                                const SourcePlace& place = std::source_location::current());

/// Failure: the file is too long.
[[noreturn]] VORN_API void throw_file_toolong(const URL& url,
                                              const SourcePlace& place = std::source_location::current());

/// Failure: the security profile doesn't allow the operation.
[[noreturn]] VORN_API void throw_secprofile_access_denied(const URL& url,
                                                          const SourcePlace& place = std::source_location::current());
[[noreturn]] VORN_API void throw_secprofile_file_read_denied(
    const URL& url, const SourcePlace& place = std::source_location::current());
[[noreturn]] VORN_API void throw_secprofile_file_write_denied(
    const URL& url, const SourcePlace& place = std::source_location::current());
[[noreturn]] VORN_API void throw_secprofile_url_parse_error(const URL& url,
                                                            const SourcePlace& place = std::source_location::current());

}  // namespace vorn
