#include "scom/component_loader.h"

#include <algorithm>
#include <atomic>

#include <halvo/map.h>
#include <tsu/immortal.h>
#include <tsu/utf8.h>
#include <vorn/errors/description.h>
#include <vorn/errors/exceptions.h>
#include <vorn/resources/texts.h>
#include <vorn/text/letter_case.h>
#include <vorn/text/search.h>
#include <vorn/text/widen.h>

#include "resources/own_texts.h"

namespace vorn {
namespace {

constinit std::atomic<bool> keepLibraries = false;

/// The libraries that any process has open, each loaded once and counted.
class LibraryTable {
 public:
  /// Never destroyed: a process may end after this library's statics, and what is still open then must stay so.
  static LibraryTable& instance() {
    static tsu::Immortal<LibraryTable> table;
    return *table;
  }

  /// Null on failure.
  ModuleHandle open(std::string_view name, platform::LoadFailure& failure) {
    const ExclusiveLock lock(mutex_);
    const CString key = to_lower(name);
    auto found = libraries_.find(key);
    if (found == libraries_.end()) {
      const std::string file = std::string(name) + platform::kLibrarySuffix;
      auto library = platform::Library::open(platform::own_folder(), file, failure);
      if (!library) return nullptr;
      found = libraries_.emplace(key, Entry{std::move(library)}).first;
    }
    ++found->second.loads;
    return found->second.library.handle();
  }

  void close(ModuleHandle handle) noexcept {
    const ExclusiveLock lock(mutex_);
    const auto found = std::ranges::find(libraries_, handle, [](auto& entry) { return entry.second.library.handle(); });
    if (found != libraries_.end() && --found->second.loads == 0) libraries_.erase(found);
  }

 private:
  struct Entry {
    platform::Library library;
    uint32_t loads = 0;
  };

  IMutexImpl mutex_;
  halvo::Map<CString, Entry> libraries_;
};

void call_main(ModuleHandle handle, SCOM_Process* process, SCOM_ClassRegistrar& registrar, ComponentPhase phase) {
  if (void* entryPoint = platform::Library::symbol(handle, "SCOM_Main")) {
    reinterpret_cast<decltype(&SCOM_Main)>(entryPoint)(process, &registrar, phase);
  }
}

[[noreturn]] void throw_load_failure(const WString& text, IExceptionObject* inner = nullptr) {
  throw SCOM_Exception(SCOM_Exception::Reason::LoadFailed, text, inner);
}

[[noreturn]] void throw_cannot_open(std::string_view name, const WString& explanation) {
  const WString text = format_own_wstring("IDS_ERR_SCOM_LOADCOMPONENT_FAULT", tsu::from_utf8(name).c_str());
  throw_load_failure(text + u": " + explanation);
}

WString text_of(const platform::LoadFailure& failure) {
  WString text;
  os_detail(static_cast<int32_t>(failure.error), text);
  return text + u" (" + tsu::from_utf8(failure.explanation) + u")";
}

/// The text of a version mismatch comes from another module, so it is never used as a format.
WString name_the_component(WString text, const WString& name) {
  replace(text, u"%s", name);
  return text;
}

}  // namespace

WString get_lib_file_name(std::string_view name) { return widen(name) + widen(platform::kLibrarySuffix); }

void disable_scom_component_module_unload() noexcept { keepLibraries = true; }

void throw_too_late_to_load(std::string_view name) {
  throw_cannot_open(name, load_own_wstring("IDS_ERR_ILLEGAL_STATE"));
}

halvo::Vector<ComponentLoader::Component>::iterator ComponentLoader::find(ModuleHandle handle) {
  return std::ranges::find(components_, handle, &Component::handle);
}

ModuleHandle ComponentLoader::load(std::string_view name) {
  const ExclusiveLock lock(mutex_);
  if (!process_) throw_too_late_to_load(name);

  platform::LoadFailure failure;
  const ModuleHandle handle = LibraryTable::instance().open(name, failure);
  if (!handle) throw_cannot_open(name, text_of(failure));

  if (const auto known = find(handle); known != components_.end()) {
    ++known->loads;
    return handle;
  }
  // A library that fails here stays open: the factories that it did register may be in use.
  introduce(handle, name);
  components_.push_back({handle});
  moduleList_.clear();
  return handle;
}

void ComponentLoader::introduce(ModuleHandle handle, std::string_view name) {
  try {
    call_main(handle, process_, registrar_, ComponentPhase::Load);
  } catch (const VersionException& mismatch) {
    throw_load_failure(name_the_component(mismatch.descr(), tsu::from_utf8(name)));
  } catch (const Exception& cause) {
    const char* key = name.empty() ? "IDS_ERR_LOAD_COMPONENT_2" : "IDS_ERR_LOAD_COMPONENT_1";
    const WString text = format_own_wstring(key, tsu::from_utf8(name).c_str(), cause.descr().c_str());
    throw_load_failure(text, cause.object().get());
  }
}

void ComponentLoader::withdraw(Component& component, SCOM_ClassRegistrar& classes) {
  if (!std::exchange(component.withdrawn, true)) call_main(component.handle, process_, classes, ComponentPhase::Unload);
}

void ComponentLoader::unload(ModuleHandle handle) {
  const ExclusiveLock lock(mutex_);
  const auto found = find(handle);
  if (found == components_.end()) return;
  if (--found->loads == 0) {
    Component last = *found;
    components_.erase(found);
    withdraw(last, registrar_);
    moduleList_.clear();
  }
  LibraryTable::instance().close(handle);
}

void ComponentLoader::detachAll(SCOM_ClassRegistrar& classes) {
  const ExclusiveLock lock(mutex_);
  // Searched afresh each time: a library that withdraws may unload those that it had loaded.
  for (;;) {
    const auto next = std::ranges::find(components_.rbegin(), components_.rend(), false, &Component::withdrawn);
    if (next == components_.rend()) break;
    withdraw(*next, classes);
  }
  process_ = nullptr;
}

ComponentLoader::~ComponentLoader() {
  if (keepLibraries) return;
  for (auto component = components_.rbegin(); component != components_.rend(); ++component) {
    for (uint32_t load = 0; load < component->loads; ++load) LibraryTable::instance().close(component->handle);
  }
}

std::optional<LoadedModule> ComponentLoader::findModule(uintptr_t address) {
  const ExclusiveLock lock(mutex_);
  if (components_.empty()) return std::nullopt;
  if (moduleList_.empty()) moduleList_ = platform::mapped_modules();

  const auto above = std::ranges::upper_bound(moduleList_, address, {}, &platform::MappedModule::base);
  if (above == moduleList_.begin()) return std::nullopt;
  const platform::MappedModule& module = *std::prev(above);
  if (address - module.base >= module.size) return std::nullopt;
  return LoadedModule{CString(module.name), address - module.base, module.folder != platform::own_folder()};
}

}  // namespace vorn
