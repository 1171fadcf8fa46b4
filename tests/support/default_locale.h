#pragma once

#include <string>

#include <unicode/uloc.h>

#include <vorn/locale/locale.h>

namespace vorn::test {

/// Makes `id` the default locale of ICU and of the module for a scope, as the start-up would have chosen it. What runs
/// without a process speaks in this locale, whatever the environment of the test program says.
class DefaultLocaleOverride {
 public:
  explicit DefaultLocaleOverride(const char* id) : previous_(uloc_getDefault()) { use(id); }
  DefaultLocaleOverride(const DefaultLocaleOverride&) = delete;
  DefaultLocaleOverride& operator=(const DefaultLocaleOverride&) = delete;
  ~DefaultLocaleOverride() { use(previous_.c_str()); }

 private:
  static void use(const char* id) {
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault(id, &status);
    init_default_locale();
  }

  std::string previous_;
};

}  // namespace vorn::test
