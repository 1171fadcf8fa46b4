#pragma once

#include <cstdint>
#include <initializer_list>
#include <source_location>
#include <string_view>
#include <utility>

#include <tsu/export.h>
#include <vorn/base/com/guid.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/source_place.h>
#include <vorn/base/strings.h>

namespace vorn {

struct IExceptionObject;

/// A level is enabled when it is at least the threshold that applies; the threshold None enables nothing.
enum class SCOM_LogLevel : int32_t { Trace = 0, Debug = 1, Info = 2, Warning = 3, Error = 4, None = 255 };

/// A named value of a logged event.
using SCOM_LogParam = std::pair<const char16_t*, WString>;

/// The names of an event's properties and of the levels, for a backend and its configuration.
inline constexpr char16_t kSCOM_LoggerClassProp[] = u"class";
inline constexpr char16_t kSCOM_LoggerComponentProp[] = u"component";
inline constexpr char16_t kSCOM_LoggerDescrProp[] = u"descr";
inline constexpr char16_t kSCOM_LoggerFileProp[] = u"file";
inline constexpr char16_t kSCOM_LoggerFuncProp[] = u"func";
inline constexpr char16_t kSCOM_LoggerLevelProp[] = u"level";
inline constexpr char16_t kSCOM_LoggerLineProp[] = u"line";
inline constexpr char16_t kSCOM_LoggerThreadIdProp[] = u"threadId";
inline constexpr char16_t kSCOM_LoggerLevel_TRACE[] = u"TRACE";
inline constexpr char16_t kSCOM_LoggerLevel_DEBUG[] = u"DEBUG";
inline constexpr char16_t kSCOM_LoggerLevel_INFO[] = u"INFO";
inline constexpr char16_t kSCOM_LoggerLevel_WARNING[] = u"WARNING";
inline constexpr char16_t kSCOM_LoggerLevel_ERROR[] = u"ERROR";
inline constexpr char16_t kSCOM_LoggerLevel_NONE[] = u"NONE";

/// An event that the backend writes later; when, and what else it offers, is the backend's business.
struct VORN_API ISCOM_LoggerEvent : IUnknown {};

/// The backend that filters and stores events. The host supplies it, as a ClassKind::PerBundle class with the ID
/// kLoggerBackendClsid. It is called on any thread.
struct VORN_API ISCOM_Logger : IUnknown {
  static constexpr GUID kIid = "4e458b68-7872-400b-93a9-aaa89dc476f1"_guid;

  virtual void log(SCOM_LogLevel level, const char* component, const char* category, uint32_t eventId,
                   const char16_t* eventName, const SCOM_LogParam* params, uint64_t count,
                   IExceptionObject* exception) = 0;
  virtual InterfacePtr<ISCOM_LoggerEvent> logDelayed(SCOM_LogLevel level, const char* component, const char* category,
                                                     uint32_t eventId, const char16_t* eventName,
                                                     const SCOM_LogParam* params, uint64_t count) = 0;
  virtual bool isEnabled(SCOM_LogLevel level, const char* component, const char* category) = 0;
};

inline constexpr GUID kLoggerBackendClsid = "bd26cec4-a8f1-4722-aba1-d95d2d1c67b6"_guid;

/// A component's logging front end: it adds its component and category to each event and hands it to the backend.
/// Without a backend logging is off. The log operations don't filter, so test the level before building the texts:
///
///     constexpr SCOM_ModuleLogger kLog{"GetAddrInfoHelper"};
///     if (kLog.isDebugEnabled()) kLog.logCall(SCOM_LogLevel::Debug, u"resolve", {{u"addr", address}});
class VORN_API SCOM_LoggerBase {
 public:
  /// The backend, borrowed, or null.
  virtual ISCOM_Logger* logger() const = 0;

  bool isEnabled(SCOM_LogLevel level) const;
  bool isTraceEnabled() const { return isEnabled(SCOM_LogLevel::Trace); }
  bool isDebugEnabled() const { return isEnabled(SCOM_LogLevel::Debug); }
  bool isInfoEnabled() const { return isEnabled(SCOM_LogLevel::Info); }
  bool isWarningEnabled() const { return isEnabled(SCOM_LogLevel::Warning); }
  bool isErrorEnabled() const { return isEnabled(SCOM_LogLevel::Error); }

  void log(SCOM_LogLevel level, uint32_t eventId, const char16_t* eventName, const SCOM_LogParam* params,
           uint64_t count, IExceptionObject* exception = nullptr) const;

  InterfacePtr<ISCOM_LoggerEvent> logDelayed(SCOM_LogLevel level, uint32_t eventId, const char16_t* eventName,
                                             const SCOM_LogParam* params, uint64_t count) const;

  /// Logs an operation: the caller's line is the event's ID, its source path the event's name, and `function` the
  /// parameter "func", which `values` follow.
  void logCall(SCOM_LogLevel level, std::u16string_view function, std::initializer_list<SCOM_LogParam> values = {},
               IExceptionObject* exception = nullptr,
               std::source_location place = std::source_location::current()) const;

  /// Log an event with one parameter.
  void logTrace(uint32_t eventId, const char16_t* eventName, const char16_t* paramName, const char16_t* paramValue,
                IExceptionObject* exception = nullptr) const {
    logOne(SCOM_LogLevel::Trace, eventId, eventName, paramName, paramValue, exception);
  }
  void logDebug(uint32_t eventId, const char16_t* eventName, const char16_t* paramName, const char16_t* paramValue,
                IExceptionObject* exception = nullptr) const {
    logOne(SCOM_LogLevel::Debug, eventId, eventName, paramName, paramValue, exception);
  }
  void logInfo(uint32_t eventId, const char16_t* eventName, const char16_t* paramName, const char16_t* paramValue,
               IExceptionObject* exception = nullptr) const {
    logOne(SCOM_LogLevel::Info, eventId, eventName, paramName, paramValue, exception);
  }
  void logWarning(uint32_t eventId, const char16_t* eventName, const char16_t* paramName, const char16_t* paramValue,
                  IExceptionObject* exception = nullptr) const {
    logOne(SCOM_LogLevel::Warning, eventId, eventName, paramName, paramValue, exception);
  }
  void logError(uint32_t eventId, const char16_t* eventName, const char16_t* paramName, const char16_t* paramValue,
                IExceptionObject* exception = nullptr) const {
    logOne(SCOM_LogLevel::Error, eventId, eventName, paramName, paramValue, exception);
  }

 protected:
  /// Keeps the pointers.
  constexpr SCOM_LoggerBase(const char* component, const char* category) noexcept
      : component_(component), category_(category) {}
  SCOM_LoggerBase(const SCOM_LoggerBase&) = default;
  SCOM_LoggerBase& operator=(const SCOM_LoggerBase&) = default;
  ~SCOM_LoggerBase() = default;

 private:
  void logOne(SCOM_LogLevel level, uint32_t eventId, const char16_t* eventName, const char16_t* paramName,
              const char16_t* paramValue, IExceptionObject* exception) const;

  const char* component_;
  const char* category_;
};

/// A front end whose backend is the current process's object of a class.
class VORN_API SCOM_ModuleLogger final : public SCOM_LoggerBase {
 public:
  /// A logger of this library; by convention the category is the name of the class that logs.
  constexpr explicit SCOM_ModuleLogger(const char* category) noexcept : SCOM_ModuleLogger(kOwnModuleName, category) {}

  /// The process must keep the object of `backendClass`, since the logger only borrows it.
  constexpr SCOM_ModuleLogger(const char* component, const char* category,
                              const GUID& backendClass = kLoggerBackendClsid) noexcept
      : SCOM_LoggerBase(component, category), backendClass_(backendClass) {}

  ISCOM_Logger* logger() const override;

 private:
  GUID backendClass_;
};

/// The address as sixteen hexadecimal digits.
VORN_API WString pointer_to_string(const void* pointer);

}  // namespace vorn
