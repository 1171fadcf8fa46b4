#pragma once

#include <tsu/export.h>
#include <vorn/base/strings.h>

// Turns a resource key into its text in the calling thread's resource locale. A null or missing key, or a missing
// bundle, gives an empty text. With `expand`, "%ALT%", "%CTRL%" and "%SHIFT%" become the names of those keys.

namespace vorn {

class Locale;
class SCOM_ResourceBundle;

/// The Thread's own resource locale, else its process's. The module's default locale outside any Thread.
VORN_API Locale current_resource_locale();

VORN_API WString load_wstring(SCOM_ResourceBundle* bundle, const char* key, bool expand = false);

/// From this module's own bundle, whatever the current process has registered.
VORN_API WString load_own_wstring(const char* key);

/// From the bundle that the current process has under this module's name, or else from the module's own.
VORN_API WString load_vorn_wstring(const char* key, bool expand = false);

/// From the bundle that the current process has under the name `module`; "vorn" is short for this module's name.
/// Without a process only this module has texts.
VORN_API WString load_module_wstring(const char* module, const char* key, bool expand = false);

/// One of the non-empty lines of that text, counted from 0; empty if there is no such line.
VORN_API WString load_module_part_wstring(const char* module, const char* key, int index, bool expand = false);

/// A text that is either spelled out or named by a module and a key, which are borrowed.
struct ResourceText {
  bool literal = false;  ///< Whether `text` holds it.
  const char* module = nullptr;
  const char* key = nullptr;
  bool expand = false;
  WString text{};
};

VORN_API WString resolve_resource_text(const ResourceText& reference);

}  // namespace vorn
