#pragma once

#include <tsu/export.h>
#include <vorn/base/strings.h>

// Finds out what is left to translate. While localization mode is on, every resource that a lookup found only in the
// base language, or not at all, is noted: any text, and binary resources that end in .f, .lf, .txt or .html.

namespace vorn {

class URL;

/// Turns the mode on, and forgets what was noted before. `suffix` is the language, such as "de".
VORN_API void init_localization_mode(const URL& folder, const WString& suffix);

VORN_API bool localization_mode();

/// Empties or creates the folder, writes `<bundle>_<suffix>.rcb` for each bundle with noted resources, and turns the
/// mode off. The file is an ICU bundle source with the base language's texts; binary resources go into the subfolder
/// `<bundle>`. Does nothing while the mode is off; after a failure it stays on.
VORN_API void dump_resources();

}  // namespace vorn
