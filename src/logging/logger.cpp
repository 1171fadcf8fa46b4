/*
 * Forwards log calls to the backend that logger() returns, adding the object's component and
 * category. Without a backend, nothing is enabled and events are dropped.
 */
#include <vector>

#include <tsu/utf8.h>
#include <vorn/logging/logger.h>
#include <vorn/text/printf.h>

namespace vorn {

bool SCOM_LoggerBase::isEnabled(SCOM_LogLevel level) const {
  ISCOM_Logger* backend = logger();
  return backend && backend->isEnabled(level, component_, category_);
}

void SCOM_LoggerBase::log(SCOM_LogLevel level, uint32_t eventId, const char16_t* eventName, const SCOM_LogParam* params,
                          uint64_t count, IExceptionObject* exception) const {
  // The level is not tested here, so a caller that wants to spare the work asks isEnabled first.
  if (ISCOM_Logger* backend = logger()) {
    backend->log(level, component_, category_, eventId, eventName, params, count, exception);
  }
}

InterfacePtr<ISCOM_LoggerEvent> SCOM_LoggerBase::logDelayed(SCOM_LogLevel level, uint32_t eventId,
                                                            const char16_t* eventName, const SCOM_LogParam* params,
                                                            uint64_t count) const {
  ISCOM_Logger* backend = logger();
  // The caller gets null here and must be ready for it.
  if (!backend) return nullptr;
  return backend->logDelayed(level, component_, category_, eventId, eventName, params, count);
}

void SCOM_LoggerBase::logCall(SCOM_LogLevel level, std::u16string_view function,
                              std::initializer_list<SCOM_LogParam> values, IExceptionObject* exception,
                              std::source_location place) const {
  // The function name goes in as the first parameter, ahead of the caller's values.
  std::vector<SCOM_LogParam> params{{kSCOM_LoggerFuncProp, WString(function)}};
  params.insert(params.end(), values);
  // The source line serves as the event id and the file name as the event name. The converted name
  // is a temporary that lives until log returns.
  log(level, place.line(), tsu::from_utf8(place.file_name()).c_str(), params.data(), params.size(), exception);
}

void SCOM_LoggerBase::logOne(SCOM_LogLevel level, uint32_t eventId, const char16_t* eventName,
                             const char16_t* paramName, const char16_t* paramValue, IExceptionObject* exception) const {
  ISCOM_Logger* backend = logger();
  if (!backend) return;
  // Trace events are too frequent to pay for a reference.
  const InterfacePtr<ISCOM_Logger> held(level == SCOM_LogLevel::Trace ? nullptr : backend);
  // A single parameter on the stack, passed by address with a count of 1, spares the vector that
  // logCall builds.
  const SCOM_LogParam param{paramName, paramValue};
  backend->log(level, component_, category_, eventId, eventName, &param, 1, exception);
}

WString pointer_to_string(const void* pointer) {
  WString text;
  string_printf(text, u"%p", pointer);
  return text;
}

}  // namespace vorn
