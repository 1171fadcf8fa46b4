/*
 * Keeps URL scheme handlers in two places: a map shared by the process, guarded by mutex_, and a
 * map in a thread-local slot, which its own thread uses without a lock. find() asks the thread's
 * map first, so a thread can put its own handler in front of a shared one. Once onEvent() has set
 * shutDown_ under the same lock, add() refuses every handler.
 */
#include "url/scheme_registry.h"

#include <algorithm>

#include <halvo/unordered_map.h>
#include <vorn/threads/current.h>

#include "errors/assert_argument.h"

namespace vorn {
namespace {

bool is_built_in(std::u16string_view name) {
  return equal_nocase(name, kFileScheme) || equal_nocase(name, kSafeFileScheme) || equal_nocase(name, kResourceScheme);
}

}  // namespace

struct SchemeRegistry::ThreadSchemes final : Thread::TLSData {
  // The map holds plain pointers and no references, so a handler must outlive its entry here.
  halvo::UnorderedMap<std::u16string_view, IScheme*, HashNocase, CompareNocase> byName;
};

// A handler's destructor may use URLs or wait for a thread that does, so handlers are released outside the lock.

bool SchemeRegistry::add(const InterfacePtr<IScheme>& handler) {
  const ExclusiveLock lock(mutex_);
  if (shutDown_) return false;
  assert_argument(handler != nullptr, u"handler != nullptr");
  if (!handlers_.try_emplace(handler->schemeName(), handler).second) return false;
  subscribe(kProcessDeathEvent);
  return true;
}

bool SchemeRegistry::remove(std::u16string_view name) {
  // Declared before the lock and therefore destroyed after it, so the handler is let go when the
  // mutex is already free.
  Handlers::node_type removed;
  const ExclusiveLock lock(mutex_);
  removed = handlers_.extract(name);
  return !removed.empty();
}

bool SchemeRegistry::addForThread(IScheme* scheme) {
  assert_argument(scheme != nullptr, u"scheme != nullptr");
  Thread* thread = current_thread();
  if (!thread) return false;
  if (!threadSchemes()) thread->setTLSValue(threadSlot_, new ThreadSchemes);
  return threadSchemes()->byName.try_emplace(scheme->schemeName(), scheme).second;
}

bool SchemeRegistry::removeForThread(std::u16string_view name) {
  ThreadSchemes* schemes = threadSchemes();
  return schemes && schemes->byName.erase(name) != 0;
}

InterfacePtr<IScheme> SchemeRegistry::find(std::u16string_view name) {
  if (const ThreadSchemes* schemes = threadSchemes()) {
    if (const auto own = schemes->byName.find(name); own != schemes->byName.end()) return own->second;
  }
  const SharedLock lock(mutex_);
  // There are few handlers, and a name is nearly always spelled as it was registered.
  auto found = std::ranges::find(handlers_, name, &Handlers::value_type::first);
  // The map's order ignores case: with a handler registered as "file", the name "FILE" fails the
  // exact scan above and is found here.
  if (found == handlers_.end()) found = handlers_.find(name);
  return found != handlers_.end() ? found->second : nullptr;
}

void SchemeRegistry::onEvent(const GUID& event, IUnknown*, IUnknown*) {
  if (event != kProcessDeathEvent) return;
  Handlers removed;
  const ExclusiveLock lock(mutex_);
  shutDown_ = true;
  for (auto next = handlers_.begin(); next != handlers_.end();) {
    // The iterator moves on first, because extract() takes the entry's node out of the map and the
    // loop could not step on from it.
    const auto entry = next++;
    if (!is_built_in(entry->first)) removed.insert(handlers_.extract(entry));
  }
  unsubscribe(kProcessDeathEvent);
}

SchemeRegistry::ThreadSchemes* SchemeRegistry::threadSchemes() const {
  Thread* thread = current_thread();
  return thread ? static_cast<ThreadSchemes*>(thread->getTLSValue(threadSlot_)) : nullptr;
}

}  // namespace vorn
