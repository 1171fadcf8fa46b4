#pragma once

#include <memory>
#include <vector>

#include <tsu/export.h>
#include <vorn/base/com/refcount.h>
#include <vorn/scom/process_data.h>
#include <vorn/threads/thread.h>

namespace vorn {

class SCOM_Module;

/// Thrown by Process::init when the object is inside another process already.
struct VORN_API ProcessInitException {};

/// Creates or enters a platform process on the calling system thread, and keeps the threads that work for it.
///
///     Process process;
///     process.init();
///     ...  // current_process() answers; threads may be started
///     process.term();
///
/// `init` and `term` nest, on one system thread.
class VORN_API Process : public Thread {
 public:
  /// A new process will get the classes of `module`, if any, after those of this library.
  explicit Process(SCOM_Module* module = nullptr);

  /// Runs `term` for every `init` that is left, dropping what a recipient of the event throws.
  ~Process() override;

  /// Makes this object and the process of `data` current; without `data`, creates the process first. Throws
  /// ProcessInitException when the object already has other data.
  void init(SCOM_ProcessData* data = nullptr);

  /// Undoes the latest `init`. The outermost call fires kProcessEndEvent, refuses further threads, waits until every
  /// thread has ended and its runner has let go of it, and releases the process data, whose last owner shuts the
  /// process down.
  void term();

  /// Like `term`, but shuts the process down and unloads its components whoever else still holds the data. What a
  /// recipient of kProcessEndEvent throws is dropped.
  void shutdown() noexcept;

  /// Empty outside `init` and `term`.
  CountedPtr<SCOM_ProcessData> processData() const { return data_; }

  /// The whole life of a new process, on the calling thread: `init`, `run`, `term`. Does nothing on a thread that has
  /// a process.
  void doStart() override;

  bool isProcess() const override { return true; }

 private:
  friend class ProcessThread;
  friend class Thread;

  struct Outer {
    Thread* thread;
    SCOM_Process* process;
  };

  /// Undoes a nested `init`; true when it is the outermost one instead that has to be undone.
  bool leaveLevel() noexcept;
  void endThreads();
  void releaseProcess() noexcept;
  void restoreOuter() noexcept;

  SCOM_Module* const module_;
  CountedPtr<SCOM_ProcessData> data_;
  const std::shared_ptr<ThreadGroup> threads_;
  std::vector<Outer> outer_;  ///< What was current before each `init` that has not ended.
};

/// Works for an existing process on a runner's thread, without being one of the threads that the process waits for.
/// It keeps the process alive instead, and is the root process of the threads that its body starts.
class VORN_API ProcessThread : public Process {
 public:
  explicit ProcessThread(SCOM_ProcessData* data = current_process_data());

  /// While it still holds its data, ends like Process::term: the event, the wait for its threads, the release.
  ~ProcessThread() override;

  /// Refused without process data.
  void doStart() override;
  void doStartTimer() override;

 protected:
  /// Stops keeping the process alive. For a body that the process's own shut-down will stop and join.
  void releaseProcessData() noexcept;

 private:
  void startForOwnProcess(Schedule schedule);
  void endShareOfProcess();

  CountedPtr<SCOM_ProcessData> servedData_;
};

}  // namespace vorn
