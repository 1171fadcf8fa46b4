#pragma once

#include <unicode/ures.h>

namespace vorn {

using IcuBundle = icu::LocalUResourceBundlePointer;

inline constexpr char kBaseLanguage[] = "root";

/// One language of the bundle `name` beside this library, else its base language; null if there is neither.
IcuBundle open_icu_bundle(const char* name, const char* language);

}  // namespace vorn
