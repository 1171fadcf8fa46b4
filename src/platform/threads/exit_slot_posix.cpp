#include <new>
#include <system_error>

#include <pthread.h>

#include "platform/threads/exit_slot.h"

namespace vorn::platform {

uint32_t ExitSlot::allocate(void (*cleanUp)(void*)) {
  pthread_key_t key = 0;
  if (const int error = pthread_key_create(&key, cleanUp)) throw std::system_error(error, std::generic_category());
  return key + 1;
}

void* ExitSlot::get() const noexcept { return pthread_getspecific(key_); }

void ExitSlot::set(void* value) const {
  if (pthread_setspecific(key_, value) != 0) throw std::bad_alloc();
}

}  // namespace vorn::platform
