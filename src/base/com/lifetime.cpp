/*
 * Keeps one atomic count of the locks on the module, and ends the program with a message when an
 * object is destroyed while still referenced.
 */
#include <cstdio>
#include <cstdlib>

#include <vorn/base/com/implements.h>

namespace vorn {
namespace {

constinit std::atomic<int32_t> moduleLocks = 0;

}  // namespace

void AtomicCounter::abortStillReferenced(int32_t count) noexcept {
  std::fprintf(stderr, "vornmod: an object was destroyed with %d references to it\n", count);
  std::abort();
}

void ModuleLock::lock() noexcept { ++moduleLocks; }
void ModuleLock::unlock() noexcept { --moduleLocks; }
int32_t ModuleLock::count() noexcept { return moduleLocks; }

}  // namespace vorn
