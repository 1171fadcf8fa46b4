/*
 * Removes files and whole folder trees, depth first. Both entry points set up a Removal, let it
 * run to the end, and then call raiseFirstFailure(), which has to come last because failures are
 * only noted on the way. Below the top folder, entries are addressed by name relative to their
 * open parent, and URLs are built alongside only for error reports.
 */
#include "files/schemes/removal.h"

#include <optional>

#include <vorn/errors/file_exception.h>
#include <vorn/url/scheme.h>

#include "files/disk/local_path.h"
#include "platform/files/file_system.h"
#include "platform/system_error.h"
#include "url/separators.h"

namespace vorn {
namespace {

using platform::ErrorCode;
using platform::FileKind;
using platform::FileStatus;
using platform::Folder;
using platform::Links;

/// The URL of a folder in the form that entry_url() takes.
URL as_folder(const URL& url) { return URL(url.content() + u'/'); }

class Removal {
 public:
  void removeTree(const std::string& path, const URL& url) {
    FileStatus status;
    if (platform::file_status(path, Links::Keep, status) != 0) return;
    if (status.kind != FileKind::Folder) return keep(platform::remove_file(path), url);
    // Only the folder that was looked at is emptied: a link put at its name since would lead the removal elsewhere.
    if (Folder folder; folder.open(path) == 0) {
      FileStatus opened;
      if (folder.status(".", Links::Keep, opened) != 0 || opened.identity != status.identity) {
        return keep(platform::kErrorAccessDenied, url);
      }
      removeEntries(folder, as_folder(url), kEverything);
    }
    // If an entry inside couldn't be removed, its error is already kept, so the failure of this
    // call that follows from it is dropped by keep().
    keep(platform::remove_folder(path), url);
  }

  void removeEntries(Folder& folder, const URL& url, std::u16string_view mask) {
    while (const std::optional<std::string> name = folder.next()) {
      // The mask counts at this level only: the recursion passes kEverything, so a folder that
      // matches goes with all its contents.
      if (*name == "." || *name == ".." || (mask != kEverything && !matches_mask(*name, mask))) continue;
      if (const ErrorCode error = removeEntry(folder, url, *name)) keep(error, entry_url(url, *name));
    }
  }

  void raiseFirstFailure() const {
    if (failure_) throw FileException(*failure_);
  }

 private:
  static constexpr std::u16string_view kEverything = u"*";

  // Returns the error of the entry itself; failures deeper down have been kept by the nested
  // removeEntries().
  ErrorCode removeEntry(const Folder& parent, const URL& parentURL, const std::string& name) {
    FileStatus status;
    if (const ErrorCode error = parent.status(name, Links::Keep, status)) return error;
    if (status.kind != FileKind::Folder) return parent.removeFile(name);
    // A folder that can't be read may be empty all the same; if it isn't, removing it reports that.
    if (Folder folder; folder.open(parent, name) == 0) {
      removeEntries(folder, as_folder(entry_url(parentURL, name)), kEverything);
    }
    return parent.removeFolder(name);
  }

  void keep(ErrorCode error, const URL& url) {
    if (error == 0 || failure_) return;
    FileException failure = create_file_exception(url, static_cast<int32_t>(error));
    const FileError reason = failure.reason();
    // A not-found error doesn't take the place of the first failure, so a later one of another
    // kind can still be kept.
    if (reason != FileError::FileNotFound && reason != FileError::DirNotFound) failure_ = std::move(failure);
  }

  std::optional<FileException> failure_;
};

}  // namespace

void remove_matches(std::u16string_view path) {
  const std::u16string_view folderPath = path.substr(0, path.find_last_of(kSeparators) + 1);
  const std::u16string_view name = path.substr(folderPath.size());
  if (name == u"." || name == u"..") return;
  if (!has_wildcards(name)) {
    if (const auto native = native_path(path)) remove_tree(*native, URL(kFileScheme, path));
    return;
  }

  const auto native = native_path(folderPath.empty() ? u"." : folderPath);
  Folder folder;
  if (!native || folder.open(*native) != 0) return;
  Removal removal;
  removal.removeEntries(folder, URL(kFileScheme, folderPath), name);
  removal.raiseFirstFailure();
}

void remove_tree(const std::string& path, const URL& url) {
  Removal removal;
  removal.removeTree(path, url);
  removal.raiseFirstFailure();
}

}  // namespace vorn
