#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/strings.h>

namespace vorn {

/// What the system knows of other processes by id. One object per class bundle, shared by its threads.
struct IProcessList : IUnknown {
  static constexpr GUID kIid = "58be71c9-6149-4739-a38e-76b043014bd0"_guid;

  /// Whether the process exists and hasn't ended.
  virtual bool isProcessRunning(uint32_t id) = 0;
  /// False when no process has the id.
  virtual bool getParentProcessId(uint32_t id, uint32_t& parent) = 0;
  /// The name of the process's program file, with its extension and without its folder; false when it can't be read.
  virtual bool getProcessName(uint32_t id, WString& name) = 0;
};

inline constexpr GUID kProcessListClsid = "cc75d250-5ca4-4fba-baba-12ebfcf59715"_guid;

/// Told of a watched process. Implemented by the caller.
struct IProcessWatcherCallback : IUnknown {
  /// The process started or ended, or the time limit ran out with the process in the state `running`. Runs on the
  /// watcher's thread. False stops the watching.
  virtual bool onProcessState(uint32_t id, bool running) = 0;
};

/// Watches one process on a thread of its own, which ends when the process ends (after telling the callback), when
/// the time limit runs out, when the callback answers false, or at stop(). Releasing the last reference stops it too.
struct IProcessWatcher : IUnknown {
  static constexpr GUID kIid = "b6029ef4-1780-4f18-a0d9-94dc75f4089e"_guid;

  virtual uint32_t processId() = 0;
  /// The state at the last check; false, with `running` false, once the watcher is stopped.
  virtual bool getState(bool& running) = 0;
  /// Wakes the thread from its wait, lets it end and waits for that. A callback may call it; it then waits for nothing.
  virtual void stop() = 0;
  /// Whether the thread has ended, or the watcher has been stopped.
  virtual bool isFinished() = 0;
};

struct ProcessWatchSettings {
  uint32_t processId = 0;
  uint32_t checkInterval = 0;  ///< Milliseconds between checks.
  uint32_t timeLimit = 0;      ///< Milliseconds from the start; 0 for none.
};

struct IProcessWatcherFactory : IUnknown {
  static constexpr GUID kIid = "ac4a3955-3d14-48e2-b8c7-4d6604e9db0a"_guid;

  /// Starts watching. `callback` may be null, and is held until the watching ends.
  virtual InterfacePtr<IProcessWatcher> createWatcher(const ProcessWatchSettings& settings,
                                                      IProcessWatcherCallback* callback) = 0;
};

inline constexpr GUID kProcessWatcherFactoryClsid = "b42eba2d-31ca-4361-adb9-ad6457ab7fa2"_guid;

}  // namespace vorn
