#include "files/disk/companion_files.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <optional>
#include <utility>

#include <vorn/base/io/file_system.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/base/scope_exit.h>
#include <vorn/errors/file_exception.h>
#include <vorn/files/sharing.h>
#include <vorn/resources/texts.h>
#include <vorn/text/compare.h>
#include <vorn/url/scheme.h>

#include "files/disk/file_object.h"

namespace vorn {
namespace {

constexpr int32_t kCompanionMode = kOpenWrite | kOpenKeep | kShareReadWrite;

/// A record is a byte that says "in use" and a byte for each of these bits of a sharing mode.
constexpr std::array kRecordBits{kOpenRead, kOpenWrite, kShareRead, kShareWrite};
constexpr uint32_t kRecordSize = 1 + kRecordBits.size();
constexpr uint32_t kAdvertisement = 1;
constexpr uint32_t kSlotCount = 1024;

constexpr uint32_t record_of(uint32_t slot) { return kAdvertisement + kRecordSize * (1 + slot); }

struct LockedKind {
  int32_t kind;
  int32_t mode;
  int32_t truncatingMode;
};

constexpr LockedKind kLockedKinds[] = {
    {kLockedRead, kOpenRead, kOpenRead},
    {kLockedWrite, kOpenWrite | kOpenKeep, kOpenWrite | kOpenTruncate},
    {kLockedReadWrite, kOpenReadWrite, kOpenReadWrite | kOpenTruncate},
    {kLockedSharedRead, kOpenRead | kShareRead, kOpenRead | kShareRead},
    {kLockedSharedReadWrite, kOpenReadWrite | kShareReadWrite, kOpenReadWrite | kShareReadWrite | kOpenTruncate},
};

int32_t open_mode_of(const URL& url, int32_t extendedMode) {
  const auto* found = std::ranges::find(kLockedKinds, extendedMode & ~kLockedTruncate, &LockedKind::kind);
  if (found == std::end(kLockedKinds)) throw_wrong_parameter(url, u"FileObject::getModeByExMode", u"exmode");
  return (extendedMode & kLockedTruncate) != 0 ? found->truncatingMode : found->mode;
}

/// `held` is read from the locks of another process, and is incomplete if that is just dying.
bool can_join(int32_t held, int32_t wanted) {
  return (held & kOpenReadWrite) == 0 || open_modes_compatible(decode_open_mode(held), decode_open_mode(wanted));
}

[[noreturn]] void throw_locking_unsupported(const URL& url) {
  throw FileException(FileError::Access, url, load_own_wstring("IDS_FERROR_LOCKNOTSUP"));
}

}  // namespace

/// This process's one handle of a companion file.
class CompanionFiles::Companion : public Refcountable<Companion> {
 public:
  explicit Companion(WString path) : path_(std::move(path)) {}

  const WString& path() const noexcept { return path_; }
  bool holdsSlots() const noexcept { return slots_.any(); }

  /// Runs `action` while no other thread or process works on the companion file.
  auto guarded(IFileSystem& service, auto action) {
    const ExclusiveLock lock(mutex_);
    if (!file_) file_ = query<ILockableFile>(service.openURL(URL(kFileScheme, path_), kCompanionMode).get());
    InterfacePtr<ILockableFile> guard = lock_first_byte(file_.get());
    const ScopeExit leave([&] {
      // Closing would do this too, but the next thread in line may keep the handle open.
      if (!holdsSlots()) clearRecord(kAdvertisement);
      unlock_first_byte(guard);
    });
    return action();
  }

  /// Gives a slot back, if it is one of this handle's.
  void vacate(IFileSystem& service, uint32_t slot) {
    const ExclusiveLock lock(mutex_);
    if (!slots_.test(slot)) return;
    guarded(service, [&] {
      clearRecord(record_of(slot));
      slots_.reset(slot);
    });
  }

  // The rest is for the actions of guarded().

  /// A free slot, if an opening with the sharing mode `mode` may join the present ones.
  std::optional<uint32_t> admit(int32_t mode) {
    if (isHeld(kAdvertisement)) {
      if (readRecord(kAdvertisement) != mode || !can_join(mode, mode)) return std::nullopt;
    } else if (const std::optional<uint32_t> holder = slotsAreFree() ? std::nullopt : findSlot(true)) {
      // The process that advertised has left. One that has no slot would let go of the advertisement at once.
      if (holdsSlots()) writeRecord(kAdvertisement, mode_);
      if (!can_join(readRecord(record_of(*holder)), mode)) return std::nullopt;
    }
    return findSlot(false);
  }

  /// Whoever finds no advertisement makes it.
  void occupy(uint32_t slot, int32_t mode) {
    if (!isHeld(kAdvertisement)) writeRecord(kAdvertisement, mode);
    writeRecord(record_of(slot), mode);
    slots_.set(slot);
    mode_ = mode;
  }

  bool slotsAreFree() { return !isHeld(record_of(0), kSlotCount * kRecordSize); }

 private:
  bool isHeld(uint32_t offset, uint32_t length = 1) {
    if (!file_->tryLock(offset, length)) return true;
    file_->unlock(offset, length);
    return false;
  }

  std::optional<uint32_t> findSlot(bool inUse) {
    for (uint32_t slot = 0; slot < kSlotCount; ++slot) {
      // Each probe of a lock costs a search through all the others, so this handle's own slots aren't probed.
      if ((slots_.test(slot) || isHeld(record_of(slot))) == inUse) return slot;
    }
    return std::nullopt;
  }

  int32_t readRecord(uint32_t record) {
    int32_t mode = 0;
    for (const int32_t bit : kRecordBits) mode |= isHeld(++record) ? bit : 0;
    return mode;
  }

  void writeRecord(uint32_t record, int32_t mode) {
    try {
      uint32_t byte = record;
      file_->lock(byte, 1);
      for (const int32_t bit : kRecordBits) {
        ++byte;
        if ((mode & bit) != 0) file_->lock(byte, 1);
      }
    } catch (...) {
      clearRecord(record);
      throw;
    }
  }

  void clearRecord(uint32_t record) {
    for (uint32_t byte = record; byte < record + kRecordSize; ++byte) file_->unlock(byte, 1);
  }

  const WString path_;
  IMutexImpl mutex_;
  InterfacePtr<ILockableFile> file_;
  std::bitset<kSlotCount> slots_;
  /// The sharing mode of all of `slots_`.
  int32_t mode_ = 0;
};

/// Keeps the entry for a path in the table during one operation.
class CompanionFiles::Use {
 public:
  Use(CompanionFiles& table, const WString& path) : table_(table) {
    const ExclusiveLock lock(table_.mutex_);
    const auto found = table_.companions_.find(path);
    companion_ = found != table_.companions_.end() ? found->second : SharedPtr<Companion>::make(path);
    table_.companions_.try_emplace(path, companion_);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;

  ~Use() {
    constexpr int32_t kTableAndThisUse = 2;
    const ExclusiveLock lock(table_.mutex_);
    if (companion_->refcount() == kTableAndThisUse && !companion_->holdsSlots()) {
      table_.companions_.erase(companion_->path());
    }
    companion_.reset();
  }

  Companion* operator->() const noexcept { return companion_.get(); }

 private:
  CompanionFiles& table_;
  SharedPtr<Companion> companion_;
};

CompanionFiles::CompanionFiles(IFileSystem& service) noexcept : service_(service) {}

CompanionFiles::~CompanionFiles() = default;

WString CompanionFiles::lockFileName(const WString& path) { return path + u".cfl"; }

WString CompanionFiles::companionPathOf(const URL& url) {
  if (!service_.isLockingSupported(url) || !equal_nocase(url.view(URL::Scheme), kFileScheme)) {
    throw_locking_unsupported(url);
  }
  if (url.broken()) throw FileException(FileError::BadPath, url);
  return lockFileName(url.normalize().fullPathName());
}

InterfacePtr<IFile> CompanionFiles::openURLLocked(const URL& url, int32_t extendedMode) {
  const Use companion(*this, companionPathOf(url));
  return companion->guarded(service_, [&] {
    const int32_t mode = open_mode_of(url, extendedMode);
    const int32_t sharingMode = mode & ~(kOpenKeep | kOpenTruncate);
    const std::optional<uint32_t> slot = companion->admit(sharingMode);
    if (!slot) throw FileException(FileError::Sharing, url);

    InterfacePtr<IFile> file = service_.openURL(url, mode);
    auto* diskFile = dynamic_cast<FileObject*>(file.get());
    if (!diskFile) throw_locking_unsupported(url);
    companion->occupy(*slot, sharingMode);
    diskFile->setSharingSlot(*slot);
    return file;
  });
}

void CompanionFiles::releaseLock(IFile* file) {
  auto* diskFile = dynamic_cast<FileObject*>(file);
  const std::optional<uint32_t> slot = diskFile ? diskFile->takeSharingSlot() : std::nullopt;
  if (!slot) return;
  const Use companion(*this, companionPathOf(file->url()));
  companion->vacate(service_, *slot);
}

bool CompanionFiles::removeIfUnused(const URL& url) {
  const Use companion(*this, companionPathOf(url));
  return companion->guarded(service_, [&] {
    if (!companion->slotsAreFree()) return false;
    service_.remove(url, nullptr);
    return true;
  });
}

}  // namespace vorn
