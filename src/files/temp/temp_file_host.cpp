/*
 * Hands out temp file names in a folder and deletes the files when their owners are done with
 * them. The first name activates a host: it founds a name family, starts a worker that later
 * searches for stale families, and subscribes to the death of the process. Names with an owner are
 * recorded, so that collectExpired() and collectOrphans() can take them out under the lock and
 * delete the files without it. Process death or the host's destruction deactivates it and deletes
 * the whole family. A lazy variant puts off creating the host until its first call.
 */
#include <algorithm>
#include <memory>
#include <optional>

#include <halvo/unordered_map.h>
#include <halvo/vector.h>
#include <tsu/utf8.h>
#include <vorn/base/first_failure.h>
#include <vorn/base/io/file_system.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/errors/file_exception.h>
#include <vorn/files/temp_file_host.h>
#include <vorn/scom/folders.h>
#include <vorn/threads/environment.h>
#include <vorn/threads/process.h>
#include <vorn/url/scheme.h>

#include "files/disk/local_path.h"
#include "files/temp/name_family.h"
#include "files/temp/subscription.h"
#include "platform/files/file_system.h"
#include "platform/threads/event.h"
#include "url/separators.h"

namespace vorn {
namespace {

using namespace std::string_view_literals;

constexpr uint32_t kStaleSearchDelayMs = 2 * 60 * 1000;
constexpr uint32_t kReleasedLifetimeMs = 20 * 60 * 1000;

/// Whether `later` comes more than `margin` after `earlier`, on a clock that wraps.
bool is_before(uint32_t earlier, uint32_t later, uint32_t margin = 0) {
  // Unsigned subtraction handles the wrap: from 0xFFFFFFF0 to 0x10 the distance is 32, so the
  // first is earlier. The other way round it is 0xFFFFFFE0, which the upper bound rejects. Equal
  // times are not before each other.
  const uint32_t distance = later - earlier;
  return distance > margin && distance < INT32_MAX;
}

/// The extension becomes part of a path, and later of a mask for removal.
WString checked_extension(std::u16string_view extension) {
  // The literal's suffix keeps its final zero character in the set; as a plain pointer the string
  // would end before it. Wildcards would let the removal of one name delete others.
  if (extension.find_first_of(u"/\\*?\0"sv) != extension.npos) {
    throw FileException(FileError::BadPath, URL::unparsed(WString(extension)));
  }
  // Both tmp and .tmp give .tmp, and an empty extension gets no point.
  return extension.empty() || extension.starts_with(u'.') ? WString(extension) : u'.' + WString(extension);
}

/// Where a host keeps its files: a folder of the caller's choice, or the user's own inside the system's.
class HostFolder {
 public:
  explicit HostFolder(const WString& folder)
      : isPrivate_(folder.empty()), path_(isPrivate_ ? get_temp_dir() : URL(kFileScheme, folder).securePresentation()) {
    if (!path_.empty() && !ends_with_separator(path_)) path_ += u'/';
  }

  /// The private folder's name is only worth telling once it is certain that nobody else has taken it.
  WString path() const { return isPrivate_ ? create() : path_; }

  /// Returns the path.
  WString create() const {
    file_system().createDirectory(URL(kFileScheme, path_));
    if (!isPrivate_) return path_;

    const URL stem(kFileScheme, path_ + u"vornmod-");
    std::string created;
    if (const auto error = platform::create_user_folder(native_path_of(stem), created)) {
      throw_file_exception(URL(kFileScheme, tsu::from_utf8(created)), static_cast<int32_t>(error));
    }
    return tsu::from_utf8(created) + u'/';
  }

 private:
  bool isPrivate_;
  WString path_;
};

/// Searches a folder once for stale families, a while after its start.
class TempFileHostWorker final : public ProcessThread {
 public:
  TempFileHostWorker(WString folder, const std::atomic<bool>& cancelled)
      : folder_(std::move(folder)), cancelled_(cancelled) {}

  // The hold on the process goes here rather than in run(): should it be the last one by then, the process would shut
  // down on the worker, behind the back of whoever ended it.
  void doStart() override {
    ProcessThread::doStart();
    releaseProcessData();
  }

  void run() override {
    // Being stopped during the delay skips the search altogether.
    if (!stopped_.wait(kStaleSearchDelayMs)) NameFamily::removeStale(folder_, cancelled_);
  }

  /// Waits for a search that is under way.
  void stop() {
    stopped_.raise();
    join();
  }

 private:
  const WString folder_;
  // Belongs to the host, which has to join the worker before the flag goes away; deactivate() does
  // so.
  const std::atomic<bool>& cancelled_;
  platform::Event stopped_;
};

struct NameRecord {
  uint32_t number;
  WString extension;
  // Empty until the owner is released; only then does the lifetime begin to run.
  std::optional<uint32_t> releasedAt{};
};

struct OwnedNames {
  halvo::Vector<NameRecord> records;
  // The time at which the owner last got a name, in milliseconds, not a name or number.
  uint32_t lastName = 0;
};

using Owners = halvo::UnorderedMap<GUID, OwnedNames>;

class TempFileHost final : public Implements<TempFileHost, ITempFileHost, IEventRecipient> {
 public:
  explicit TempFileHost(const WString& folder) : folder_(folder) {}
  ~TempFileHost() { deactivate(); }

  using ITempFileHost::createTempFileName;

  WString createTempFileName(std::u16string_view extension, bool, const GUID& owner) override {
    const WString suffix = checked_extension(extension);
    const ExclusiveLock lock(mutex_);
    // Also founds a new family when a name is requested after a deactivation.
    if (!family_) activate();
    WString path = family_->path(nextNumber_, suffix);
    // A name without an owner is not recorded, so its file is deleted only together with the whole
    // family.
    if (owner != kNullGuid) {
      OwnedNames& names = owners_[owner];
      names.records.push_back({nextNumber_, suffix});
      names.lastName = get_milliseconds();
    }
    ++nextNumber_;
    return path;
  }

  WString tempFolder(bool) override {
    const SharedLock lock(mutex_);
    // An active host answers from its family; an inactive one may have to create its private
    // folder first.
    return family_ ? family_->folder() : folder_.path();
  }

  void releaseOwner(const GUID& owner) override {
    const uint32_t now = get_milliseconds();
    const ExclusiveLock lock(mutex_);
    const auto entry = owners_.find(owner);
    if (entry == owners_.end()) return;
    // The first release counts: releasing an owner again doesn't prolong the life of its older
    // names, and only starts that of names added since.
    for (NameRecord& record : entry->second.records) record.releasedAt = record.releasedAt.value_or(now);
  }

  void collectExpired() override {
    const uint32_t now = get_milliseconds();
    remove(take([&](const GUID&, uint32_t, const NameRecord& record) {
      // Strictly more than the lifetime: a name released exactly 1,200,000 ms ago waits for the
      // next call.
      return record.releasedAt && is_before(*record.releasedAt, now, kReleasedLifetimeMs);
    }));
  }

  void collectOrphans(const LiveOwners& liveOwners, uint32_t tick) override {
    Batch orphans = take([&](const GUID& owner, uint32_t lastName, const NameRecord&) {
      // An owner that got a name at or after `tick` is spared, since `liveOwners` may have been
      // gathered before it appeared.
      return is_before(lastName, tick) && !liveOwners.contains(owner);
    });
    if (orphans.family) NameFamily::removeStale(orphans.family->folder(), cancelled_);
    remove(std::move(orphans));
  }

  // Returns whether the clean-up had been cancelled before. Nothing sets the flag back, so later
  // collections delete nothing either; deactivate() doesn't look at it and still removes the
  // family.
  bool cancelCleanup() override { return cancelled_.exchange(true); }

  void onEvent(const GUID& event, IUnknown*, IUnknown*) override {
    if (event != kProcessDeathEvent) return;
    const ExclusiveLock lock(mutex_);
    deactivate();
  }

 private:
  /// Names that were taken out of the host, so that deleting their files holds up nobody.
  struct Batch {
    // Shared, so that the family outlives a deactivation that happens while its files are being
    // deleted.
    std::shared_ptr<const NameFamily> family;
    Owners owners;
  };

  void activate() {
    // A repeated attempt after a failed activation replaces the earlier subscription here and
    // keeps the worker it already has.
    processDeath_.start(kProcessDeathEvent, this);
    const WString folder = folder_.create();
    if (!worker_) {
      worker_ = SharedPtr<TempFileHostWorker>::make(folder, cancelled_);
      worker_->start();
    }
    // Set only after the steps that can fail, since a non-null family is what marks the host as
    // active.
    family_ = std::make_shared<NameFamily>(NameFamily::found(folder, lockFile_));
    nextNumber_ = 1;
  }

  /// What can't be deleted now is left to a later host.
  void deactivate() noexcept {
    FirstFailure ignored;
    if (worker_) ignored.attempt([this] { worker_->stop(); });
    worker_.reset();
    processDeath_.stop();
    if (family_) ignored.attempt([this] { family_->removeAll(std::move(lockFile_)); });
    family_.reset();
    owners_.clear();
  }

  template <class Predicate>
  Batch take(Predicate isDue) {
    const ExclusiveLock lock(mutex_);
    Batch batch{family_, {}};
    for (auto entry = owners_.begin(); entry != owners_.end();) {
      const GUID& owner = entry->first;
      OwnedNames& names = entry->second;
      // Moves the due records to the end and returns that part: of 1, 2, 3 with only 2 due, the
      // order becomes 1, 3, 2 and the result is 2.
      const auto due = std::ranges::stable_partition(
          names.records, [&](const NameRecord& record) { return !isDue(owner, names.lastName, record); });
      if (!due.empty()) batch.owners[owner] = {{due.begin(), due.end()}, names.lastName};
      names.records.erase(due.begin(), due.end());
      // Owners without records are dropped. `owner` refers to the key in this entry, so it must
      // not be used after the erasure.
      entry = names.records.empty() ? owners_.erase(entry) : std::next(entry);
    }
    return batch;
  }

  void remove(Batch batch) {
    for (auto& [owner, names] : batch.owners) {
      // Runs without the lock. An inactive host has no owners, so the loop body is never reached
      // with a null family.
      std::erase_if(names.records, [&](const NameRecord& record) { return tryRemove(*batch.family, record); });
      if (!names.records.empty()) putBack(batch.family.get(), owner, names);
    }
  }

  bool tryRemove(const NameFamily& family, const NameRecord& record) const {
    // Counts as not removed, so the record is put back rather than forgotten.
    if (cancelled_) return false;
    try {
      family.removeFile(record.number, record.extension);
      return true;
    } catch (const FileException& failure) {
      // A file that is already gone, or was never created under its name, needs no further
      // attempt.
      return failure.reason() == FileError::FileNotFound;
    }
  }

  void putBack(const NameFamily* family, const GUID& owner, const OwnedNames& left) {
    const ExclusiveLock lock(mutex_);
    // In a later family the same numbers are other files.
    if (family != family_.get()) return;
    const auto [entry, isNew] = owners_.try_emplace(owner, left);
    if (isNew) return;
    OwnedNames& names = entry->second;
    // The owner got new names during the deletion. Both lists are joined, and the later of the two
    // times is kept.
    names.records.insert(names.records.end(), left.records.begin(), left.records.end());
    if (is_before(names.lastName, left.lastName)) names.lastName = left.lastName;
  }

  const HostFolder folder_;
  // Atomic because the worker and the deletions read it without holding `mutex_`.
  std::atomic<bool> cancelled_ = false;

  IRWMutexSimpleImpl mutex_;
  Subscription processDeath_;
  SharedPtr<TempFileHostWorker> worker_;
  std::shared_ptr<const NameFamily> family_;  // Null while the host is inactive.
  InterfacePtr<IFile> lockFile_;
  uint32_t nextNumber_ = 0;
  Owners owners_;
};

class LazyTempFileHost final : public Implements<LazyTempFileHost, ITempFileHost, IEventRecipient> {
 public:
  explicit LazyTempFileHost(WString folder) : folder_(std::move(folder)) {}

  using ITempFileHost::createTempFileName;

  WString createTempFileName(std::u16string_view extension, bool defaultHost, const GUID& owner) override {
    return host().createTempFileName(extension, defaultHost, owner);
  }
  WString tempFolder(bool defaultHost) override { return host().tempFolder(defaultHost); }
  void releaseOwner(const GUID& owner) override { host().releaseOwner(owner); }
  void collectExpired() override { host().collectExpired(); }
  void collectOrphans(const LiveOwners& liveOwners, uint32_t tick) override { host().collectOrphans(liveOwners, tick); }
  bool cancelCleanup() override { return host().cancelCleanup(); }
  void onEvent(const GUID& event, IUnknown* sender, IUnknown* argument) override {
    host().onEvent(event, sender, argument);
  }

 private:
  // The lock covers only the creation, so forwarded calls don't block one another here. The
  // reference stays valid because `host_` is never replaced once set.
  TempFileHost& host() {
    const ExclusiveLock lock(mutex_);
    if (!host_) host_ = make<TempFileHost>(folder_);
    return *host_;
  }

  const WString folder_;
  IMutexImpl mutex_;
  InterfacePtr<TempFileHost> host_;
};

}  // namespace

InterfacePtr<ITempFileHost> create_temp_file_host(const WString& folder) { return make<TempFileHost>(folder); }

// Looking up the system's temp folder, which TempFileHost does on construction when `folder` is
// empty, waits for the first call too.
InterfacePtr<ITempFileHost> create_lazy_temp_file_host(const WString& folder) { return make<LazyTempFileHost>(folder); }

}  // namespace vorn
