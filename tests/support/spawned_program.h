#pragma once

#include <spawn.h>

namespace vorn::test {

/// Starts a program as posix_spawn does (posix_spawnp when `searchPath`), with every signal at its default disposition
/// and none blocked, however the test program itself was started: a shell's background job ignores SIGINT and SIGQUIT,
/// `nohup` ignores SIGHUP, and a test that signals its child counts on their defaults. Returns 0 with the child's id,
/// or the error number.
int spawn_with_default_signals(pid_t& child, const char* program, char* const* arguments, char* const* environment,
                               const posix_spawn_file_actions_t* actions = nullptr, bool searchPath = false);

}  // namespace vorn::test
