#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorn::platform {

/// Why a library could not be loaded.
struct LoadFailure {
  uint32_t error = 0;       ///< A system error number.
  std::string explanation;  ///< The loader's own words, which name the dependency or symbol that is missing.
};

/// One load of a shared library, undone by the destructor.
class Library {
 public:
  Library() = default;
  Library(Library&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Library& operator=(Library other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  ~Library();

  /// Loads the file `name` of `folder` (which ends in a separator) or, if there is none, a file there whose name
  /// differs only in letter case. On failure the result is empty and `failure` says why.
  static Library open(const std::string& folder, const std::string& name, LoadFailure& failure);

  /// Loads `name` as the system's loader finds it: a path, or a file name looked up on the library search path.
  static Library openSystem(const std::string& name, LoadFailure& failure);

  explicit operator bool() const noexcept { return handle_ != nullptr; }

  /// Gives up the load without undoing it; release() undoes it later.
  [[nodiscard]] void* release() noexcept { return std::exchange(handle_, nullptr); }
  static void release(void* handle) noexcept;

  /// The same for every load of one file.
  void* handle() const noexcept { return handle_; }

  /// What the loaded library `handle` itself exports under `name`, not one of its dependencies; or null.
  static void* symbol(void* handle, const char* name) noexcept;

 private:
  explicit Library(void* handle) noexcept : handle_(handle) {}

  void* handle_ = nullptr;
};

inline constexpr char kLibrarySuffix[] = ".so";

/// The program or one of the libraries in its address space.
struct MappedModule {
  uintptr_t base;
  uintptr_t size;
  std::string folder;  ///< Absolute, free of links, ending in a separator; empty for a module without a file.
  std::string name;
};

/// In the order of their addresses.
std::vector<MappedModule> mapped_modules();

/// The folder of this library's own file, in the form of MappedModule::folder.
const std::string& own_folder();

/// What the running program exports under `name` or, failing that, one of the libraries it was linked with; null if
/// none does. Nothing if the program can't be inspected.
std::optional<void*> executable_symbol(const char* name) noexcept;

}  // namespace vorn::platform
