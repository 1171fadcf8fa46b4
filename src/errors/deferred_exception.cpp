/*
 * Keeps one exception for the whole process, the first deferred since the slot was last emptied,
 * until some thread raises it; later ones are dropped meanwhile.
 */
#include <exception>
#include <utility>

#include <vorn/base/sync/mutex.h>
#include <vorn/errors/deferred_exception.h>

namespace vorn {
namespace {

constinit IMutexImpl slotMutex;

std::exception_ptr& slot() noexcept {
  static std::exception_ptr deferred;
  return deferred;
}

}  // namespace

void defer_exception() noexcept {
  const ExclusiveLock lock(slotMutex);
  if (!slot()) slot() = std::current_exception();
}

bool have_deferred_exception() noexcept {
  const ExclusiveLock lock(slotMutex);
  return slot() != nullptr;
}

void raise_deferred_exception() {
  const ExclusiveLock lock(slotMutex);
  // The exchange empties the slot before the throw, so a deferred exception is raised once.
  if (slot()) std::rethrow_exception(std::exchange(slot(), nullptr));
}

}  // namespace vorn
