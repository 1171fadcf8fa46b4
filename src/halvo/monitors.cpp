#include <utility>

#include <halvo/memory.h>
#include <halvo/monitors.h>

namespace halvo {
namespace {

constinit thread_local IThreadSuspendMonitor* threadMonitor = nullptr;

class ForwardingMutexMonitor final : public IMutexMonitor, public Allocated {
 public:
  explicit ForwardingMutexMonitor(IThreadSuspendMonitor* monitor) : monitor_(monitor) {}

  void lock(void* mutex, Operation operation) override { operation(mutex, monitor_); }
  void unlock(void* mutex, Operation operation) override { operation(mutex, monitor_); }
  void lockShared(void* mutex, Operation operation) override { operation(mutex, monitor_); }
  void unlockShared(void* mutex, Operation operation) override { operation(mutex, monitor_); }

 private:
  IThreadSuspendMonitor* const monitor_;
};

}  // namespace

IThreadSuspendMonitor* get_thread_suspend_monitor() noexcept { return threadMonitor; }

IThreadSuspendMonitor* set_thread_suspend_monitor(IThreadSuspendMonitor* monitor) noexcept {
  return std::exchange(threadMonitor, monitor);
}

bool use_mutex_monitor() noexcept { return false; }

IMutexMonitor* create_mutex_monitor(void* /*mutex*/, IThreadSuspendMonitor* monitor, MutexKind /*kind*/) {
  return new ForwardingMutexMonitor(monitor);
}

}  // namespace halvo
