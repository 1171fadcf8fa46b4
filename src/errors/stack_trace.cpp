#include <algorithm>
#include <array>
#include <new>

#include <vorn/errors/stack_trace.h>
#include <vorn/scom/components.h>
#include <vorn/text/printf.h>
#include <vorn/text/widen.h>

#include "platform/call_stack.h"

namespace vorn {

[[gnu::noinline]] StackTrace get_stack_trace(uint64_t skip, uint64_t count) noexcept {
  constexpr size_t kUsualDepth = 128;
  const uint64_t withOwnFrame = std::max(skip, skip + 1);

  StackTrace trace;
  try {
    std::array<uint64_t, kUsualDepth> local;
    StackTrace larger;
    std::span<uint64_t> buffer = std::span(local).first(std::min(count, kUsualDepth));
    for (;;) {
      const auto frames = buffer.first(platform::capture_call_stack(withOwnFrame, buffer));
      trace.assign(frames.begin(), frames.end());
      if (frames.size() < buffer.size() || frames.size() == count) break;
      larger.resize(std::min(count, buffer.size() * 2));
      buffer = larger;
    }
  } catch (const std::bad_alloc&) {
    // A shorter trace serves better than a second error raised while the first is being described.
  }
  return trace;
}

WString print_stack_trace(const StackTrace& frames) {
  constexpr size_t kMaxEntryLength = 63;

  WString text;
  for (const uint64_t address : frames) {
    const std::optional<LoadedModule> module = find_loaded_module(address);
    const WString name = module ? widen(module->name) : WString(u"unknown");
    const uintptr_t offset = module && !module->foreign ? module->offset : 0;
    char16_t entry[kMaxEntryLength + 1] = {};
    string_nprintf(entry, kMaxEntryLength, u"%s:0x%p ", name.c_str(), reinterpret_cast<void*>(offset));
    text += entry;
  }
  return text;
}

}  // namespace vorn
