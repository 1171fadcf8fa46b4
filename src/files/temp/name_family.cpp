/*
 * Founds, finds and deletes families of temp files that share an id with a lock file. found()
 * reserves a free id by creating the lock file, then opens it and hands it to the caller, whose
 * open file marks the family as alive. removeStale() works from the other end: it reads ids out of
 * the lock file names in a folder, tries to open each lock file, and deletes the family where that
 * succeeds.
 */
#include "files/temp/name_family.h"

#include <algorithm>

#include <vorn/base/io/file_stat.h>
#include <vorn/base/io/file_system.h>
#include <vorn/errors/file_exception.h>
#include <vorn/text/number_text.h>
#include <vorn/threads/environment.h>
#include <vorn/threads/thread.h>
#include <vorn/url/scheme.h>

#include "files/disk/local_path.h"
#include "platform/files/file.h"
#include "platform/files/file_system.h"
#include "platform/random.h"
#include "platform/system_error.h"

namespace vorn {
namespace {

constexpr std::u16string_view kLockPrefix = u"oxl";
constexpr std::u16string_view kLockExtension = u".TMP";
constexpr std::u16string_view kNamePrefix = u"ox_";
constexpr std::u16string_view kIdDigits = u"0123456789ABCDEF";
constexpr size_t kIdLength = 4;

/// Another host's search for stale families may hold a new lock file for a moment.
constexpr uint32_t kLockPatienceMs = 1000;
constexpr uint32_t kLockRetryMs = 10;
constexpr int kMaxUnopenedLockFiles = 3;

// Fills the digits from the right: 6699 is 0x1A2B and gives B, 2, A, 1 in that order. Small
// numbers keep their leading zeros, so 26 becomes 001A.
WString id_text(uint16_t number) {
  WString id(kIdLength, u'0');
  for (size_t i = kIdLength; i-- > 0; number /= kIdDigits.size()) id[i] = kIdDigits[number % kIdDigits.size()];
  return id;
}

/// Empty unless `name` is that of a lock file.
std::u16string_view id_in_lock_name(std::u16string_view name) {
  if (!name.starts_with(kLockPrefix) || !name.ends_with(kLockExtension)) return {};
  name.remove_prefix(kLockPrefix.size());
  name.remove_suffix(kLockExtension.size());
  // The length is not checked. The name oxl.TMP leaves an empty id, which the caller takes for no
  // match; lower-case digits are refused, since id_text() writes none.
  return name.find_first_not_of(kIdDigits) == name.npos ? name : std::u16string_view();
}

bool may_pass(const FileException& failure) {
  const FileError error = failure.reason();
  return error == FileError::FileNotFound || error == FileError::Access || error == FileError::Sharing;
}

}  // namespace

NameFamily NameFamily::found(const WString& folder, InterfacePtr<IFile>& lock) {
  // Any start will do; a random one only makes the search short.
  uint16_t start = 0;
  platform::fill_random(std::as_writable_bytes(std::span(&start, 1)));

  int unopened = 0;
  // The counter is wider than the id, or the loop would never end. The cast wraps, so from 0xFFFE
  // the third try is id 0000, and 65536 steps try each id once.
  for (uint32_t step = 0; step <= UINT16_MAX; ++step) {
    NameFamily family(folder, id_text(static_cast<uint16_t>(start + step)));
    if (!family.createLockFile()) continue;
    try {
      lock = family.openNewLockFile();
      return family;
    } catch (const FileException& failure) {
      // This call reserved the name, so it gives it back before it tries the next id or lets the
      // failure out.
      static_cast<void>(platform::remove_file(native_path_of(family.lockURL())));
      if (!may_pass(failure) || ++unopened == kMaxUnopenedLockFiles) throw;
    }
  }
  throw FileException(FileError::TempFileName, URL(kFileScheme, folder));
}

void NameFamily::removeStale(const WString& folder, const std::atomic<bool>& cancelled) {
  const auto removeIfStale = [](const NameFamily& family) {
    try {
      // In this mode a planted link is not followed.
      family.removeAll(file_system().openURL(family.lockURL(), kOpenWrite | kOpenKeep | kOpenTemporary));
    } catch (const FileException&) {
      // Its host is alive, or it has to wait for the next search.
    }
  };

  try {
    const auto entry = file_system().findFile(URL(kFileScheme, folder), (WString(kLockPrefix) + u'*').c_str());
    for (bool found = entry != nullptr; found && !cancelled; found = entry->next()) {
      const WString name = entry->url().fileName();
      if (const auto id = id_in_lock_name(name); !id.empty()) removeIfStale({folder, WString(id)});
    }
  } catch (const FileException&) {
    // A folder that can't be listed has nothing that could be deleted.
  }
}

void NameFamily::removeAll(InterfacePtr<IFile> lock) const {
  // The lock file goes last. While it exists no host can found a family with this id, whose new
  // files the mask would match as well.
  removeMatching(namePrefix() + u'*');
  lock.reset();
  file_system().remove(lockURL());
}

// The closing underscore keeps a shorter id from matching a longer one: the mask for 1A is
// ox_1A_*, which leaves ox_1A2B_1.tmp alone.
WString NameFamily::namePrefix() const { return kNamePrefix + id_ + u'_'; }

WString NameFamily::name(uint32_t number, std::u16string_view extension) const {
  constexpr int kRadix = 16;
  return namePrefix() + string_uito(number, kRadix) + extension;
}

URL NameFamily::lockURL() const { return {kFileScheme, folder_ + kLockPrefix + id_ + kLockExtension}; }

bool NameFamily::createLockFile() const {
  const URL url = lockURL();
  // CreateNew checks and reserves in one step, so two hosts can't both get the id.
  const auto error = platform::File().open(native_path_of(url), {.access = platform::Access::ReadWrite,
                                                                 .sharing = platform::Access::ReadWrite,
                                                                 .creation = platform::Creation::CreateNew,
                                                                 .isPrivate = true});
  if (error == platform::kErrorFileExists || error == platform::kErrorSharingViolation) return false;
  if (error) throw_file_exception(url, static_cast<int32_t>(error));
  return true;
}

InterfacePtr<IFile> NameFamily::openNewLockFile() const {
  const URL url = lockURL();
  const uint32_t start = get_milliseconds();
  for (uint32_t slept = 0;; slept += kLockRetryMs) {
    try {
      return file_system().openURL(url, kOpenReadWrite | kOpenTruncate | kOpenTemporary);
    } catch (const FileException& failure) {
      // The counted sleeps bound the wait even if the clock stands still, and the elapsed time
      // bounds it when the attempts themselves are slow. The unsigned difference stays right when
      // the clock wraps.
      if (!may_pass(failure) || std::max(slept, get_milliseconds() - start) > kLockPatienceMs) throw;
    }
    Thread::sleep(kLockRetryMs);
  }
}

void NameFamily::removeMatching(const WString& mask) const {
  file_system().remove(URL(kFileScheme, folder_), mask.c_str());
}

}  // namespace vorn
