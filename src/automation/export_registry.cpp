/*
 * Records which wrappers serve each process data and fires an event when the first is entered and
 * when the last is withdrawn. find_or_export and unexport share one table and one lock, and the
 * creation and removal of a process data's record decide when the events fire. ServedProcess keeps
 * what a wrapper serves, and ProcessCallScope attaches a calling thread to that process for one
 * call. The client tables stand apart, each with its own lock.
 */
#include "automation/export_registry.h"

#include <array>

#include <vorn/automation/exported_objects.h>
#include <vorn/scom/events.h>

namespace vorn {
namespace {

/// What one process data serves.
struct ExportRecord {
  // Indexed by ExportKind: values at 0, enumerators at 1.
  std::array<WrapperMap, 2> wrappers;

  bool empty() const noexcept { return wrappers[0].empty() && wrappers[1].empty(); }
};

struct Exports {
  IMutexImpl lock;
  std::map<const SCOM_ProcessData*, ExportRecord, std::less<>,
           halvo::Allocator<std::pair<const SCOM_ProcessData* const, ExportRecord>>>
      records;
};

Exports& exports() {
  static Exports table;
  return table;
}

void announce(SCOM_ProcessData* data, const GUID& event) {
  if (IEventService* events = get_event_service(data->process())) events->fire(event, nullptr, nullptr);
}

Process* process_of(Thread* thread) noexcept {
  return thread && thread->isProcess() ? static_cast<Process*>(thread) : nullptr;
}

}  // namespace

ServedProcess::ServedProcess(SCOM_ProcessData* data)
    : data_(data ? data : current_process_data()), process_(process_of(current_thread())) {
  if (process_ && process_->refcount() > 0) processHold_ = SharedPtr<Process>(process_);
}

ProcessCallScope::ProcessCallScope(const ServedProcess& served) {
  SCOM_ProcessData* data = served.data();
  // A caller that already works for this process data needs no attaching; the call then runs on
  // the thread as it is.
  if (!data || !served.process() || data == current_process_data()) return;
  thread_ = SharedPtr<CallingThread>(new CallingThread(served.process(), data->process()));
  if (thread_->attach() != Thread::kNew) {
    refused_ = true;
    thread_ = nullptr;
    return;
  }
  current_.emplace(thread_.get(), data->process());
}

ProcessCallScope::~ProcessCallScope() {
  // Undone in reverse: current_ was built from the thread, so it ends before the thread detaches.
  current_.reset();
  if (thread_) thread_->detach();
}

ExportedWrapper* find_or_export(ExportKind kind, const void* key, const ServedProcess& served,
                                ExportedWrapper* (*make)(const void* key, const ServedProcess& served)) {
  Exports& table = exports();
  // Held through `make` and the event. A recipient that exports more comes back here on the same
  // thread, so the code counts on the lock admitting its holder again.
  const ExclusiveLock lock(table.lock);
  const auto [record, first] = table.records.try_emplace(served.data());
  WrapperMap& wrappers = record->second.wrappers[static_cast<size_t>(kind)];
  // A dying wrapper may still be entered while its release waits for the lock. Its entry is then
  // overwritten below.
  if (const auto found = wrappers.find(key); found != wrappers.end() && found->second->acquireIfAlive())
    return static_cast<ExportedWrapper*>(found->second);
  ExportedWrapper* made = nullptr;
  try {
    made = make(key, served);
    wrappers[key] = made;
  } catch (...) {
    // The record goes first, so that the wrapper's release finds nothing to withdraw.
    if (first) table.records.erase(record);
    if (made) made->drop();
    throw;
  }
  // A recipient may export more; the record is in place by now.
  if (first) {
    try {
      announce(served.data(), kCOMStartExport);
    } catch (...) {
      // Its release withdraws it, and the record with it unless a recipient exported more.
      made->drop();
      throw;
    }
  }
  return made;
}

void unexport(ExportKind kind, const void* key, const ServedProcess& served,
              const RegisteredWrapper* wrapper) noexcept {
  Exports& table = exports();
  const ExclusiveLock lock(table.lock);
  const auto record = table.records.find(served.data());
  if (record == table.records.end()) return;
  WrapperMap& wrappers = record->second.wrappers[static_cast<size_t>(kind)];
  // Comparing the pointer spares a newer wrapper entered under the same key.
  if (const auto found = wrappers.find(key); found != wrappers.end() && found->second == wrapper) wrappers.erase(found);
  if (!record->second.empty()) return;
  // Erased before the event, so that a recipient that exports again begins a new record.
  table.records.erase(record);
  try {
    announce(served.data(), kCOMStopExport);
  } catch (...) {
    // A release has nobody to report to.
  }
}

uint64_t com_exported_count() {
  Exports& table = exports();
  const ExclusiveLock lock(table.lock);
  // Looked up without inserting, so that counting never creates a record.
  const auto record = table.records.find(current_process_data());
  if (record == table.records.end()) return 0;
  return record->second.wrappers[0].size() + record->second.wrappers[1].size();
}

void ClientWrapperTable::remove(IUnknown* identity, const RegisteredWrapper* wrapper) noexcept {
  const ExclusiveLock lock(lock_);
  if (const auto found = entries_.find(identity); found != entries_.end() && found->second == wrapper)
    entries_.erase(found);
}

ClientWrapperTable& client_objects() {
  static ClientWrapperTable table;
  return table;
}

ClientWrapperTable& client_enumerators() {
  static ClientWrapperTable table;
  return table;
}

}  // namespace vorn
