#pragma once

#include <cstdint>
#include <source_location>

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/source_place.h>
#include <vorn/base/strings.h>

// The technological log records failures even when they are handled. The host implements it.

namespace vorn {

class Exception;
class TechLogEvent;
class TechLogResult;
struct SCOM_Process;

/// A class registered under the category kIid hears of every reported exception. Each report makes a new object of
/// it, on the reporting thread.
struct ITechLogHandler : IUnknown {
  static constexpr GUID kIid = "125f2cd2-f6fa-4df3-8a4e-07f72bb89900"_guid;

  /// `extra` names the kind of event or its context, and may be empty.
  virtual void write(const Exception& exception, const WString& extra) = 0;
};

/// The host's service for structured events. This module passes 0 for `flags`.
struct ITechLogService : IUnknown {
  static constexpr GUID kIid = "83a56b84-99b4-4348-8e58-de370c221e61"_guid;

  /// Gives a record with one reference, or null when events of that name are not enabled.
  virtual void createEvent(TechLogEvent** event, const char16_t* name, uint32_t flags, bool withContext) = 0;
  /// Writes the record. A `result` that isn't null must then be handed to completeEvent().
  virtual void commitEvent(TechLogEvent* event, uint32_t flags, TechLogResult* result) = 0;
  virtual void completeEvent(TechLogResult* result) = 0;
  virtual void writeException(const Exception& exception, uint32_t line, const char16_t* sourcePath,
                              uint32_t flags) = 0;
};

/// Hands the exception to every handler of the current process, in the process's order; to none without a process.
/// What a handler throws passes to the caller, and the later handlers miss the report.
VORN_API void write_exception_to_techlog(const Exception& exception, const WString& extra = {});

/// Reports a failed system call: an Exception whose description is os_detail() of `error`, with the extra text
/// `call('name',number)`. `error` is a system error number, as platform calls report it.
VORN_API void log_os_error(const char16_t* call, const WString& name, uint32_t number, uint32_t error);
/// The same report with the description "process exited", for a process that ended before the call could ask it.
VORN_API void log_process_exited(const char16_t* call, const WString& name, uint32_t number);

/// True if `result` is a success. Otherwise reports that an object of the class could not be created, with the
/// thread's last system error as the detail, and then throws the reported Exception or returns false.
VORN_API bool cocreateinstance_error_to_techlog(HRESULT result, bool throwIt, const GUID& clsid,
                                                const SourcePlace& place = std::source_location::current());

/// Null without a current process, or if that can't create the handler.
VORN_API InterfacePtr<ITechLogHandler> create_techlog_handler(const GUID& clsid);

/// Borrowed. Null without a process, or if the host registered no such service.
VORN_API ITechLogService* tech_log_service_of(SCOM_Process* process);
VORN_API ITechLogService* current_tech_log_service();

}  // namespace vorn
