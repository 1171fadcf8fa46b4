#pragma once

#include <memory>

#include <halvo/map.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/files/temp_file_service.h>

namespace vorn {

/// The temp-file services of all processes of the module. Safe on any thread.
class TempFileServiceRecords {
 public:
  static TempFileServiceRecords& instance();

  void add(ITempFileService* service);

  /// Cancels the service's clean-up, and returns when no walk is calling it any more.
  void remove(ITempFileService* service);

  /// Visits each service once, in the order of their addresses. Services may come and go meanwhile.
  template <class Visit>
  void forEach(Visit visit) {
    for (auto record = after(nullptr); record; record = after(record->service)) {
      const ExclusiveLock lock(record->mutex);
      if (record->isListed) visit(*record->service);
    }
  }

 private:
  struct Record {
    explicit Record(ITempFileService* listed) : service(listed) {}

    ITempFileService* const service;
    IMutexImpl mutex;
    bool isListed = true;
  };

  std::shared_ptr<Record> after(ITempFileService* service);

  IRWMutexSimpleImpl mutex_;
  halvo::Map<ITempFileService*, std::shared_ptr<Record>> records_;
};

}  // namespace vorn
