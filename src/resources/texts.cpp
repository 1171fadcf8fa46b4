#include <string_view>
#include <utility>

#include <vorn/base/source_place.h>
#include <vorn/locale/locale.h>
#include <vorn/resources/resource_bundle.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/scom_process.h>
#include <vorn/text/compare.h>
#include <vorn/text/search.h>
#include <vorn/text/split.h>
#include <vorn/threads/current.h>
#include <vorn/threads/thread.h>

namespace vorn {
namespace {

constexpr std::string_view kShortModuleName = "vorn";

constexpr std::pair<std::u16string_view, std::u16string_view> kKeyNames[] = {
    {u"%ALT%", u"Alt"},
    {u"%CTRL%", u"Ctrl"},
    {u"%SHIFT%", u"Shift"},
};

SCOM_ResourceBundle* find_bundle(std::string_view module) {
  if (module == kShortModuleName) module = kOwnModuleName;
  if (SCOM_Process* process = current_process()) return process->findResourceBundle(module);
  return equal_nocase(module, kOwnModuleName) ? &own_resource_bundle() : nullptr;
}

}  // namespace

Locale current_resource_locale() {
  if (const Thread* thread = current_thread()) {
    if (const Locale* own = thread->ownResourceLocale()) return *own;
    if (SCOM_Process* process = current_process()) return process->getResourceLocale();
  }
  return Locale::moduleDefault();
}

WString load_wstring(SCOM_ResourceBundle* bundle, const char* key, bool expand) {
  size_t length = 0;
  const char16_t* units = bundle ? bundle->getString(key, current_resource_locale(), length) : nullptr;
  if (!units) return {};

  WString text(units, length);
  if (expand) {
    for (const auto& [placeholder, name] : kKeyNames) replace_all(text, placeholder, name);
  }
  return text;
}

WString load_own_wstring(const char* key) { return load_wstring(&own_resource_bundle(), key); }

WString load_vorn_wstring(const char* key, bool expand) {
  SCOM_ResourceBundle* registered = find_bundle(kOwnModuleName);
  return load_wstring(registered ? registered : &own_resource_bundle(), key, expand);
}

WString load_module_wstring(const char* module, const char* key, bool expand) {
  return module ? load_wstring(find_bundle(module), key, expand) : WString();
}

WString load_module_part_wstring(const char* module, const char* key, int index, bool expand) {
  const auto lines = string_tokenize(load_module_wstring(module, key, expand), u"\n");
  return index >= 0 && std::cmp_less(index, lines.size()) ? lines[static_cast<size_t>(index)] : WString();
}

WString resolve_resource_text(const ResourceText& reference) {
  return reference.literal ? reference.text : load_module_wstring(reference.module, reference.key, reference.expand);
}

}  // namespace vorn
