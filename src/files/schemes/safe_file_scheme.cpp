/*
 * Turns alias URLs into real "file" URLs under the active security profile and passes the work to
 * an inner handler. An operation first gets a record from recordOf(), which resolves the alias and
 * checks permission and mask, then has file_within() check where the path really leads, and only
 * then calls files_. Without an active profile the "file" URL is made straight from the given one
 * and no alias is looked up. url_from_alias() does similar work for callers that want the real URL
 * itself.
 */
#include "files/schemes/safe_file_scheme.h"

#include <utility>

#include <vorn/errors/file_exception.h>
#include <vorn/errors/tech_log.h>
#include <vorn/files/temp_file_service.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/instances.h>
#include <vorn/text/compare.h>
#include <vorn/text/printf.h>
#include <vorn/url/safe_mode.h>

#include "files/schemes/alias_paths.h"
#include "files/schemes/aliased_file.h"
#include "files/schemes/aliased_status.h"
#include "url/separators.h"

namespace vorn {
namespace {

using platform::Links;

/// Reports to the tech log why an alias can't be used, and raises the denial that an unknown alias gets.
[[noreturn]] void refuse_stray_macro(const AliasEntry& entry, char16_t macro, const URL& url) {
  WString why;
  string_printf(why, load_vorn_wstring("IDS_FERR_SECPROFILE_STRAY_MACRO").c_str(), entry.alias.c_str(), macro);
  write_exception_to_techlog(Exception(std::move(why)), u"sfile");
  throw_secprofile_access_denied(url);
}

AliasRecord record_under(const AliasEntry& entry, ISecurityProfile& profile, std::u16string_view path,
                         size_t aliasLength) {
  // With the folder "/srv/data", the alias "docs/" and the path "docs/a.txt", aliasLength is 5,
  // `below` is "a.txt", the file URL's path is "/srv/data/a.txt" and rootLength is 9.
  ExpandedFolder expanded = expand_macros(entry.folder, &profile);
  if (expanded.strayMacro) refuse_stray_macro(entry, expanded.strayMacro, URL(kSafeFileScheme, path));
  WString root = std::move(expanded.path);
  std::u16string_view below = path.substr(aliasLength);
  // A path that began with two separators would be a share.
  if (root.size() == 1 && starts_with_separator(root)) {
    // The join below adds a '/' itself, so the root "/" and "/x" give "/x", with a rootLength of
    // 0.
    root.clear();
    below = without_leading_separators(below);
  }
  return {.safeURL = URL(kSafeFileScheme, path),
          .fileURL = URL(kFileScheme, root + u'/' + below),
          .readAllowed = entry.readAllowed,
          .writeAllowed = entry.writeAllowed,
          .aliasLength = static_cast<uint32_t>(aliasLength),
          .rootLength = static_cast<uint32_t>(root.size()),
          .profile = profile.id()};
}

halvo::Vector<AliasEntry> aliases_of(ISecurityProfile& profile, AliasKind kind) {
  halvo::Vector<AliasEntry> entries;
  profile.aliases(kind, entries);
  return entries;
}

/// The record's "file" URL, once it is certain that the system doesn't leave the alias's real folder there.
const URL& file_within(const AliasRecord& record, Links last = Links::Follow) {
  // The result refers into `record`, which therefore has to outlive every use of it.
  if (!stays_in_alias(record.fileURL, record, last)) throw_secprofile_access_denied(record.safeURL);
  return record.fileURL;
}

/// Removing a name without a mask removes a link, not what it leads to.
Links last_segment_of_removal(const char16_t* mask) { return mask && *mask ? Links::Follow : Links::Keep; }

InterfacePtr<IAliasTempFileHost> current_alias_host() {
  auto* service = current_service<ITempFileService>();
  if (!service) return nullptr;
  // A host set for the calling thread goes before the service's current one.
  if (ITempFileHost* own = service->threadCurrentHost()) return query<IAliasTempFileHost>(own);
  return query<IAliasTempFileHost>(service->getCurrentHost());
}

}  // namespace

InterfacePtr<IFile> SafeFileScheme::openURL(const URL& url, int32_t mode) {
  AliasRecord record = recordOf(url, mode);
  const URL& file = file_within(record);
  // Comes after the checks, so a refused URL creates no folder. The mode isn't looked at: the
  // folder of a temporary alias is made for reading too.
  prepareWrite(record);
  // Only safeURL is moved from; `file` refers to the record's fileURL and stays valid for the
  // inner call.
  return create_aliased_file(files_->openURL(file, mode), std::move(record.safeURL));
}

InterfacePtr<IFileStat> SafeFileScheme::findFile(const URL& url, const char16_t* mask) {
  AliasRecord record = recordOf(url, kOpenRead, mask);
  InterfacePtr<IFileStat> found = files_->findFile(file_within(record), mask);
  return found ? create_aliased_status(std::move(found), std::move(record), this) : nullptr;
}

void SafeFileScheme::createDirectory(const URL& url) {
  // The temporary record lives until the end of the full expression, and so does the reference
  // that file_within() takes from it.
  files_->createDirectory(file_within(recordOf(url, kOpenWrite)));
}

void SafeFileScheme::remove(const URL& url, const char16_t* mask) {
  files_->remove(file_within(recordOf(url, kOpenWrite, mask), last_segment_of_removal(mask)), mask);
}

void SafeFileScheme::copy(const URL& from, const URL& to) {
  const AliasRecord source = recordOf(from, kOpenRead);
  files_->copy(file_within(source), file_within(recordOf(to, kOpenWrite)));
}

void SafeFileScheme::move(const URL& from, const URL& to) {
  // Moving takes the file away from its old place, so the source needs write permission as well.
  const AliasRecord source = recordOf(from, kOpenReadWrite);
  files_->move(file_within(source), file_within(recordOf(to, kOpenWrite)));
}

// Checks no permission: callers look at readAllowed and writeAllowed themselves, as
// url_from_alias() does.
void SafeFileScheme::resolve(const URL& url, AliasRecord& record) {
  const InterfacePtr<ISecurityProfile> profile = activeProfile();
  record = profile ? resolveThrough(*profile, url) : AliasRecord{url, url};
}

AliasRecord SafeFileScheme::recordOf(const URL& url, int32_t access, const char16_t* mask) {
  const InterfacePtr<ISecurityProfile> profile = activeProfile();
  if (!profile) return {url, URL(kFileScheme, strip_scheme_prefix(url.content()))};

  AliasRecord record = resolveThrough(*profile, url);
  const std::u16string_view pattern = WString::viewOf(mask);
  if (pattern.find_first_of(kSeparators) != WString::npos || has_parent_segment(pattern, reservedSymbols(false))) {
    throw_secprofile_access_denied(url);
  }
  // With the default access of 0, neither permission is asked for.
  if ((access & kOpenRead) && !record.readAllowed) throw_secprofile_file_read_denied(url);
  if ((access & kOpenWrite) && !record.writeAllowed) throw_secprofile_file_write_denied(url);
  return record;
}

AliasRecord SafeFileScheme::resolveThrough(ISecurityProfile& profile, const URL& url) const {
  const std::u16string_view path = strip_scheme_prefix(url.content());
  // The first alias that matches decides. If a parent segment follows it, the search ends in the
  // denial below and later aliases aren't tried.
  for (const AliasEntry& entry : aliases_of(profile, AliasKind::Resolution)) {
    const std::optional<size_t> aliasLength = match_alias(path, entry.alias);
    if (!aliasLength) continue;
    // Normalising is no protection: not every caller does it, and it passes over broken URLs and volumes.
    if (has_parent_segment(path.substr(*aliasLength), reservedSymbols(url.possiblyFragment()))) break;
    return record_under(entry, profile, path, *aliasLength);
  }
  throw_secprofile_access_denied(url);
}

void SafeFileScheme::setProfile(InterfacePtr<ISecurityProfile> profile) {
  const ExclusiveLock lock(mutex_);
  // After the swap the parameter holds the old profile, which is thus released once the lock is
  // free.
  profile_.swap(profile);
}

InterfacePtr<ISecurityProfile> SafeFileScheme::attachedProfile() {
  const SharedLock lock(mutex_);
  return profile_;
}

InterfacePtr<ISecurityProfile> SafeFileScheme::activeProfile() {
  // The copy keeps the profile alive while it is asked outside the lock, even if setProfile()
  // replaces it meanwhile.
  InterfacePtr<ISecurityProfile> profile = attachedProfile();
  return profile && profile->isActive() ? profile : nullptr;
}

WString SafeFileScheme::expandMacros(const WString& folder) {
  // Takes the attached profile whether or not it is active.
  return expand_macros(folder, attachedProfile().get()).path;
}

void SafeFileScheme::prepareWrite(AliasRecord& record) {
  // removeAliasFolders() may have deleted the root of a temporary alias, so it is created again
  // before use.
  if (is_temporary_alias(record)) files_->createDirectory(alias_root(record));
}

void SafeFileScheme::removeAliasFolders(std::u16string_view macro) {
  const InterfacePtr<ISecurityProfile> profile = activeProfile();
  if (!profile) return;
  const InterfacePtr<IAliasTempFileHost> host = current_alias_host();
  for (const AliasEntry& entry : aliases_of(*profile, AliasKind::CleanUp)) {
    // The test looks at the folder as the profile gives it, since expansion would have replaced
    // the macro.
    if (entry.folder.find(macro) == WString::npos) continue;
    const AliasRecord record = resolveThrough(*profile, URL(kSafeFileScheme, entry.alias));
    // The host lets go of its own files in the folder first, before the folder is removed under
    // it.
    if (host && is_temporary_alias(record)) host->forgetCurrentFolder();
    files_->remove(record.fileURL, nullptr);
  }
}

URL url_from_alias(const URL& url, bool needRead, bool needWrite) {
  // URLs of other schemes pass through unchanged and unchecked.
  if (!equal_nocase(url.view(URL::Scheme), kSafeFileScheme)) return url;
  IFileSystem* service = current_file_system_service();
  const auto aliases = service ? query<ISFileAliases>(service->findScheme(kSafeFileScheme)) : nullptr;
  if (!aliases) throw_bad_scheme(url);

  AliasRecord record;
  aliases->resolve(url, record);
  if ((needRead && !record.readAllowed) || (needWrite && !record.writeAllowed)) {
    throw FileException(FileError::Access, url);
  }
  const URL& file = file_within(record);
  if (needWrite) aliases->prepareWrite(record);
  // Returned as a copy, because `file` refers into the local record.
  return file;
}

}  // namespace vorn
