/*
 * Matches a text against either name of a term, ignoring case, and tells the script language of
 * the current process, which is English without a process.
 */
#include <vorn/scom/scom_process.h>
#include <vorn/text/compare.h>
#include <vorn/threads/current.h>
#include <vorn/values/term.h>

namespace vorn {

bool compare_term(std::u16string_view text, const Term& term) noexcept {
  // A null name matches nothing.
  const auto matches = [text](const char16_t* name) { return name && equal_nocase(text, name); };
  return matches(term.russian) || matches(term.english);
}

int32_t current_script_language() {
  SCOM_Process* process = current_process();
  return process ? static_cast<int32_t>(process->getScriptVariant()) : kEnglish;
}

}  // namespace vorn
