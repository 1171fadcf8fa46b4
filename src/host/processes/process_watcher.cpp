#include <filesystem>

#include <tsu/utf8.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/sync/lock_guards.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/host/processes/process_watcher.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/threads/environment.h>
#include <vorn/threads/semaphore.h>
#include <vorn/threads/thread.h>

#include "platform/processes/process.h"

namespace vorn {
namespace {

class ProcessList final : public ImplementsStatic<ProcessList, IProcessList> {
 public:
  bool isProcessRunning(uint32_t id) override { return platform::is_process_running(id); }

  bool getParentProcessId(uint32_t id, uint32_t& parent) override {
    uint32_t error = 0;
    const platform::Process process = platform::Process::open(id, error);
    const auto stat = process ? process.stat(error) : std::nullopt;
    if (stat) parent = stat->parent;
    return stat.has_value();
  }

  bool getProcessName(uint32_t id, WString& name) override {
    // The program's file rather than the command name, which the system cuts at 15 bytes.
    const std::string path = platform::process_executable(id);
    if (path.empty()) return false;
    name = tsu::from_utf8(std::filesystem::path(path).filename().string());
    return true;
  }
};

const SingletonEntry<ProcessList> kProcessListClass{kProcessListClsid};

/// The watching loop, on a thread of its own.
class WatchThread final : public Thread {
 public:
  WatchThread(const ProcessWatchSettings& settings, IProcessWatcherCallback* callback)
      : settings_(settings), callback_(callback) {}

  void run() override {
    const uint32_t start = get_milliseconds();
    for (;;) {
      if (isInterrupted()) throw ThreadDeath();
      if (!list_) list_ = create_instance<IProcessList>(kProcessListClsid);
      const bool running = list_ && list_->isProcessRunning(settings_.processId);
      bool before = false;
      {
        const ExclusiveLock lock(stateLock_);
        before = std::exchange(running_, running);
      }
      if (running != before) {
        if (callback_ && !callback_->onProcessState(settings_.processId, running)) throw ThreadDeath();
        if (!running) return;
      } else if (settings_.timeLimit != 0 && get_milliseconds() - start >= settings_.timeLimit) {
        if (callback_ && !callback_->onProcessState(settings_.processId, running)) throw ThreadDeath();
        return;
      }
      if (isInterrupted()) throw ThreadDeath();
      wake_.wait(static_cast<int32_t>(settings_.checkInterval));
    }
  }

  bool running() {
    const SharedLock lock(stateLock_);
    return running_;
  }

  void wake() noexcept { wake_.raise(); }

 private:
  const ProcessWatchSettings settings_;
  const InterfacePtr<IProcessWatcherCallback> callback_;
  InterfacePtr<IProcessList> list_;
  RWMutex stateLock_;
  bool running_ = true;
  ISemaphoreImpl wake_;
};

class ProcessWatcher final : public Implements<ProcessWatcher, IProcessWatcher> {
 public:
  ProcessWatcher(const ProcessWatchSettings& settings, IProcessWatcherCallback* callback)
      : id_(settings.processId), worker_(SharedPtr<WatchThread>::make(settings, callback)) {
    worker_->start();
  }
  ~ProcessWatcher() { stop(); }

  uint32_t processId() override { return id_; }

  bool getState(bool& running) override {
    const SharedPtr<WatchThread> worker = current();
    running = worker && worker->running();
    return worker != nullptr;
  }

  void stop() override {
    SharedPtr<WatchThread> worker;
    {
      const ExclusiveLock lock(lock_);
      worker = std::move(worker_);
    }
    if (!worker) return;
    worker->interrupt();
    worker->wake();
    // Returns at once when a callback stops its own watcher.
    worker->join();
  }

  bool isFinished() override {
    const SharedPtr<WatchThread> worker = current();
    return !worker || !worker->isAlive();
  }

 private:
  SharedPtr<WatchThread> current() {
    const SharedLock lock(lock_);
    return worker_;
  }

  const uint32_t id_;
  RWMutex lock_;
  SharedPtr<WatchThread> worker_;
};

class ProcessWatcherFactory final : public ImplementsStatic<ProcessWatcherFactory, IProcessWatcherFactory> {
 public:
  InterfacePtr<IProcessWatcher> createWatcher(const ProcessWatchSettings& settings,
                                              IProcessWatcherCallback* callback) override {
    return make<ProcessWatcher>(settings, callback);
  }
};

const SingletonEntry<ProcessWatcherFactory> kProcessWatcherFactoryClass{kProcessWatcherFactoryClsid};

}  // namespace
}  // namespace vorn
