#pragma once

#include <span>

#include <halvo/vector.h>
#include <vorn/base/strings.h>

namespace vorn {

/// The fields between any of the `delimiters`: n delimiters give n + 1 fields, empty ones included.
VORN_API halvo::Vector<CString> string_split(std::string_view text, std::string_view delimiters);
VORN_API halvo::Vector<WString> string_split(std::u16string_view text, std::u16string_view delimiters);

/// As `string_split`, without the empty fields.
VORN_API halvo::Vector<CString> string_tokenize(std::string_view text, std::string_view delimiters);
VORN_API halvo::Vector<WString> string_tokenize(std::u16string_view text, std::u16string_view delimiters);

/// The same two, for half-open ranges.
template <class Ch>
auto string_split(const Ch* first, const Ch* last, const Ch* delimitersFirst, const Ch* delimitersLast) {
  return string_split(std::basic_string_view(first, last), {delimitersFirst, delimitersLast});
}
template <class Ch>
auto string_tokenize(const Ch* first, const Ch* last, const Ch* delimitersFirst, const Ch* delimitersLast) {
  return string_tokenize(std::basic_string_view(first, last), {delimitersFirst, delimitersLast});
}

VORN_API CString string_join(std::span<const CString> parts, std::string_view separator);
VORN_API WString string_join(std::span<const WString> parts, std::u16string_view separator);

/// The part of `text` without the white space at its start, or at its end.
VORN_API std::u16string_view trim_left_view(std::u16string_view text) noexcept;
VORN_API std::u16string_view trim_right_view(std::u16string_view text) noexcept;

/// `text` without the white space at either end, as a part of it or as a copy.
VORN_API std::u16string_view trim_view(std::u16string_view text) noexcept;
VORN_API WString trim(std::u16string_view text);

/// Whether `text` is empty or all white space.
inline bool is_blank_string(std::u16string_view text) noexcept { return trim_left_view(text).empty(); }

/// Takes "C:\dir\file.txt" apart into "C:", "\dir\", "file" and ".txt". Either slash separates folders, and the
/// extension begins at the last dot after them. `path` may be one of the outputs.
VORN_API void string_splitpath(std::string_view path, CString& drive, CString& folder, CString& name,
                               CString& extension);
VORN_API void string_splitpath(std::u16string_view path, WString& drive, WString& folder, WString& name,
                               WString& extension);

/// Puts a path together, adding the ':', '/' and '.' that a non-empty part lacks. Only the first unit of `drive`
/// counts.
VORN_API CString string_makepath(std::string_view drive, std::string_view folder, std::string_view name,
                                 std::string_view extension);
VORN_API WString string_makepath(std::u16string_view drive, std::u16string_view folder, std::u16string_view name,
                                 std::u16string_view extension);

}  // namespace vorn
