#include <atomic>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include "platform/processes/child_copies.h"

namespace vorn::platform {
namespace {

// Every operation here is sequentially consistent: a closer announces itself and then looks for a starting child, a
// starting child announces itself and then looks for closers, so at least one of the two sees the other.

/// Children made, counted once each has its copies.
constinit std::atomic<uint64_t> madeChildren = 0;
/// Children being made, whose copies may exist before they are counted.
constinit std::atomic<uint32_t> startingChildren = 0;
/// Descriptors being closed without a release, which a child must not copy.
constinit std::atomic<uint32_t> bareCloses = 0;

/// The child is alone with its copies: whoever was closing was another thread of its parent.
void started_as_child() noexcept {
  bareCloses.store(0);
  child_started();
}

}  // namespace

void child_starting() noexcept {
  startingChildren.fetch_add(1);
  while (bareCloses.load() != 0) ::sched_yield();
}

void child_started() noexcept {
  madeChildren.fetch_add(1);
  startingChildren.fetch_sub(1);
}

uint64_t child_epoch() noexcept {
  // Registered before the first descriptor that it guards is opened.
  static const int registered = ::pthread_atfork(child_starting, child_started, started_as_child);
  static_cast<void>(registered);
  return madeChildren.load();
}

void close_descriptor(int descriptor, uint64_t epoch, bool shared, void (*release)(int) noexcept) noexcept {
  bareCloses.fetch_add(1);
  if (shared || startingChildren.load() != 0 || madeChildren.load() != epoch) {
    // Once released, the descriptor may be copied by a child that starts now.
    bareCloses.fetch_sub(1);
    release(descriptor);
    ::close(descriptor);
    return;
  }
  ::close(descriptor);
  bareCloses.fetch_sub(1);
}

}  // namespace vorn::platform
