/*
 * Captures a stack as plain addresses and prints such a list as one line of module:offset entries.
 */
#include <vorn/errors/stack_trace.h>
#include <vorn/scom/components.h>
#include <vorn/text/printf.h>
#include <vorn/text/widen.h>

#include "errors/stack_capture.h"

namespace vorn {

// Kept out of line so that the one frame which the capture leaves out is this function's and not
// its caller's.
[[gnu::noinline]] StackTrace get_stack_trace(uint64_t skip, uint64_t count) noexcept {
  return capture_stack_trace(skip, count);
}

WString print_stack_trace(const StackTrace& frames) {
  constexpr size_t kMaxEntryLength = 63;

  WString text;
  for (const uint64_t address : frames) {
    const std::optional<LoadedModule> module = find_loaded_module(address);
    const WString name = module ? widen(module->name) : WString(u"unknown");
    const uintptr_t offset = module && !module->foreign ? module->offset : 0;
    // One element longer than the limit and zeroed, so a cut entry still ends in a null.
    char16_t entry[kMaxEntryLength + 1] = {};
    string_nprintf(entry, kMaxEntryLength, u"%s:0x%p ", name.c_str(), reinterpret_cast<void*>(offset));
    text += entry;
  }
  return text;
}

}  // namespace vorn
