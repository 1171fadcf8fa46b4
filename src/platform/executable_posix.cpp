#include <dlfcn.h>

#include "platform/executable.h"

namespace vorn::platform {

std::optional<void*> executable_symbol(const char* name) noexcept {
  void* const executable = dlopen(nullptr, RTLD_LAZY);
  if (!executable) return std::nullopt;
  void* const symbol = dlsym(executable, name);
  dlclose(executable);
  return symbol;
}

}  // namespace vorn::platform
