/*
 * Hands out temporary file names in a folder given as an alias path. While no profile restricts
 * the file system, naming goes to a fallback host; otherwise the alias is resolved at each
 * request, and the work goes to a host for the real folder, created on first use and kept in a
 * map. Clean-up calls reach the fallback and every host in the map, whichever profile is active.
 * The map and the fallback are shared between threads, and hosts are called and released outside
 * the lock.
 */
#include <algorithm>

#include <halvo/map.h>
#include <halvo/vector.h>
#include <vorn/base/io/file_system.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/errors/file_exception.h>
#include <vorn/files/aliases.h>
#include <vorn/files/temp_file_service.h>
#include <vorn/scom/events.h>
#include <vorn/scom/instances.h>
#include <vorn/text/compare.h>
#include <vorn/url/safe_mode.h>
#include <vorn/url/scheme.h>

#include "url/separators.h"

namespace vorn {
namespace {

WString real_path_of(const AliasRecord& record) { return WString(strip_scheme_prefix(record.fileURL.content())); }

class AliasTempFileHost final
    : public Implements<AliasTempFileHost, ITempFileHost, IEventRecipient, IAliasTempFileHost> {
 public:
  AliasTempFileHost(WString folder, InterfacePtr<ITempFileHost> fallback)
      : folder_(std::move(folder)), fallback_(std::move(fallback)) {}

  using ITempFileHost::createTempFileName;

  WString createTempFileName(std::u16string_view extension, bool defaultHost, const GUID& owner) override {
    if (const auto fallback = activeFallback()) return fallback->createTempFileName(extension, defaultHost, owner);
    const AliasRecord record = resolve();
    // Checked before hostOf(), so a denied request creates no host.
    if (!record.writeAllowed) throw_secprofile_file_write_denied(url());
    const WString realPath = hostOf(record)->createTempFileName(extension, defaultHost, owner);
    // The caller gets the alias folder with the real file's name: "/srv/t/a1.tmp" under the alias
    // "tmp" becomes "tmp/a1.tmp".
    return shownFolder() + realPath.view().substr(realPath.find_last_of(kSeparators) + 1);
  }

  WString tempFolder(bool defaultHost) override {
    const auto fallback = activeFallback();
    return fallback ? fallback->tempFolder(defaultHost) : shownFolder();
  }

  void releaseOwner(const GUID& owner) override {
    // An owner's files may lie in several folders if the alias led elsewhere earlier, so all hosts
    // are told.
    for (const auto& host : allHosts()) host->releaseOwner(owner);
  }

  void collectExpired() override {
    for (const auto& host : allHosts()) host->collectExpired();
  }

  void collectOrphans(const LiveOwners& liveOwners, uint32_t tick) override {
    for (const auto& host : allHosts()) host->collectOrphans(liveOwners, tick);
  }

  bool cancelCleanup() override {
    bool askedBefore = false;
    // Unlike ||, the |= doesn't stop at the first true, so each host gets the call.
    for (const auto& host : allHosts()) askedBefore |= host->cancelCleanup();
    return askedBefore;
  }

  void forgetCurrentFolder() override {
    const WString path = real_path_of(resolve());
    // Ignores letter case, as the order of the map does.
    forget([&](const WString& realPath, const Entry&) { return equal_nocase(realPath, path); });
  }

  void forgetProfile(const GUID& profile) override {
    forget([&](const WString&, const Entry& entry) { return entry.profile == profile; });
  }

  void onEvent(const GUID& event, IUnknown*, IUnknown* argument) override {
    // Any event other than a profile change drops all hosts and the fallback; a profile change
    // drops only the hosts made under that profile.
    if (event != kProfileChangeEvent) return forgetEverything();
    if (const auto change = query<IProfileChange>(argument)) forgetProfile(change->profileId());
  }

 private:
  struct Entry {
    // The profile under which the folder was resolved when the host was made; forgetProfile() goes
    // by it.
    GUID profile;
    InterfacePtr<ITempFileHost> host;
  };
  using Hosts = halvo::Map<WString, Entry, OrderNocase>;

  URL url() const { return {kSafeFileScheme, folder_}; }

  WString shownFolder() const {
    WString folder = folder_;
    std::ranges::replace(folder, u'\\', u'/');
    // Both "tmp\x" and "tmp/x/" come out as "tmp/x/", so a file name can be appended directly.
    return folder.ends_with(u'/') ? folder : folder + u'/';
  }

  InterfacePtr<ISFileAliases> aliases() const {
    auto aliases = query<ISFileAliases>(file_system().findScheme(kSafeFileScheme));
    if (!aliases) throw_bad_scheme(url());
    return aliases;
  }

  AliasRecord resolve() const {
    AliasRecord record;
    aliases()->resolve(url(), record);
    return record;
  }

  /// Null while a profile restricts the file system.
  InterfacePtr<ITempFileHost> activeFallback() {
    // Asked before the lock is taken, so mutex_ isn't held during a call into the scheme.
    if (aliases()->isRestricted()) return nullptr;
    const SharedLock lock(mutex_);
    return fallback_;
  }

  InterfacePtr<ITempFileHost> hostOf(const AliasRecord& record) {
    const WString path = real_path_of(record);
    {
      const SharedLock lock(mutex_);
      if (const auto found = hosts_.find(path); found != hosts_.end()) return found->second.host;
    }
    // Created without the lock, so two threads may each make a host for the same path.
    // try_emplace() keeps the first and gives it to both; the spare goes when `fresh` is
    // destroyed, after the lock is released.
    const Entry fresh{record.profile, create_temp_file_host(path)};
    const ExclusiveLock lock(mutex_);
    return hosts_.try_emplace(path, fresh).first->second.host;
  }

  /// A copy, so that cancelCleanup() need not wait for the collection that it is meant to stop.
  halvo::Vector<InterfacePtr<ITempFileHost>> allHosts() {
    halvo::Vector<InterfacePtr<ITempFileHost>> hosts;
    const SharedLock lock(mutex_);
    if (fallback_) hosts.push_back(fallback_);
    for (const auto& [path, entry] : hosts_) hosts.push_back(entry.host);
    return hosts;
  }

  template <class Predicate>
  void forget(Predicate matches) {
    Hosts forgotten;  // They delete their files when the lock is free again.
    const ExclusiveLock lock(mutex_);
    for (auto next = hosts_.begin(); next != hosts_.end();) {
      // Moves `next` on first, because extracting the entry takes it out of the map that is being
      // walked.
      const auto entry = next++;
      if (matches(entry->first, entry->second)) forgotten.insert(hosts_.extract(entry));
    }
  }

  void forgetEverything() {
    // Declared before the lock and so destroyed after it: the hosts are released without blocking
    // other threads.
    Hosts hosts;
    InterfacePtr<ITempFileHost> fallback;
    const ExclusiveLock lock(mutex_);
    hosts.swap(hosts_);
    fallback.swap(fallback_);
  }

  const WString folder_;
  // Guards hosts_ and fallback_; folder_ never changes and needs no lock.
  IRWMutexSimpleImpl mutex_;
  Hosts hosts_;
  // Null if no service was used, and after forgetEverything(); naming then goes through the alias
  // even while nothing is restricted.
  InterfacePtr<ITempFileHost> fallback_;
};

}  // namespace

InterfacePtr<ITempFileHost> create_temp_file_host_auto(const WString& folder, bool useService) {
  auto* const service = useService ? current_service<ITempFileService>() : nullptr;
  return make<AliasTempFileHost>(folder, service ? service->getDefaultHost() : nullptr);
}

}  // namespace vorn
