/*
 * Carries out the operations of the "file" scheme on the disk. URLs are turned into system paths,
 * platform functions do the work, and their error codes come back as exceptions that name the
 * URLs. Finding and removing share one reading of URL and mask, in which the mask may also be the
 * last segment of the URL. Moving refuses folders, while renaming accepts them and, where a folder
 * is involved, replaces an existing target in several steps.
 */
#include "files/schemes/file_scheme.h"

#include <optional>
#include <string>

#include <vorn/base/com/guid_forms.h>
#include <vorn/base/com/uuid.h>
#include <vorn/errors/file_exception.h>
#include <vorn/resources/texts.h>

#include "files/disk/disk_files.h"
#include "files/disk/disk_status.h"
#include "files/disk/local_path.h"
#include "files/schemes/removal.h"
#include "platform/files/file_system.h"
#include "platform/system_error.h"
#include "url/separators.h"

namespace vorn {
namespace {

using platform::ErrorCode;
using platform::FileKind;
using platform::FileStatus;
using platform::Links;

/// What to look for: the URL itself if the mask is empty, otherwise its entries.
struct Search {
  URL url;
  WString mask;
};

std::optional<Search> search_for(const URL& url, const WString& mask) {
  if (!url.broken()) return Search{url, mask};
  const size_t separator = url.content().find_last_of(kSeparators);
  if (!mask.empty() || separator == WString::npos) return std::nullopt;
  Search search{URL(url.content().substr(0, separator)), url.content().substr(separator + 1)};
  return search.url.broken() ? std::nullopt : std::optional(std::move(search));
}

/// The path of a broken URL is only the beginning of what was meant, and so names some other file.
void refuse_broken(const URL& url) {
  if (url.broken()) throw FileException(FileError::BadPath, url);
}

void refuse_folder(IFileStat* found, const URL& url) {
  if (found && (found->attributes() & kAttributeFolder)) {
    throw FileException(FileError::BadPath, url, load_own_wstring("IDS_FERR_ISADIR"));
  }
}

enum class Transfer { Copy, Move };

void check_transfer(ErrorCode error, Transfer transfer, const URL& from, const URL& to) {
  if (error == 0) return;
  rethrow_file_exception(create_file_exception({}, static_cast<int32_t>(error)), transfer == Transfer::Copy, from, to);
}

void create_folders(std::u16string_view path) {
  const URL url(kFileScheme, path);
  const std::string native = native_path_of(url);
  FileStatus status;
  ErrorCode error = platform::file_status(native, Links::Follow, status);
  if (error == platform::kErrorPathNotFound) {
    // Without any separator the position wraps round to 0, which leaves no parent and ends the
    // recursion.
    const std::u16string_view parent = without_trailing_separators(path.substr(0, path.find_last_of(kSeparators) + 1));
    if (!parent.empty()) create_folders(parent);
  }
  if (error != 0) {
    // This is tried whatever the reason the status failed for, so the error reported is that of
    // the creation.
    error = platform::create_folder(native);
    if (error == 0) return;
    if (error != platform::kErrorAlreadyExists) throw_file_exception(url, static_cast<int32_t>(error));
    // Somebody else was faster, or the name is a link that leads nowhere.
    error = platform::file_status(native, Links::Follow, status);
  }
  // A file in the place of the folder ends here, and so does a link that leads nowhere.
  if (error != 0 || status.kind != FileKind::Folder) throw_not_a_directory(path);
}

/// Whether the system can't put `from` in the place of `to` in one step, because either is a folder.
bool is_in_the_way(const std::string& to, const std::string& from) {
  FileStatus source, target;
  // If either path can't be examined, the plain move runs and reports the error itself.
  if (platform::file_status(to, Links::Keep, target) != 0) return false;
  if (platform::file_status(from, Links::Keep, source) != 0) return false;
  // Two paths of one and the same file are left to the plain move, as setting the target aside
  // would take the source away with it.
  return source.identity != target.identity && (source.kind == FileKind::Folder || target.kind == FileKind::Folder);
}

std::string unused_name_beside(const std::string& path) {
  // The name stays in the same folder, so that stepping aside is a mere change of name. "/a/b"
  // becomes "/a/" followed by a new UUID.
  return path.substr(0, path.rfind('/') + 1).append(to_cstring(create_UUID()));
}

}  // namespace

InterfacePtr<IFile> FileScheme::openURL(const URL& url, int32_t mode) { return open_disk_file(url, mode); }

InterfacePtr<IFileStat> FileScheme::findFile(const URL& url, const char16_t* mask) {
  const std::optional<Search> search = search_for(url, mask);
  if (!search) return nullptr;
  InterfacePtr<IFileStat> found = create_file_stat(search->url, search->mask.c_str());
  // With a mask, finding no entry is the answer. Without one, the URL itself gets a second try as
  // a single file.
  return found || !search->mask.empty() ? found : create_single_file_stat(search->url);
}

void FileScheme::createDirectory(const URL& url) {
  refuse_broken(url);
  const std::u16string_view path = without_trailing_separators(url.span(URL::Volume, URL::Extension));
  // The path of a root is empty once trimmed, and there is nothing to create.
  if (!path.empty()) create_folders(path);
}

void FileScheme::remove(const URL& url, const char16_t* mask) {
  const std::optional<Search> search = search_for(url, mask);
  if (!search) return;
  WString path = search->url.fullPathName();
  if (!search->mask.empty()) {
    // Normalising leaves no path of "." or "a/..", and the mask must not fall on the root instead.
    if (path.empty()) throw FileException(FileError::BadPath, url);
    if (!ends_with_separator(path)) path += u'/';
    return remove_matches(path + search->mask);
  }
  const std::u16string_view named = without_trailing_separators(path);
  // A path of separators alone, such as "/", trims to nothing, so a request to remove the root is
  // refused.
  if (named.empty() && !path.empty()) throw FileException(FileError::BadPath, url);
  remove_matches(named);
}

void FileScheme::copy(const URL& from, const URL& to) {
  const std::string source = native_path_of(from);
  check_transfer(platform::copy_file(source, native_path_of(to)), Transfer::Copy, from, to);
}

void FileScheme::move(const URL& from, const URL& to) {
  refuse_broken(from);
  refuse_broken(to);
  const InterfacePtr<IFileStat> source = findFile(from, nullptr);
  if (!source) throw FileException(FileError::FileNotFound, from);
  refuse_folder(source.get(), from);
  // A target that doesn't exist yet gives null, which passes.
  refuse_folder(findFile(to, nullptr).get(), to);
  check_transfer(platform::move_file(native_path_of(from), native_path_of(to)), Transfer::Move, from, to);
}

void FileScheme::rename(const URL& from, const URL& to) {
  refuse_broken(from);
  refuse_broken(to);
  IFileSystem* service = current_file_system_service();
  if (!service || !service->exists(from)) throw FileException(FileError::DirNotFound, from);

  const std::string source = native_path_of(from.normalize());
  const std::string target = native_path_of(to.normalize());
  if (!is_in_the_way(target, source)) {
    return check_transfer(platform::move_file(source, target), Transfer::Move, from, to);
  }

  // The old target steps aside, and goes only once the new one is in its place.
  const std::string aside = unused_name_beside(target);
  check_transfer(platform::move_file(target, aside), Transfer::Move, from, to);
  const ErrorCode error = platform::move_file(source, target);
  // Puts the old target back. The result is ignored so that the caller gets the error that stopped
  // the rename.
  if (error != 0) static_cast<void>(platform::move_file(aside, target));
  check_transfer(error, Transfer::Move, from, to);
  // By now the rename has taken effect, and a failure to remove the old target doesn't undo it.
  remove_tree(aside, to);
}

}  // namespace vorn
