/*
 * Keeps the list of temp-file services and lets a registry object walk it to collect expired names
 * and orphans. The list has its own lock, and each record has another that is held while its
 * service is visited. A walk holds no list lock during a visit, so services can be added and
 * removed while a slow clean-up runs.
 */
#include "files/temp/service_records.h"

#include <tsu/immortal.h>
#include <vorn/scom/class_map.h>

namespace vorn {

TempFileServiceRecords& TempFileServiceRecords::instance() {
  static tsu::Immortal<TempFileServiceRecords> records;
  return *records;
}

void TempFileServiceRecords::add(ITempFileService* service) {
  if (!service) return;
  auto record = std::allocate_shared<Record>(halvo::Allocator<Record>(), service);
  const ExclusiveLock lock(mutex_);
  // A service that is already listed keeps its old record, and the new one is dropped.
  records_.try_emplace(service, std::move(record));
}

void TempFileServiceRecords::remove(ITempFileService* service) {
  ExclusiveLock listLock(mutex_);
  const auto entry = records_.extract(service);
  // Released before the wait below, which may last as long as a visit; other threads can use the
  // list meanwhile.
  listLock.release();
  if (!entry) return;

  // Comes before the wait for the record's lock, so that a clean-up in progress can end early.
  service->cancelCleanup();
  Record& record = *entry.mapped();
  const ExclusiveLock lock(record.mutex);
  // A walk may have fetched this record before it left the list; it sees the flag once it gets the
  // lock, and skips the service.
  record.isListed = false;
}

std::shared_ptr<TempFileServiceRecords::Record> TempFileServiceRecords::after(ITempFileService* service) {
  const SharedLock lock(mutex_);
  // Searching by address rather than keeping an iterator lets a walk go on after its current
  // service was removed. Null is never listed, so it yields the first record.
  const auto next = records_.upper_bound(service);
  return next == records_.end() ? nullptr : next->second;
}

namespace {

/// Up to this scope version, released names don't expire.
constexpr uint32_t kLastVersionWithoutSweep = 80316;

class TempFileServiceRegistry final : public ImplementsAggregatable<TempFileServiceRegistry, ITempFileServiceRegistry> {
 public:
  void registerService(ITempFileService* service) override { records()->add(service); }
  void unregisterService(ITempFileService* service) override { records()->remove(service); }

  void sweepExpired() override {
    records()->forEach([](ITempFileService& service) {
      if (service.scopeVersion() > kLastVersionWithoutSweep) service.collectExpired();
    });
  }

  void collectOrphans(const GUID& scope, const LiveOwners& liveOwners, uint32_t tick) override {
    records()->forEach([&](ITempFileService& service) {
      if (scope == kNullGuid || scope == service.scopeId()) service.collectOrphans(liveOwners, tick);
    });
  }

  TempFileServiceRecords* records() override { return &TempFileServiceRecords::instance(); }
};

const ServiceEntry<TempFileServiceRegistry, ITempFileServiceRegistry> kRegistryClass{kTempFileServiceRegistryClsid};

}  // namespace
}  // namespace vorn
