#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <dlfcn.h>
#include <link.h>
#include <strings.h>

#include "platform/library.h"
#include "platform/system_error.h"

namespace vorn::platform {
namespace {

namespace fs = std::filesystem;

std::string real_folder_of(const fs::path& file) {
  std::error_code error;
  const fs::path folder = fs::canonical(file.has_parent_path() ? file.parent_path() : ".", error);
  return error ? std::string() : (folder / "").string();
}

/// The path of `name` as the folder spells it, or as given if nothing matches.
std::string spelled_path(const std::string& folder, const std::string& name) {
  std::error_code error;
  if (fs::exists(folder + name, error)) return folder + name;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    if (strcasecmp(entry->path().filename().c_str(), name.c_str()) == 0) return entry->path().string();
  }
  return folder + name;
}

MappedModule describe(const dl_phdr_info& info) {
  uintptr_t low = UINTPTR_MAX;
  uintptr_t high = 0;
  for (const auto* segment = info.dlpi_phdr; segment != info.dlpi_phdr + info.dlpi_phnum; ++segment) {
    if (segment->p_type != PT_LOAD) continue;
    low = std::min<uintptr_t>(low, segment->p_vaddr);
    high = std::max<uintptr_t>(high, segment->p_vaddr + segment->p_memsz);
  }
  // The program itself is listed without a name.
  std::error_code error;
  const fs::path file = *info.dlpi_name ? fs::path(info.dlpi_name) : fs::read_symlink("/proc/self/exe", error);
  return {info.dlpi_addr + low, high > low ? high - low : 0, file.has_parent_path() ? real_folder_of(file) : "",
          file.filename().string()};
}

}  // namespace

Library::~Library() {
  if (handle_) dlclose(handle_);
}

Library Library::open(const std::string& folder, const std::string& name, LoadFailure& failure) {
  const std::string path = spelled_path(folder, name);
  Library library(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!library) {
    const char* explanation = dlerror();
    failure.explanation = explanation ? explanation : "";
    std::error_code ignored;
    failure.error = fs::exists(path, ignored) ? system_error_from_errno(ENOEXEC) : kErrorModuleNotFound;
  }
  return library;
}

void Library::release(void* handle) noexcept { dlclose(handle); }

Library Library::openSystem(const std::string& name, LoadFailure& failure) {
  Library library(dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!library) {
    const char* explanation = dlerror();
    failure.explanation = explanation ? explanation : "";
    failure.error = kErrorModuleNotFound;
  }
  return library;
}

void* Library::symbol(void* handle, const char* name) noexcept {
  void* address = dlsym(handle, name);
  void* library = nullptr;
  void* owner = nullptr;
  Dl_info info;
  const bool own = address && dlinfo(handle, RTLD_DI_LINKMAP, &library) == 0 &&
                   dladdr1(address, &info, &owner, RTLD_DL_LINKMAP) != 0 && owner == library;
  return own ? address : nullptr;
}

std::vector<MappedModule> mapped_modules() {
  std::vector<MappedModule> modules;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* list) {
        static_cast<std::vector<MappedModule>*>(list)->push_back(describe(*info));
        return 0;
      },
      &modules);
  std::ranges::sort(modules, {}, &MappedModule::base);
  return modules;
}

const std::string& own_folder() {
  // Found once, at start-up: the loader may know the file by a path relative to the working directory of that moment.
  static const std::string& folder = *new std::string([] {
    Dl_info info;
    return dladdr(reinterpret_cast<void*>(&real_folder_of), &info) != 0 ? real_folder_of(info.dli_fname) : "";
  }());
  return folder;
}

std::optional<void*> executable_symbol(const char* name) noexcept {
  void* const executable = dlopen(nullptr, RTLD_LAZY);
  if (!executable) return std::nullopt;
  void* const symbol = dlsym(executable, name);
  dlclose(executable);
  return symbol;
}

}  // namespace vorn::platform
