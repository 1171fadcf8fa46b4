#pragma once

#include <functional>

#include <tsu/export.h>
#include <vorn/threads/thread.h>

// Two ways for a system thread that the module did not start to work for a process. In both, `root` waits for the
// work when it ends, and `process` is made current. The objects hold themselves meanwhile, so make them with `new`.

namespace vorn {

/// A thread whose `start` runs the body on the calling system thread. An exception from the body reaches the caller.
class VORN_API AttachedThread : public Thread {
 public:
  AttachedThread(Process* root, SCOM_Process* process) : root_(root), process_(process) {}

  void doStart() override;

 private:
  Process* const root_;
  SCOM_Process* const process_;
};

/// A thread that enters and leaves its process any number of times. A wait for it ends when it detaches.
class VORN_API CallingThread : public Thread {
 public:
  CallingThread(Process* root, SCOM_Process* process) : root_(root), process_(process) {}

  /// Registers with the process but makes nothing current. Returns kNew when this call attached the thread, kRunning
  /// when it was attached already, and kEndedEarly when the process accepts no threads.
  State attach();

  void detach() noexcept;

  /// Calls `function` attached and current. When the thread is attached already, or is refused, just calls it.
  void call(const std::function<void()>& function);

 private:
  Process* const root_;
  SCOM_Process* const process_;
};

}  // namespace vorn
