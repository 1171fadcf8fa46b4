/*
 * Implements the process object: class lookups ask the process-wide bundle first and then the
 * registry of the calling thread, while registrations go to the bundle or, for services, to the
 * service table. Component loading is passed to a shared loader, which each call copies before
 * using it. Shutting down runs once and takes these parts down in a fixed order, after which
 * lookups find nothing and most registrations are ignored.
 */
#include "scom/process_impl.h"

#include <algorithm>

#include <vorn/errors/exceptions.h>
#include <vorn/errors/tech_log.h>
#include <vorn/locale/week_info.h>
#include <vorn/logging/logger.h>
#include <vorn/resources/resource_bundle.h>
#include <vorn/scom/events.h>
#include <vorn/text/widen.h>
#include <vorn/threads/current.h>

namespace vorn {
namespace {

constexpr SCOM_ModuleLogger kLog{"SCOM_ProcessImpl"};

/// Writes a trace record of a call; `describe` gives the text of its argument, and runs only if tracing is on.
void trace(std::u16string_view function, const char16_t* parameter, auto describe,
           std::source_location place = std::source_location::current()) {
  // `place` is a default argument and so is evaluated at the call, which makes the record name the
  // caller's position instead of this one.
  if (kLog.isTraceEnabled()) kLog.logCall(SCOM_LogLevel::Trace, function, {{parameter, describe()}}, nullptr, place);
}

// The form in which a registry is put into a thread's TLS slot. The holder keeps a reference to
// the registry for as long as it exists itself.
struct RegistryHolder final : Thread::TLSData {
  explicit RegistryHolder(SCOM_ClassRegistrar* held) noexcept : registry(held) {}

  InterfacePtr<SCOM_ClassRegistrar> registry;
};

}  // namespace

// The loader receives this object twice, as process and as registrar, before it is fully built.
// That works because the loader's constructor merely stores both.
SCOM_ProcessImpl::SCOM_ProcessImpl(SCOM_ProcessData& owner)
    : owner_(owner),
      classes_(make<ClassBundleImpl>(nullptr, ClassBundleSearchStrategy::ParentFirst)),
      firstDayOfWeek_(WeekInfo::of(Locale::moduleDefault()).firstDayOfWeek()),
      loader_(std::make_shared<ComponentLoader>(*this, *this)) {
  // Last, because nothing would free it if a member failed to construct.
  registryKey_ = Thread::allocTLS();
}

template <class Question>
bool SCOM_ProcessImpl::askEither(Question question) {
  // The thread's registry is asked only after a "no", so a class known to both is created from the
  // process-wide bundle.
  if (classes_ && question(*classes_)) return true;
  SCOM_ClassRegistrar* registry = threadRegistry();
  return registry && question(*registry);
}

SCOM_ClassBundle* SCOM_ProcessImpl::bundleOf(const GUID& clsid) {
  // The returned pointer is borrowed: no reference is added for the caller.
  if (classes_ && classes_->hasClass(clsid)) return classes_.get();
  SCOM_ClassRegistrar* registry = threadRegistry();
  return registry && registry->hasClass(clsid) ? registry : nullptr;
}

bool SCOM_ProcessImpl::hasClass(const GUID& clsid) { return bundleOf(clsid) != nullptr; }

bool SCOM_ProcessImpl::createInstanceByName(std::u16string_view name, const GUID& iid, void** out) {
  *out = nullptr;
  return askEither([&](auto& classes) { return classes.createInstanceByName(name, iid, out); });
}

bool SCOM_ProcessImpl::createInstance(const GUID& clsid, const GUID& iid, void** out) {
  *out = nullptr;
  return askEither([&](auto& classes) { return classes.createInstance(clsid, iid, out); });
}

bool SCOM_ProcessImpl::createAggregated(const GUID& clsid, IUnknown* outer, IUnknown** out) {
  // Unlike the other two creating methods, this one releases what `*out` held before. On entry it
  // must therefore be null or a reference that can be given up, never an uninitialised pointer.
  InterfacePtr<IUnknown>::adopt(std::exchange(*out, nullptr)).reset();
  return askEither([&](auto& classes) { return classes.createAggregated(clsid, outer, out); });
}

halvo::Vector<WString> SCOM_ProcessImpl::namesOfClass(const GUID& clsid) {
  SCOM_ClassBundle* bundle = bundleOf(clsid);
  return bundle ? bundle->namesOfClass(clsid) : halvo::Vector<WString>();
}

halvo::Vector<GUID> SCOM_ProcessImpl::classesOfCategory(const GUID& category) {
  halvo::Vector<GUID> classes = classes_ ? classes_->classesOfCategory(category) : halvo::Vector<GUID>();
  if (SCOM_ClassRegistrar* registry = threadRegistry()) {
    // Results are joined without removing duplicates: a class listed by both sources appears
    // twice, the process-wide entry first.
    std::ranges::copy(registry->classesOfCategory(category), std::back_inserter(classes));
  }
  return classes;
}

halvo::Vector<GUID> SCOM_ProcessImpl::categoriesOfClass(const GUID& clsid) {
  SCOM_ClassBundle* bundle = bundleOf(clsid);
  return bundle ? bundle->categoriesOfClass(clsid) : halvo::Vector<GUID>();
}

bool SCOM_ProcessImpl::implementsCategory(const GUID& clsid, const GUID& category) {
  return askEither([&](auto& classes) { return classes.implementsCategory(clsid, category); });
}

CString SCOM_ProcessImpl::classModule(const GUID& clsid) {
  SCOM_ClassBundle* bundle = bundleOf(clsid);
  return bundle ? bundle->classModule(clsid) : CString();
}

void SCOM_ProcessImpl::registerClass(const GUID& clsid, IClassFactory* factory, ClassKind kind,
                                     const char* moduleName) {
  // After shutdown registrations are dropped silently, those of services too.
  if (!classes_) return;
  if (kind == ClassKind::Service) {
    // This only records the factory, without the module's name; registerService() starts the
    // service.
    services_.addClass(clsid, factory);
  } else {
    classes_->registerClass(clsid, factory, kind, moduleName);
  }
}

bool SCOM_ProcessImpl::revokeClass(const GUID& clsid) {
  // The caller needn't know the kind of the class. The service table is tried only if the bundle
  // didn't have the class, or is gone.
  return (classes_ && classes_->revokeClass(clsid)) || services_.removeClass(clsid);
}

void SCOM_ProcessImpl::registerName(const GUID& clsid, std::u16string_view name) {
  if (classes_) classes_->registerName(clsid, name);
}

void SCOM_ProcessImpl::revokeName(std::u16string_view name) {
  if (classes_) classes_->revokeName(name);
}

void SCOM_ProcessImpl::registerCategory(const GUID& clsid, const GUID& category) {
  if (classes_) classes_->registerCategory(clsid, category);
}

void SCOM_ProcessImpl::rewriteFactory(const GUID& clsid, IClassFactory* factory) {
  if (classes_) classes_->rewriteFactory(clsid, factory);
}

ModuleHandle SCOM_ProcessImpl::loadComponent(const char* name) {
  try {
    return loadComponentEx(name);
  } catch (const SCOM_Exception& failure) {
    // A SCOM_Exception becomes a null handle here, and is logged unless the component was declared
    // quiet. Other exceptions pass through.
    const std::string_view component = CString::viewOf(name);
    if (!isQuiet(component)) write_exception_to_techlog(failure, u"LoadComponent(" + widen(component) + u")");
    return nullptr;
  }
}

void SCOM_ProcessImpl::addQuietComponent(const char* name) {
  const ExclusiveLock lock(mutex_);
  quietComponents_.emplace(name);
}

bool SCOM_ProcessImpl::isQuiet(std::string_view component) {
  const SharedLock lock(mutex_);
  return quietComponents_.contains(CString(component));
}

ModuleHandle SCOM_ProcessImpl::loadComponentEx(const char* name) {
  const std::string_view component = CString::viewOf(name);
  trace(u"loadComponentEx", u"component", [&] { return widen(component); });
  // Holding a copy keeps the loader alive until the load has finished, even if another thread
  // calls releaseComponentLoader() meanwhile.
  const auto loader = componentLoader();
  if (!loader) throw_too_late_to_load(component);
  return loader->load(component);
}

void SCOM_ProcessImpl::unloadComponent(ModuleHandle component) {
  // Once the loader is released, unloading does nothing instead of throwing as loading does.
  if (const auto loader = componentLoader()) loader->unload(component);
}

void SCOM_ProcessImpl::setLocale(const Locale& locale) {
  trace(u"setLocale", u"locale", [&] { return locale.displayName(Locale::moduleDefault()); });
  locale_ = locale;
}

void SCOM_ProcessImpl::setResourceLocale(const Locale& locale) {
  trace(u"setResourceLocale", u"locale", [&] { return locale.displayName(Locale::moduleDefault()); });
  resourceLocale_ = locale;
}

void SCOM_ProcessImpl::setTimeZone(const TimeZone& zone) {
  trace(u"setTimeZone", u"tz", [&] { return zone.displayName(Locale::moduleDefault()); });
  write(timeZone_, zone);
}

void SCOM_ProcessImpl::enableCOMInThreads(bool enable) {
  trace(u"enableCOMInThreads", u"enable", [&] { return WString(enable ? u"true" : u"false"); });
  comInThreads_ = enable;
}

void SCOM_ProcessImpl::setVersion(std::string_view version, std::string_view moduleName) {
  const ExclusiveLock lock(mutex_);
  version_ = CString(version);
  firstModule_ = CString(moduleName);
}

void SCOM_ProcessImpl::addResourceBundle(SCOM_ResourceBundle* bundle) {
  if (!bundle) return;
  const ExclusiveLock lock(mutex_);
  // A later bundle with an equal name replaces the earlier one. The map stores a bare pointer, so
  // the bundle must be removed before it is destroyed.
  resourceBundles_.insert_or_assign(CString(bundle->name()), bundle);
}

void SCOM_ProcessImpl::removeResourceBundle(SCOM_ResourceBundle* bundle) {
  const ExclusiveLock lock(mutex_);
  // Looked up by pointer and not by name, so removing a bundle that was already replaced leaves
  // its successor in place.
  const auto found = std::ranges::find(resourceBundles_, bundle, [](const auto& entry) { return entry.second; });
  if (found != resourceBundles_.end()) resourceBundles_.erase(found);
}

SCOM_ResourceBundle* SCOM_ProcessImpl::findResourceBundle(std::string_view moduleName) {
  const SharedLock lock(mutex_);
  const auto found = resourceBundles_.find(moduleName);
  return found != resourceBundles_.end() ? found->second : nullptr;
}

SCOM_ClassRegistrar* SCOM_ProcessImpl::threadRegistry() {
  Thread* thread = current_thread();
  // The cast holds because exchangeThreadRegistry() puts nothing but a RegistryHolder or null into
  // this slot.
  auto* holder = thread && registryKey_ ? static_cast<RegistryHolder*>(thread->getTLSValue(*registryKey_)) : nullptr;
  return holder ? holder->registry.get() : nullptr;
}

InterfacePtr<SCOM_ClassRegistrar> SCOM_ProcessImpl::exchangeThreadRegistry(SCOM_ClassRegistrar* registry) {
  Thread* thread = current_thread();
  if (!thread || !registryKey_) return nullptr;
  // Takes its own reference before the slot is overwritten, so the returned registry doesn't
  // depend on the old holder.
  InterfacePtr<SCOM_ClassRegistrar> previous = threadRegistry();
  thread->setTLSValue(*registryKey_, registry ? new RegistryHolder(registry) : nullptr);
  return previous;
}

void SCOM_ProcessImpl::shutdown() noexcept {
  // Only the first call gets past this line. A concurrent second one returns without waiting for
  // the first to finish.
  if (shutDown_.exchange(true)) return;
  // Recipients hear of the end first, while services, libraries and classes are all still
  // available to them.
  if (IEventService* events = get_event_service(this)) events->fire(kProcessDeathEvent, nullptr, nullptr);
  services_.shutdown();
  // Needs `classes_`, so it must run before the reset below.
  if (const auto loader = componentLoader()) loader->detachAll(*classes_);
  // Both may hold objects of the component libraries, which are still in memory now.
  takeThreadRegistry();
  classes_.reset();
  // The key is emptied before the slot is freed, so later threadRegistry() calls return null
  // instead of using a freed index. Taking the thread's registry needs the key and therefore comes
  // earlier.
  Thread::freeTLS(*std::exchange(registryKey_, std::nullopt));
}

void SCOM_ProcessImpl::releaseComponentLoader() noexcept {
  // Dropped outside the lock: a library's static destructors may still ask the process for something.
  std::shared_ptr<ComponentLoader> loader;
  // Declared after `loader` and so destroyed before it, which releases the lock first. The
  // libraries stay if someone else still holds the loader.
  const ExclusiveLock lock(mutex_);
  loader.swap(loader_);
}

}  // namespace vorn
