/*
 * Wraps posix_spawn and posix_spawnp with attributes that reset the child's signal handling.
 */
#include "support/spawned_program.h"

#include <csignal>

namespace vorn::test {

int spawn_with_default_signals(pid_t& child, const char* program, char* const* arguments, char* const* environment,
                               const posix_spawn_file_actions_t* actions, bool searchPath) {
  posix_spawnattr_t attributes;
  if (const int error = posix_spawnattr_init(&attributes)) return error;
  sigset_t all;
  sigfillset(&all);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  // The two sets take effect only through these flags; without them the child would inherit the
  // ignored signals and the mask.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  // The error number is the return value, not errno. It is kept so that the attributes are
  // destroyed on success and failure alike.
  const int error = searchPath ? posix_spawnp(&child, program, actions, &attributes, arguments, environment)
                               : posix_spawn(&child, program, actions, &attributes, arguments, environment);
  posix_spawnattr_destroy(&attributes);
  return error;
}

}  // namespace vorn::test
