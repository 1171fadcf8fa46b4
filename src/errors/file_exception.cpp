/*
 * Builds and throws the exceptions for failed file operations. A system error number is sorted
 * into a FileError by the tables below, and that error picks the text of the description. Beside
 * the description, which shows URLs in their securePresentation form, an exception keeps the bare
 * detail and a place text with source file and line. The throw functions at the end differ mainly
 * in the error and detail that they choose; the rethrow functions build a new exception from the
 * reason and detail of an earlier one.
 */
#include <algorithm>

#include <tsu/utf8.h>
#include <vorn/errors/exception_class.h>
#include <vorn/errors/exceptions.h>
#include <vorn/errors/file_exception.h>
#include <vorn/resources/texts.h>
#include <vorn/text/printf.h>
#include <vorn/text/split.h>

#include "resources/own_texts.h"

namespace vorn {
namespace {

const ExceptionClass<FileException> kFileExceptionClass;

constexpr Exception::Categories kFileCategories = Exception::categoryOf(Exception::kFileCategory);

constexpr const char* kKeys[] = {
    "IDS_FERROR_FILENOTFOUND", "IDS_FERROR_DIRNOTFOUND", "IDS_FERROR_BADPATH",
    "IDS_FERROR_ACCESS",       "IDS_FERROR_SHARING",     "IDS_FERROR_LOCK",
    "IDS_FERROR_DEVICEFULL",   "IDS_FERROR_FAILURE",     "IDS_FERROR_GETTMPFILENAME",
};

// System error numbers, then the HRESULTs of structured storages.
constexpr uint32_t kFileNotFoundErrors[] = {2, 6, 18, 107};
constexpr uint32_t kDirNotFoundErrors[] = {3};
constexpr uint32_t kBadPathErrors[] = {15,  17,  34,  52,  53,  55,  67,  70,  85,         111,       123,
                                       124, 125, 144, 154, 161, 206, 208, 267, 0x80030009, 0x800300FC};
constexpr uint32_t kAccessErrors[] = {5,  12, 19, 29,  54,  58,  64,         65,        71,
                                      80, 82, 86, 170, 183, 999, 0x80030005, 0x80030050};
constexpr uint32_t kSharingErrors[] = {32, 0x80030020};
constexpr uint32_t kLockErrors[] = {33, 108, 167, 0x80030021};
constexpr uint32_t kDeviceFullErrors[] = {39, 112, 0x80030070};

// The first list that holds a number decides. No number is in two lists now, so their order
// doesn't matter; a number added to a second list would make it matter.
constexpr std::pair<FileError, std::span<const uint32_t>> kSystemErrors[] = {
    {FileError::FileNotFound, kFileNotFoundErrors}, {FileError::DirNotFound, kDirNotFoundErrors},
    {FileError::BadPath, kBadPathErrors},           {FileError::Access, kAccessErrors},
    {FileError::Sharing, kSharingErrors},           {FileError::Lock, kLockErrors},
    {FileError::DeviceFull, kDeviceFullErrors},
};

// For example, 32 gives Sharing and 3 gives DirNotFound. A number in none of the lists, such as 1,
// gives Failure.
FileError file_error_of(int32_t systemError) {
  for (const auto& [error, numbers] : kSystemErrors) {
    // The cast is needed for the HRESULTs: 0x80030020 arrives as the negative -2147287008 and
    // matches its entry only as unsigned.
    if (std::ranges::count(numbers, static_cast<uint32_t>(systemError)) != 0) return error;
  }
  return FileError::Failure;
}

// With all three parts the result reads "text 'url'. detail". The URL is left out when there is no
// text for it to follow.
WString describe_file(WString text, const URL& url, std::u16string_view detail) {
  if (!text.empty() && !url.empty()) string_printf(text, u" '%s'", url.securePresentation().c_str());
  if (!detail.empty()) {
    text += u". ";
    text += detail;
  }
  return text;
}

WString describe_transfer(const WString& reason, bool copy, const URL& from, const URL& to) {
  // Without a reason the whole description stays empty, rather than a sentence with a gap.
  if (reason.empty()) return {};
  // The arguments fill the text's placeholders in this order: the copy or move word, source,
  // target, reason.
  return format_own_wstring("IDS_FERROR_COPY_MOVE",
                            load_own_wstring(copy ? "IDS_FERROR_COPY" : "IDS_FERROR_MOVE").c_str(),
                            from.securePresentation().c_str(), to.securePresentation().c_str(), reason.c_str());
}

WString describe_place(const SourcePlace& place, std::u16string_view detail = {}) {
  WString text;
  string_printf(text, u"%s(%u)", skip_absolute_path(place.path().c_str()), place.line());
  if (!is_blank_string(detail)) {
    text += u": ";
    text += detail;
  }
  return text;
}

[[noreturn]] void throw_failure(const URL& url, const char* detailKey, const SourcePlace& place) {
  throw FileException(FileError::Failure, url, load_own_wstring(detailKey), place);
}

}  // namespace

// Has no error, URL, detail or place; deserialize can fill these in later.
FileException::FileException() : CodedException(Error::None, {}, nullptr, kStandardErrorUiHelper, kFileCategories) {}

FileException::FileException(Error error, const URL& url, std::u16string_view detail, const SourcePlace& place)
    : CodedException(error, describe_file(describe(error, kKeys), url, detail), nullptr, kStandardErrorUiHelper,
                     kFileCategories),
      url_(url),
      detail_(detail),
      place_(describe_place(place, detail)) {}

// Here a cause takes the place of a detail: detail_ isn't set, and place_ ends in ": " with
// nothing after it.
FileException::FileException(Error error, const URL& url, IExceptionObject* inner, const SourcePlace& place)
    : CodedException(error, describe_file(describe(error, kKeys), url, {}), inner, kStandardErrorUiHelper,
                     kFileCategories),
      url_(url),
      place_(describe_place(place) + u": ") {}

// The two URLs are kept only within the description, as url_ isn't set from either. The detail
// isn't part of the description and is found in detail_ and place_ alone.
FileException::FileException(Error error, bool copy, const URL& from, const URL& to, std::u16string_view detail,
                             const SourcePlace& place)
    : CodedException(error, describe_transfer(describe(error, kKeys), copy, from, to), nullptr, kStandardErrorUiHelper,
                     kFileCategories),
      detail_(detail),
      place_(describe_place(place, detail)) {}

// The order of the fields is the record's layout; deserialize must list the same ones in the same
// order.
void FileException::serialize(IOutPersistenceStorage* storage) const {
  put_exception_record(storage, *this, code_, url_, detail_, place_);
}

void FileException::deserialize(IInPersistenceStorage* storage) {
  get_exception_record(storage, *this, code_, url_, detail_, place_);
}

FileException create_file_exception(const URL& url, int32_t systemError, const char16_t* extra,
                                    const SourcePlace& place) {
  WString detail;
  // The result can be ignored: without a system message the detail still holds the number. Error 5
  // with an extra "x" gives "5(0x00000005): message, x".
  os_detail(systemError, detail);
  if (extra) string_printf(detail, u", %s", extra);
  return {file_error_of(systemError), url, detail, place};
}

void throw_file_exception(const URL& url, int32_t systemError, const char16_t* extra, const SourcePlace& place) {
  throw create_file_exception(url, systemError, extra, place);
}

// Throws a new exception rather than the original: reason and detail are taken over, while URL and
// place are the caller's. The original's cause and stack trace aren't passed on.
void rethrow_file_exception(const FileException& original, const URL& url, const SourcePlace& place) {
  throw FileException(original.reason(), url, original.detail(), place);
}

void rethrow_file_exception(const FileException& original, bool copy, const URL& from, const URL& to,
                            const SourcePlace& place) {
  throw FileException(original.reason(), copy, from, to, original.detail(), place);
}

void throw_unexpected_call(const URL& url, const char16_t* operation, const SourcePlace& place) {
  throw FileException(FileError::Failure, url, format_own_wstring("IDS_FERROR_UNEXPECTED", operation), place);
}

void throw_wrong_parameter(const URL& url, const char16_t* operation, const char16_t* parameter,
                           const SourcePlace& place) {
  // The parameter goes before the operation here, the reverse of this function's own order,
  // because the text's placeholders expect it so.
  throw FileException(FileError::Failure, url, format_own_wstring("IDS_FERR_BADMODE", parameter, operation), place);
}

void throw_not_a_directory(std::u16string_view path, const SourcePlace& place) {
  throw_failure(URL(u"file", path), "IDS_FERR_NOTADIR", place);
}

void throw_not_a_directory(std::string_view path, const SourcePlace& place) {
  throw_not_a_directory(tsu::from_utf8(path), place);
}

void throw_bad_scheme(const URL& url, const SourcePlace& place) {
  // Reported as BadPath, so a handler that goes by the reason treats it like a malformed path and
  // not as a general failure.
  throw FileException(FileError::BadPath, url, load_own_wstring("IDS_FERR_BADSCHEME"), place);
}

void throw_file_ambiguous(const URL& url, size_t count, const SourcePlace& place) {
  // A count of 0 or 1 gives a plain FileNotFound; from 2 on the detail says that the name is
  // ambiguous, but the reason stays the same.
  const WString detail = count > 1 ? load_own_wstring("IDS_FERR_FILEAMBIGUOUS") : WString();
  throw FileException(FileError::FileNotFound, url, detail, place);
}

void throw_file_toolong(const URL& url, const SourcePlace& place) { throw_failure(url, "IDS_FERR_TOOLONGFILE", place); }

// This and the next three differ only in their detail text. Their reason is Failure, not Access,
// so handlers can't tell them apart by the reason.
void throw_secprofile_access_denied(const URL& url, const SourcePlace& place) {
  throw_failure(url, "IDS_FERR_SECPROFILE_ACCESS_DENIED", place);
}

void throw_secprofile_file_read_denied(const URL& url, const SourcePlace& place) {
  throw_failure(url, "IDS_FERR_SECPROFILE_FILE_READ_DENIED", place);
}

void throw_secprofile_file_write_denied(const URL& url, const SourcePlace& place) {
  throw_failure(url, "IDS_FERR_SECPROFILE_FILE_WRITE_DENIED", place);
}

void throw_secprofile_url_parse_error(const URL& url, const SourcePlace& place) {
  throw_failure(url, "IDS_FERR_SECPROFILE_URL_PARSE_ERROR", place);
}

}  // namespace vorn
