#pragma once

#include <tsu/export.h>

namespace vorn {

class Thread;
struct SCOM_Process;

/// The Thread that the calling system thread is inside; null on one that the module neither started nor adopted.
VORN_API Thread* current_thread() noexcept;

/// The process that the calling system thread works for, or null.
VORN_API SCOM_Process* current_process() noexcept;

/// Makes a thread and a process, either of which may be null, current for a scope. It neither counts references nor
/// registers the thread, so the process does not wait for it: see CallingThread for that.
class VORN_API ThreadAttach {
 public:
  ThreadAttach(Thread* thread, SCOM_Process* process) noexcept;
  ThreadAttach(const ThreadAttach&) = default;
  ThreadAttach& operator=(const ThreadAttach&) = default;
  ~ThreadAttach();

 private:
  Thread* previousThread_;
  SCOM_Process* previousProcess_;
};

}  // namespace vorn
