#pragma once

#include <cstdint>

// A child process starts with a copy of every descriptor of its parent, and a descriptor's locks last until its last
// copy is closed. These calls tell whether such a copy may exist: a fork is counted through the system's fork
// handlers, a spawn of the platform layer through counted_spawn(). A child that the host spawns itself, or the
// helper of a crash dump, holds its copies uncounted until it runs its program or ends.

namespace vorn::platform {

/// Read before a descriptor is opened, and handed to close_descriptor().
uint64_t child_epoch() noexcept;

/// Closes `descriptor`, which was opened after `epoch` was read. `release` first ends what would outlive the close in
/// another copy of the descriptor: it is called when `shared` says that such a copy exists, or a child may have one.
void close_descriptor(int descriptor, uint64_t epoch, bool shared, void (*release)(int) noexcept) noexcept;

/// Around the start of a child that runs no fork handlers, as posix_spawn makes it.
void child_starting() noexcept;
void child_started() noexcept;

/// Runs `spawn`, a call of posix_spawn, and counts the child that it makes.
int counted_spawn(auto spawn) noexcept {
  child_starting();
  const int result = spawn();
  child_started();
  return result;
}

}  // namespace vorn::platform
