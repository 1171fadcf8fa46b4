#pragma once

#include <map>
#include <optional>

#include <halvo/memory.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/ole/types.h>
#include <vorn/scom/process_data.h>
#include <vorn/threads/attached_thread.h>
#include <vorn/threads/current.h>
#include <vorn/threads/process.h>

// The tables that keep one wrapper per object crossing the automation border, and the process that a served call
// enters. A wrapper stays in its table exactly as long as it lives: its last release removes it, and a look-up that
// meets a wrapper whose last reference is already gone makes a new one instead.
//
// Lock order: the exports lock may be held while a client table's lock is taken, never the other way round. Wrapped
// objects are released after their entry is gone and with no table's lock held.

namespace vorn {

/// What the tables know of a wrapper. Implemented by the wrapper classes.
class RegisteredWrapper {
 public:
  /// Adds a reference unless the last one is gone.
  [[nodiscard]] virtual bool acquireIfAlive() noexcept = 0;

 protected:
  ~RegisteredWrapper() = default;
};

/// A wrapper that serves platform code for a process.
class ExportedWrapper : public RegisteredWrapper {
 public:
  /// Drops a reference; the last one withdraws the wrapper.
  virtual void drop() noexcept = 0;

 protected:
  ~ExportedWrapper() = default;
};

/// The process data and the process object of a wrapper that serves platform code: both as they were on the thread
/// that made it, both held counted.
class ServedProcess {
 public:
  /// `data` null: the calling thread's.
  explicit ServedProcess(SCOM_ProcessData* data);

  SCOM_ProcessData* data() const noexcept { return data_.get(); }
  Process* process() const noexcept { return process_; }

  /// Drops the data; its last owner shuts the process down.
  void release() noexcept { data_.reset(); }

 private:
  CountedPtr<SCOM_ProcessData> data_;
  Process* process_ = nullptr;
  /// Empty for a process object that nobody counts, such as one on a thread's stack.
  SharedPtr<Process> processHold_;
};

/// Runs an incoming call as a thread of the served process, when the calling thread works for another one: the
/// process's end then waits for the call.
class ProcessCallScope {
 public:
  explicit ProcessCallScope(const ServedProcess& served);
  ~ProcessCallScope();
  ProcessCallScope(const ProcessCallScope&) = delete;
  ProcessCallScope& operator=(const ProcessCallScope&) = delete;

  /// The process accepts no more threads: the call must change nothing and answer RPC_E_DISCONNECTED.
  bool refused() const noexcept { return refused_; }

 private:
  SharedPtr<CallingThread> thread_;
  std::optional<ThreadAttach> current_;
  bool refused_ = false;
};

/// Runs `call` in the process of `served`, or answers RPC_E_DISCONNECTED when that process accepts no threads.
template <class Call>
HRESULT in_process(const ServedProcess& served, Call&& call) {
  const ProcessCallScope scope(served);
  if (scope.refused()) return RPC_E_DISCONNECTED;
  return call();
}

/// Wrappers by the pointer that they wrap.
using WrapperMap = std::map<const void*, RegisteredWrapper*, std::less<>,
                            halvo::Allocator<std::pair<const void* const, RegisteredWrapper*>>>;

/// The two kinds of wrapper that a process serves.
enum class ExportKind { Value, Enumerator };

/// The live wrapper of `key` served for `served`'s process data with a reference added, else the one that `make`
/// returns with its first reference, entered. Fires kCOMStartExport when it is the first that the process serves.
/// `make` runs under the exports lock. What it throws, and what a recipient of the event throws, passes on, and
/// nothing stays entered.
ExportedWrapper* find_or_export(ExportKind kind, const void* key, const ServedProcess& served,
                                ExportedWrapper* (*make)(const void* key, const ServedProcess& served));

/// Removes `wrapper`, whose last reference is gone, and fires kCOMStopExport when the process serves nothing else.
void unexport(ExportKind kind, const void* key, const ServedProcess& served, const RegisteredWrapper* wrapper) noexcept;

/// A process-wide table of the wrappers of client objects by the objects' identity (their IUnknown).
class ClientWrapperTable {
 public:
  /// The live wrapper of `identity` with a reference added, else the one that `make` returns (counted), entered.
  /// `make` runs under the lock; what it throws passes on, and nothing is entered.
  template <class Wrapper, class Make>
  InterfacePtr<Wrapper> findOrMake(IUnknown* identity, Make make) {
    const ExclusiveLock lock(lock_);
    if (const auto found = entries_.find(identity); found != entries_.end() && found->second->acquireIfAlive())
      return InterfacePtr<Wrapper>::adopt(static_cast<Wrapper*>(found->second));
    InterfacePtr<Wrapper> made = make();
    entries_[identity] = made.get();
    return made;
  }

  /// Removes the entry of `identity` if it is still `wrapper`'s.
  void remove(IUnknown* identity, const RegisteredWrapper* wrapper) noexcept;

 private:
  IMutexImpl lock_;
  WrapperMap entries_;
};

/// The wrappers of clients' automation objects.
ClientWrapperTable& client_objects();
/// The wrappers of clients' enumerators.
ClientWrapperTable& client_enumerators();

}  // namespace vorn
