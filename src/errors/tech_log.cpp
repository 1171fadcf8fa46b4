/*
 * Sends failures and events to the technological log by two separate paths. An exception goes to a
 * new handler of every class that the current process lists for ITechLogHandler, while an event is
 * created, filled and committed through the process's ITechLogService. The helpers for system
 * errors and failed instance creation only build an Exception and take the first path. Without a
 * process, or without a service, the matching path writes nothing.
 */
#include <exception>
#include <memory>
#include <string>

#include <tsu/utf8.h>
#include <vorn/base/com/guid_forms.h>
#include <vorn/errors/exception.h>
#include <vorn/errors/tech_log.h>
#include <vorn/errors/tech_log_event.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/instances.h>
#include <vorn/text/printf.h>

#include "platform/system_error.h"

namespace vorn {

void write_exception_to_techlog(const Exception& exception, const WString& extra) {
  SCOM_Process* process = current_process();
  if (!process) return;
  for (const GUID& clsid : process->classesOfCategory(ITechLogHandler::kIid)) {
    if (const auto handler = create_techlog_handler(clsid)) handler->write(exception, extra);
  }
}

namespace {

// Formats the failed call as it would look in source: the call "open", the name "a" and the number
// 5 give open('a',5). The description becomes the exception's own text.
void log_call_failure(const char16_t* call, const WString& name, uint32_t number, const WString& description) {
  WString extra(call);
  extra += u"('";
  extra += name;
  extra += u"',";
  extra += tsu::from_utf8(std::to_string(number));
  extra += u')';
  write_exception_to_techlog(Exception(description), extra);
}

}  // namespace

void log_os_error(const char16_t* call, const WString& name, uint32_t number, uint32_t error) {
  WString description;
  os_detail(static_cast<int32_t>(error), description);
  log_call_failure(call, name, number, description);
}

void log_process_exited(const char16_t* call, const WString& name, uint32_t number) {
  log_call_failure(call, name, number, u"process exited");
}

bool cocreateinstance_error_to_techlog(HRESULT result, bool throwIt, const GUID& clsid, const SourcePlace& place) {
  if (succeeded(result)) return true;
  WString detail;
  // The system's last error is read before the message text is loaded, since that work could
  // replace it.
  os_detail(static_cast<int32_t>(platform::last_error()), detail);
  WString message;
  string_printf(message, load_module_wstring(kOwnModuleName, "IDS_ERR_COCREATEINSTANCEERROR").c_str(),
                to_string(clsid).c_str());

  Exception report(format_exception_descr(place, message, detail));
  write_exception_to_techlog(report);
  // The report is logged before it is thrown, so it reaches the log even if a caller swallows the
  // exception.
  if (throwIt) throw report;
  return false;
}

InterfacePtr<ITechLogHandler> create_techlog_handler(const GUID& clsid) {
  return create_instance<ITechLogHandler>(clsid);
}

ITechLogService* tech_log_service_of(SCOM_Process* process) { return get_service<ITechLogService>(process); }

ITechLogService* current_tech_log_service() { return tech_log_service_of(current_process()); }

// The owner hears of the last release while the record still exists; after a result of 0 the
// pointer must not be used.
int32_t TechLogEvent::release() noexcept {
  const int32_t count = count_.decrement();
  if (count == 0) {
    if (owner_) owner_->eventReleased(this);
    delete this;
  }
  return count;
}

void write_tech_log_event(const char16_t* name, std::initializer_list<TechLogProperty> properties, bool withResult) {
  ITechLogService* service = current_tech_log_service();
  if (!service) return;
  TechLogEvent* event = nullptr;
  service->createEvent(&event, name, 0, true);
  if (!event) return;
  // The record goes back to the service even when filling or committing it fails.
  std::unique_ptr<TechLogEvent, decltype([](TechLogEvent* record) { record->release(); })> held(event);
  for (const auto& [property, value] : properties) event->addProperty(property, value);
  if (!withResult) {
    service->commitEvent(event, 0, nullptr);
    return;
  }
  TechLogResult result;
  service->commitEvent(event, 0, &result);
  // Gives up this function's reference before the event is completed. The holder is then empty, so
  // the record isn't released again on return.
  held.reset();
  service->completeEvent(&result);
  result.clear();
}

// Call this only from inside a catch block: the bare throw raises the current exception again to
// learn its type, and with none active it would end the program. The outer try also covers a
// failure of the logging itself, so nothing escapes.
void detail::report_failed_release() noexcept {
  try {
    try {
      throw;
    } catch (const Exception& failure) {
      write_exception_to_techlog(failure);
    } catch (const std::exception& failure) {
      write_exception_to_techlog(Exception(tsu::from_utf8(failure.what())));
    }
  } catch (...) {
    // The failure has no text, or the log has failed too; a destructor has nowhere else to report it.
  }
}

}  // namespace vorn
