/*
 * Answers requests for temporary file names and folders through one of two hosts, a default and a
 * current one, and passes cleanup operations on to the hosts in use. A request first tries the
 * hosts that the calling thread has set for itself, then the service's own pair. One reader-writer
 * lock guards that pair, another the scope id and version. Cleanup operations do nothing until a
 * scope is set. An incoming event drops the service's own pair; from then on, until new hosts are
 * set, a request from a thread without hosts throws.
 */
#include <vorn/base/io/failures.h>
#include <vorn/errors/file_exception.h>
#include <vorn/files/temp_file_service.h>
#include <vorn/scom/class_map.h>
#include <vorn/threads/thread.h>

#include "files/temp/service_records.h"
#include "files/temp/subscription.h"

namespace vorn {
namespace {

constexpr uint32_t kDefaultScopeVersion = 80324;

struct HostPair {
  InterfacePtr<ITempFileHost> defaultHost;
  InterfacePtr<ITempFileHost> currentHost;

  // The pointer is borrowed: it lasts only as long as this pair or somebody else holds the host.
  ITempFileHost* pick(bool wantDefault) const { return (wantDefault ? defaultHost : currentHost).get(); }
};

struct ThreadHosts final : Thread::TLSData {
  explicit ThreadHosts(HostPair pair) : hosts(std::move(pair)) {}

  HostPair hosts;
};

class TempFileService final
    : public ImplementsAggregatable<TempFileService, ITempFileService, ListedAs<IEventRecipient>> {
 public:
  TempFileService() {
    // One host starts out in both roles. A null one makes setHosts() throw, so no service exists
    // without a host at the start.
    setHosts(create_temp_file_host({}).get());
    processDeath_.start(kProcessDeathEvent, this);
    TempFileServiceRecords::instance().add(this);
  }

  ~TempFileService() {
    TempFileServiceRecords::instance().remove(this);
    Thread::freeTLS(threadSlot_);
  }

  WString createTempFileName(std::u16string_view extension, bool defaultHost, const GUID& owner) override {
    return ask(defaultHost,
               [&](ITempFileHost& host) { return host.createTempFileName(extension, defaultHost, owner); });
  }

  WString createTempFileName(bool defaultHost, const GUID& owner) override {
    return ask(defaultHost, [&](ITempFileHost& host) { return host.createTempFileName(defaultHost, owner); });
  }

  WString tempFolder(bool defaultHost) override {
    return ask(defaultHost, [&](ITempFileHost& host) { return host.tempFolder(defaultHost); });
  }

  void releaseOwner(const GUID& owner) override { broadcast(&ITempFileHost::releaseOwner, owner); }
  void collectExpired() override { broadcast(&ITempFileHost::collectExpired); }
  void collectOrphans(const LiveOwners& liveOwners, uint32_t tick) override {
    broadcast(&ITempFileHost::collectOrphans, liveOwners, tick);
  }
  void cancelCleanup() override { broadcast(&ITempFileHost::cancelCleanup); }

  // A null host makes the default host the current one again.
  void setCurrentHost(ITempFileHost* host) override {
    // Declared before the lock and therefore destroyed after it, when other threads can already go
    // on.
    InterfacePtr<ITempFileHost> previous;  // Its end deletes files, which should hold up nobody.
    const ExclusiveLock lock(mutex_);
    profileChange_.stop();
    previous = std::exchange(hosts_.currentHost, host ? host : hosts_.pick(true));
    if (query<IAliasTempFileHost>(host)) profileChange_.start(kProfileChangeEvent, query<IEventRecipient>(host).get());
  }

  void setHosts(ITempFileHost* host) override {
    if (!host) throw_illegal_argument();
    replaceHosts({host, host});
  }

  InterfacePtr<ITempFileHost> getDefaultHost() override { return ownHosts().defaultHost; }
  InterfacePtr<ITempFileHost> getCurrentHost() override { return ownHosts().currentHost; }

  void setThreadHosts(ITempFileHost* defaultHost, ITempFileHost* currentHost) override {
    Thread* const thread = current_thread();
    if (!thread) throw_illegal_state();
    // Two hosts or none: if either is null, the slot is cleared, and the thread falls back to the
    // service's own pair.
    thread->setTLSValue(threadSlot_,
                        defaultHost && currentHost ? new ThreadHosts({defaultHost, currentHost}) : nullptr);
  }

  ITempFileHost* threadDefaultHost() override { return threadHost(true); }
  ITempFileHost* threadCurrentHost() override { return threadHost(false); }

  void setScope(const GUID& scope, uint32_t version) override {
    const ExclusiveLock lock(scopeMutex_);
    // The first scope stays, and later calls are ignored without an error. The null id means that
    // none is set yet.
    if (scopeId_ != kNullGuid) return;
    scopeId_ = scope;
    scopeVersion_ = version;
  }

  GUID scopeId() override {
    const SharedLock lock(scopeMutex_);
    return scopeId_;
  }

  uint32_t scopeVersion() override {
    const SharedLock lock(scopeMutex_);
    return scopeVersion_;
  }

  void onEvent(const GUID&, IUnknown*, IUnknown*) override {
    processDeath_.stop();
    replaceHosts({});
  }

 private:
  // Null if the caller has no thread object or has set no hosts, which sends ask() on to the
  // shared pair.
  ITempFileHost* threadHost(bool wantDefault) const {
    Thread* const thread = current_thread();
    const auto* const data = thread ? static_cast<ThreadHosts*>(thread->getTLSValue(threadSlot_)) : nullptr;
    return data ? data->hosts.pick(wantDefault) : nullptr;
  }

  HostPair ownHosts() {
    const SharedLock lock(mutex_);
    return hosts_;
  }

  /// The earlier hosts end after the lock.
  void replaceHosts(HostPair hosts) {
    const ExclusiveLock lock(mutex_);
    profileChange_.stop();
    // The parameter now holds the earlier pair. It outlives the local lock, so the hosts are
    // released without it.
    std::swap(hosts_, hosts);
  }

  /// The lock keeps the host from being replaced, and so from deleting its files, under a running request.
  template <class Request>
  WString ask(bool wantDefault, Request request) {
    if (ITempFileHost* host = threadHost(wantDefault)) return request(*host);
    const SharedLock lock(mutex_);
    ITempFileHost* const host = hosts_.pick(wantDefault);
    if (!host) throw FileException(FileError::TempFileName, URL());
    return request(*host);
  }

  template <class Operation, class... Args>
  void broadcast(Operation operation, const Args&... args) {
    // Without a scope there is nothing to clean up for.
    if (scopeId() == kNullGuid) return;
    // A copy of the pair keeps the hosts alive while the operation runs without the lock. A host
    // in both roles gets the call once for each, so the operations must bear repetition.
    const HostPair own = ownHosts();
    for (ITempFileHost* host : {threadHost(true), threadHost(false), own.pick(true), own.pick(false)}) {
      if (host) (host->*operation)(args...);
    }
  }

  const Thread::TLSIndex threadSlot_ = Thread::allocTLS();

  // Guards the pair and the subscription to profile changes, which must change together.
  IRWMutexSimpleImpl mutex_;
  HostPair hosts_;
  Subscription profileChange_;  // Of the current host.
  Subscription processDeath_;

  // Separate from the other lock, so that reading the scope does not wait for running requests or
  // a change of hosts.
  IRWMutexSimpleImpl scopeMutex_;
  GUID scopeId_{};
  uint32_t scopeVersion_ = kDefaultScopeVersion;
};

const ServiceEntry<TempFileService, ITempFileService> kTempFileServiceClass{kTempFileServiceClsid};

}  // namespace
}  // namespace vorn
