/*
 * Hooks into the memory manager to count blocks in the calling thread's ThreadStatistics and
 * refuse one that goes beyond the hard limit; threads without statistics go uncounted and
 * unlimited.
 */
#include "threads/limits/memory_hooks.h"

#include <halvo/memory.h>
#include <vorn/errors/exception.h>
#include <vorn/errors/tech_log.h>
#include <vorn/resources/texts.h>
#include <vorn/text/printf.h>

#include "threads/limits/thread_statistics.h"
#include "threads/slots.h"

namespace vorn {
namespace {

[[gnu::cold, gnu::noinline]] void report(ThreadStatistics::Excess excess) noexcept {
  try {
    WString text = load_own_wstring("IDS_ERR_MEMORYLIMITS");
    string_printf(text, u": limit=%I64d, size=%I64d", excess.hardLimit, excess.used);
    write_exception_to_techlog(Exception(std::move(text)), u"Bad alloc");
  } catch (...) {
    // The allocating code expects no failure but the lack of memory, and is about to learn of that.
  }
}

bool allow_allocation(uint64_t size) noexcept {
  ThreadStatistics* statistics = threadSlots.statistics;
  if (!statistics) return true;
  const std::optional<ThreadStatistics::Excess> excess = statistics->countAllocation(size);
  if (!excess) return true;
  report(*excess);
  // countAllocation has counted the refused block already; taking the same size off keeps a block
  // that never existed out of the total.
  statistics->countRelease(size);
  return false;
}

// Charged to the thread that releases, even if another allocated the block.
void note_release(uint64_t size) noexcept {
  if (ThreadStatistics* statistics = threadSlots.statistics) statistics->countRelease(size);
}

}  // namespace

void install_memory_hooks() noexcept { halvo::memory_manager().setHooks(allow_allocation, note_release); }

void remove_memory_hooks() noexcept { halvo::memory_manager().setHooks(nullptr, nullptr); }

}  // namespace vorn
