/*
 * Defines the object that stands for a SCOM process and is at once its class registrar, service
 * host, component loader front and store of settings. Small settings are atomics, larger ones are
 * copied in and out under a mutex by read() and write(), and the class tables rely on being
 * changed by one thread alone. The owner calls shutdown() first and releaseComponentLoader() after
 * it.
 */
#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include <halvo/map.h>
#include <halvo/set.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/calendar/time_zone.h>
#include <vorn/locale/bool_format.h>
#include <vorn/locale/date_format.h>
#include <vorn/locale/locale.h>
#include <vorn/locale/numeric_format.h>
#include <vorn/scom/compatibility.h>
#include <vorn/scom/process_data.h>
#include <vorn/scom/scom_process.h>
#include <vorn/threads/thread.h>

#include "scom/class_bundle_impl.h"
#include "scom/component_loader.h"
#include "scom/service_table.h"

namespace vorn {

/// The registrar of a process is handed to modules, and can't be had by QueryInterface.
struct VORN_API UnlistedRegistrar : SCOM_ClassRegistrar {
  using Interfaces = InterfaceList<IUnknown>;
};

// Its lifetime is set by the owning SCOM_ProcessData and not by reference counts, so no interface
// pointer to it may be used after that owner is gone.
class SCOM_ProcessImpl final : public ImplementsOwned<SCOM_ProcessImpl, SCOM_Process, UnlistedRegistrar> {
 public:
  explicit SCOM_ProcessImpl(SCOM_ProcessData& owner);

  /// Every SCOM_Process is one of these.
  static SCOM_ProcessImpl* of(SCOM_Process* process) noexcept { return static_cast<SCOM_ProcessImpl*>(process); }

  // Answers from the service table, which lets the process hand out interfaces that its services
  // implement.
  void* queryOther(const IID& iid) { return services_.query(iid); }

  bool hasClass(const GUID& clsid) override;
  bool createInstanceByName(std::u16string_view name, const GUID& iid, void** out) override;
  bool createInstance(const GUID& clsid, const GUID& iid, void** out) override;
  bool createAggregated(const GUID& clsid, IUnknown* outer, IUnknown** out) override;
  halvo::Vector<WString> namesOfClass(const GUID& clsid) override;
  halvo::Vector<GUID> classesOfCategory(const GUID& category) override;
  halvo::Vector<GUID> categoriesOfClass(const GUID& clsid) override;
  bool implementsCategory(const GUID& clsid, const GUID& category) override;
  CString classModule(const GUID& clsid) override;

  void registerClass(const GUID& clsid, IClassFactory* factory, ClassKind kind, const char* moduleName) override;
  bool revokeClass(const GUID& clsid) override;
  void registerName(const GUID& clsid, std::u16string_view name) override;
  void revokeName(std::u16string_view name) override;
  void registerCategory(const GUID& clsid, const GUID& category) override;
  // Not part of the registrar interface; rewrite_SCOM_class_factory() reaches it through the
  // implementation class.
  void rewriteFactory(const GUID& clsid, IClassFactory* factory);

  // The service is started with the process itself as its IUnknown argument. Its class must have
  // been registered before, with ClassKind::Service.
  bool registerService(const GUID& clsid, const GUID& iid) override { return services_.start(clsid, iid, asUnknown()); }
  bool revokeService(const GUID& clsid) override { return services_.stop(clsid); }
  void* getService(const GUID& iid) override { return services_.find(iid); }
  uintptr_t reserved() override { return 0; }

  ModuleHandle loadComponent(const char* name) override;
  void addQuietComponent(const char* name) override;
  ModuleHandle loadComponentEx(const char* name) override;
  void unloadComponent(ModuleHandle component) override;

  NumericRoundMode getRoundMode() override { return roundMode_; }
  void setRoundMode(NumericRoundMode mode) override { roundMode_ = mode; }
  void setLocale(const Locale& locale) override;
  Locale getLocale() override { return locale_; }
  void setResourceLocale(const Locale& locale) override;
  Locale getResourceLocale() override { return resourceLocale_; }
  void setNumericFormat(const NumericFormat& format) override { write(numericFormat_, format); }
  NumericFormat getNumericFormat() override { return read(numericFormat_); }
  void setDateFormat(const DateFormat& format) override { write(dateFormat_, format); }
  DateFormat getDateFormat() override { return read(dateFormat_); }
  void setBoolFormat(const BoolFormat& format) override { write(boolFormat_, format); }
  BoolFormat getBoolFormat() override { return read(boolFormat_); }
  void setTimeZone(const TimeZone& zone) override;
  TimeZone getTimeZone() override { return read(timeZone_); }
  uint32_t getBeginningOfCentury() override { return beginningOfCentury_; }
  void setBeginningOfCentury(uint32_t year) override { beginningOfCentury_ = year; }
  WeekDay getFirstDayOfWeek() override { return firstDayOfWeek_; }
  void setFirstDayOfWeek(WeekDay day) override { firstDayOfWeek_ = day; }
  uint32_t getScriptVariant() override { return scriptVariant_; }
  void setScriptVariant(uint32_t variant) override { scriptVariant_ = variant; }
  void enableCOMInThreads(bool enable) override;
  bool isCOMInThreads() override { return comInThreads_; }
  void setVersion(std::string_view version, std::string_view moduleName) override;
  CString getVersion() override { return read(version_); }
  // Gives the name of the module that set the version, not a second version. The message about a
  // version mismatch quotes it.
  CString getVersion2() override { return read(firstModule_); }
  int32_t compatibilityVersion() const noexcept { return compatibilityVersion_; }
  void setCompatibilityVersion(int32_t version) noexcept { compatibilityVersion_ = version; }

  void addResourceBundle(SCOM_ResourceBundle* bundle) override;
  void removeResourceBundle(SCOM_ResourceBundle* bundle) override;
  SCOM_ResourceBundle* findResourceBundle(std::string_view moduleName) override;

  // The pointer is borrowed and belongs to the calling thread's slot. It is null if the thread
  // isn't a known Thread, if nothing was set, or after shutdown.
  SCOM_ClassRegistrar* threadRegistry() override;
  // Returns the former registry with a reference. A null argument clears the slot; without a
  // Thread or a key nothing is stored and the result is null.
  InterfacePtr<SCOM_ClassRegistrar> exchangeThreadRegistry(SCOM_ClassRegistrar* registry) override;
  InterfacePtr<SCOM_ClassRegistrar> takeThreadRegistry() override { return exchangeThreadRegistry(nullptr); }

  SCOM_ProcessData& owner() const noexcept { return owner_; }

  /// Null after releaseComponentLoader().
  std::shared_ptr<ComponentLoader> componentLoader() noexcept { return read(loader_); }

  // Can be called repeatedly; only the first call has an effect.
  void shutdown() noexcept;
  // To be called after shutdown(), which would otherwise find no loader through which to detach
  // the libraries.
  void releaseComponentLoader() noexcept;

 private:
  static constexpr uint32_t kDefaultBeginningOfCentury = 1950;

  // Returns a copy made under the shared lock, so the caller never sees a half-written value and
  // needs no lock to use it. Meant for the members that `mutex_` guards.
  template <class T>
  T read(const T& setting) {
    const SharedLock lock(mutex_);
    return setting;
  }

  // The counterpart of read(): waits until no reader is copying, then assigns.
  template <class T>
  void write(T& setting, const T& value) {
    const ExclusiveLock lock(mutex_);
    setting = value;
  }

  /// Puts a question to the process-wide classes and, if they say no, to the calling thread's.
  template <class Question>
  bool askEither(Question question);

  /// Whichever of the two has the class; null if neither does.
  SCOM_ClassBundle* bundleOf(const GUID& clsid);

  bool isQuiet(std::string_view component);

  SCOM_ProcessData& owner_;
  // Set once and never cleared, which is what makes shutdown() run a single time.
  std::atomic<bool> shutDown_ = false;

  // Changed only while no other thread uses the process. Shut-down empties all three.
  InterfacePtr<ClassBundleImpl> classes_;
  // Holds classes registered as ClassKind::Service; those of other kinds go to `classes_`.
  ServiceTable services_;
  // Empty until the constructor's body has run and again after shutdown. The thread registry
  // methods check it before they touch the slot.
  std::optional<Thread::TLSIndex> registryKey_;

  // std::atomic demands a trivially copyable type. Settings that aren't kept this way go through
  // read() and write().
  std::atomic<Locale> locale_ = Locale::moduleDefault();
  std::atomic<Locale> resourceLocale_ = Locale::moduleDefault();
  std::atomic<NumericRoundMode> roundMode_ = NumericRoundMode::Round15as20;
  // Taken from the default locale at construction. A later setLocale() changes neither this nor
  // the formats below.
  std::atomic<WeekDay> firstDayOfWeek_;
  std::atomic<uint32_t> beginningOfCentury_ = kDefaultBeginningOfCentury;
  std::atomic<uint32_t> scriptVariant_ = 0;
  std::atomic<int32_t> compatibilityVersion_ = kDefaultCompatibilityVersion;
  std::atomic<bool> comInThreads_ = false;

  IRWMutexSimpleImpl mutex_;  ///< Guards everything below.
  // Shared, so that calls in progress and holders from hold_component_libraries() can outlast the
  // process's own reference.
  std::shared_ptr<ComponentLoader> loader_;
  NumericFormat numericFormat_{Locale::moduleDefault()};
  DateFormat dateFormat_{Locale::moduleDefault()};
  BoolFormat boolFormat_{Locale::moduleDefault()};
  TimeZone timeZone_ = TimeZone::system();
  // Empty until the first module sets it; SCOM_Module::checkVersion() takes an empty value to mean
  // that any version may come in.
  CString version_;
  CString firstModule_;
  // The bundles aren't owned. Each must be taken out by removeResourceBundle() before it dies.
  halvo::Map<CString, SCOM_ResourceBundle*, OrderNocase> resourceBundles_;
  // Components whose failures loadComponent() doesn't log. Names are only ever added.
  halvo::Set<CString> quietComponents_;
};

}  // namespace vorn
