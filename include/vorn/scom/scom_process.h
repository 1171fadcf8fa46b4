#pragma once

#include <cstdint>
#include <string_view>

#include <vorn/calendar/week_day.h>
#include <vorn/numeric/round_mode.h>
#include <vorn/scom/class_bundle.h>

namespace vorn {

class BoolFormat;
class DateFormat;
class Locale;
class NumericFormat;
class SCOM_ResourceBundle;
class TimeZone;

/// A loaded component library; null for none.
using ModuleHandle = void*;

/// The hub of the component model: the classes, services, component libraries, resource bundles and settings of one
/// platform process. current_process() gives that of the calling thread.
///
/// The class queries ask the process-wide classes first and the calling thread's registry second. QueryInterface
/// answers the IDs of the running services too. References are not counted: the object lives as long as its
/// SCOM_ProcessData.
///
/// Settings and resource bundles may be read and changed on any thread. Classes and services may be used on any thread,
/// but must not be registered or revoked meanwhile.
struct VORN_API SCOM_Process : SCOM_ClassBundle {
  static constexpr GUID kIid = "ebf766a9-f32c-11d3-9851-008048da1252"_guid;

  /// Starts the service class `clsid`, aggregated with the process, as the one that serves `iid`. Answers false if the
  /// ID is taken, or the class is unknown, running, refused by revokeService() or can't give that interface.
  virtual bool registerService(const GUID& clsid, const GUID& iid) = 0;

  /// Destroys the service if it is running. For a class that isn't known yet it answers false, and the next
  /// registerService() of that class is refused: this is how a host keeps a service from starting.
  virtual bool revokeService(const GUID& clsid) = 0;

  /// Interface `iid` of the service that serves it, or null. Borrowed: valid while the service runs.
  virtual void* getService(const GUID& iid) = 0;

  /// Always 0.
  virtual uintptr_t reserved() = 0;

  /// Like loadComponentEx(), but a failure gives null and is written to the technological log.
  virtual ModuleHandle loadComponent(const char* name) = 0;

  /// Keeps the failures of loadComponent() for exactly this name out of the technological log.
  virtual void addQuietComponent(const char* name) = 0;

  /// Loads the library `<name>.so` from the folder of this module, whatever the letter case of its file name. The first
  /// load through this process calls its SCOM_Main. Throws SCOM_Exception.
  virtual ModuleHandle loadComponentEx(const char* name) = 0;

  /// Undoes one load; the last one tells the library to withdraw. An unknown handle is ignored.
  virtual void unloadComponent(ModuleHandle component) = 0;

  /// The default rounding mode of Numeric.
  virtual NumericRoundMode getRoundMode() = 0;
  virtual void setRoundMode(NumericRoundMode mode) = 0;

  virtual void setLocale(const Locale& locale) = 0;
  virtual Locale getLocale() = 0;

  /// The locale in which resource texts are looked up.
  virtual void setResourceLocale(const Locale& locale) = 0;
  virtual Locale getResourceLocale() = 0;

  virtual void setNumericFormat(const NumericFormat& format) = 0;
  virtual NumericFormat getNumericFormat() = 0;
  virtual void setDateFormat(const DateFormat& format) = 0;
  virtual DateFormat getDateFormat() = 0;
  virtual void setBoolFormat(const BoolFormat& format) = 0;
  virtual BoolFormat getBoolFormat() = 0;
  virtual void setTimeZone(const TimeZone& zone) = 0;
  virtual TimeZone getTimeZone() = 0;

  /// The first of the hundred years that a two-digit year can mean; 1950 at first.
  virtual uint32_t getBeginningOfCentury() = 0;
  virtual void setBeginningOfCentury(uint32_t year) = 0;

  /// That of the default locale at first.
  virtual WeekDay getFirstDayOfWeek() = 0;
  virtual void setFirstDayOfWeek(WeekDay day) = 0;

  /// The script language: 0 (at first) for English, 1 for Russian.
  virtual uint32_t getScriptVariant() = 0;
  virtual void setScriptVariant(uint32_t variant) = 0;

  /// Registers a bundle, which stays the caller's, under its module's name, in place of an earlier one. Null is
  /// ignored.
  virtual void addResourceBundle(SCOM_ResourceBundle* bundle) = 0;
  virtual void removeResourceBundle(SCOM_ResourceBundle* bundle) = 0;

  /// The bundle of a module, named in any letter case, or null.
  virtual SCOM_ResourceBundle* findResourceBundle(std::string_view moduleName) = 0;

  virtual void enableCOMInThreads(bool enable) = 0;
  virtual bool isCOMInThreads() = 0;

  /// Records the platform version that every module must have, and the name of the module that set it.
  virtual void setVersion(std::string_view version, std::string_view moduleName) = 0;

  /// The platform version; empty until a module has registered.
  virtual CString getVersion() = 0;

  /// The name of the module that set the version.
  virtual CString getVersion2() = 0;

  /// The classes that only the calling thread sees, borrowed, or null. A thread without a Thread object can have none.
  virtual SCOM_ClassRegistrar* threadRegistry() = 0;

  /// Installs `registry`, or none, for the calling thread and returns the previous one.
  virtual InterfacePtr<SCOM_ClassRegistrar> exchangeThreadRegistry(SCOM_ClassRegistrar* registry) = 0;
  virtual InterfacePtr<SCOM_ClassRegistrar> takeThreadRegistry() = 0;
};

}  // namespace vorn
