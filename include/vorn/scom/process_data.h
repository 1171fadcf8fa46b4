#pragma once

#include <memory>

#include <tsu/export.h>

namespace vorn {

class SCOM_Module;
class SCOM_ProcessImpl;
struct SCOM_ClassRegistrar;
struct SCOM_Process;

/// The owner of a process object. Process::init() makes one, and whoever works for the process shares it through a
/// CountedPtr.
class VORN_API SCOM_ProcessData {
 public:
  /// A process with default settings and no classes.
  SCOM_ProcessData();

  /// Runs releaseComponentLoader().
  ~SCOM_ProcessData();

  SCOM_ProcessData(const SCOM_ProcessData&) = delete;
  SCOM_ProcessData& operator=(const SCOM_ProcessData&) = delete;

  SCOM_Process* process() const noexcept;

  /// Registers classes, services included, for the whole process.
  SCOM_ClassRegistrar* registrar() const noexcept;

  /// Gives a new process, which must be current, the classes and services of this library and of `hostModule` (if not
  /// null).
  void populate(SCOM_Module* hostModule);

  /// Fires kProcessDeathEvent, destroys the services from the last to the first, tells the component libraries to
  /// withdraw and drops every class. Only the first call does anything.
  void shutdown() noexcept;

  /// Runs shutdown(), then frees the component libraries as soon as nobody holds them any more.
  void releaseComponentLoader() noexcept;

 private:
  std::unique_ptr<SCOM_ProcessImpl> impl_;
};

/// The owner of the calling thread's process; null without one.
VORN_API SCOM_ProcessData* current_process_data() noexcept;

}  // namespace vorn
