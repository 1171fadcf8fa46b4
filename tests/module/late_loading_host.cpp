// A program that uses ICU itself and loads the library with dlopen(). That also shows that the library's thread-local
// variables still fit into the small reserve that the loader keeps for latecomers.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <dlfcn.h>
#include <unicode/uloc.h>

namespace {

constexpr char kHostLocale[] = "fi_FI";

[[noreturn]] void fail(const char* complaint) {
  std::fprintf(stderr, "%s\n", complaint);
  std::_Exit(EXIT_FAILURE);
}

void require_own_icu_settings() {
  if (std::string_view(uloc_getDefault()) != kHostLocale) fail("ICU was cleaned up under the host");
}

}  // namespace

int main() {
  UErrorCode status = U_ZERO_ERROR;
  uloc_setDefault(kHostLocale, &status);
  // Registered before the library's static destructors, and so run after them.
  std::atexit(require_own_icu_settings);

  for (int round = 0; round < 2; ++round) {
    void* library = dlopen(LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!library) fail(dlerror());
    for (const char* name : {"VornInit", "VornDeinit"}) {
      void* entryPoint = dlsym(library, name);
      if (!entryPoint) fail(name);
      reinterpret_cast<void (*)()>(entryPoint)();
    }
    dlclose(library);
    require_own_icu_settings();
  }
}
