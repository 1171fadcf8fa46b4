#pragma once

#include <cstddef>
#include <cstdint>

#include <halvo/vector.h>
#include <tsu/export.h>
#include <vorn/base/io/file.h>
#include <vorn/base/io/file_stat.h>
#include <vorn/base/io/url.h>

// Everyday work on the files of any scheme, through the current process's file-system service. Unless a function says
// otherwise, a FileException becomes a result of false, null or 0.

namespace vorn {

VORN_API InterfacePtr<IFileStat> get_file_stat(const URL& url);

/// With a mask, whether anything in the folder `url` matches it.
VORN_API bool file_exists(const URL& url, const char16_t* mask = nullptr);

/// The time of the last write, in the system's time zone.
VORN_API bool get_file_date(const URL& url, Date& date);

VORN_API uint64_t get_file_size(const URL& url);
VORN_API uint64_t get_total_files_size(const halvo::Vector<URL>& urls);

/// Reads a whole file without decoding it: a wide text takes the bytes in pairs, and ignores an odd last one. `date`,
/// unless null, receives the time of the last write.
VORN_API bool get_text_from_file(const URL& url, CString& text, Date* date = nullptr);
VORN_API bool get_text_from_file(const URL& url, WString& text, Date* date = nullptr);
/// The same for an open file, whose position stays. False for null.
VORN_API bool get_text_from_file(InterfacePtr<IFileEx> file, WString& text);

/// These make up to ten attempts, 100 ms apart. A full device is thrown at once.
VORN_API bool move_file_with_wait(const URL& from, const URL& to);
VORN_API bool remove_file_with_wait(const URL& url);

/// True if the file is there afterwards. An existing one keeps its content.
VORN_API bool create_file_if_not_exist(const URL& url);

/// Opens a file behind a buffer, or behind none if `bufferSize` is 0. Failures are thrown.
VORN_API InterfacePtr<IFile> create_buffered_file_for(const URL& url, size_t bufferSize, int32_t mode);
/// Others may read the file meanwhile.
VORN_API InterfacePtr<IFile> create_buffered_file_for_read(const URL& url, size_t bufferSize);
/// The file is emptied or created.
VORN_API InterfacePtr<IFile> create_buffered_file_for_write(const URL& url, size_t bufferSize);

/// Appends the URLs of the files, not folders, that match. Failures are thrown.
VORN_API void find_files_by_mask(const URL& folder, const char16_t* mask, halvo::Vector<URL>& out);

/// A size for people to read, such as "1.5 KB", in the thread's language and number format.
VORN_API WString file_size_to_str(uint64_t bytes);

/// The spelling by which other systems take paths of 260 characters or more: `\\?\C:\dir` or `\\?\UNC\server\share`.
/// It names nothing here.
VORN_API WString to_long_path(std::u16string_view path);

}  // namespace vorn
