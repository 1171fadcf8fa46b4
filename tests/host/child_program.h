#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "support/spawned_program.h"

extern char** environ;

// This test program run again as a child, to be one test of the suite HostChild. A child test does nothing unless the
// variable kChildVariable is set, so that it passes when the suite runs as a whole.

namespace vorn::test {

inline constexpr char kChildVariable[] = "VORN_HOST_TEST_CHILD";

/// Skips the test unless it runs as a child.
#define SKIP_UNLESS_CHILD() \
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs as a child of another test"

class ChildProgram {
 public:
  /// Starts the child test `name` with the extra variables, its standard output in a pipe or, for a `terminal`, a raw
  /// pseudo-terminal, and the signals named in `ignored` (as the shell's `trap` names them, "HUP INT") ignored.
  explicit ChildProgram(const std::string& name, const std::vector<std::string>& variables = {}, bool terminal = false,
                        const std::string& ignored = {})
      : ChildProgram(Command{{std::filesystem::read_symlink("/proc/self/exe"), "--gtest_filter=HostChild." + name}},
                     with(variables, std::string(kChildVariable) + "=1"), terminal, ignored) {}

  /// A program's path and its arguments.
  struct Command {
    std::vector<std::string> words;
  };

  /// Starts another program with the extra variables. Standard error goes where standard output goes. The child gets
  /// none of GoogleTest's variables: a child test runs once, whatever repeats or order its parent was given. Every
  /// signal starts at its default but those of `ignored`, which a shell ignores before it runs the program, as
  /// `nohup` or a shell's background job would: the tests hold however their own program was started.
  ChildProgram(Command command, const std::vector<std::string>& variables, bool terminal = false,
               const std::string& ignored = {}) {
    if (!ignored.empty()) {
      command.words.insert(command.words.begin(), {"/bin/sh", "-c", "trap '' " + ignored + "; exec \"$0\" \"$@\""});
    }
    int ends[2];
    if (terminal ? !open_terminal(ends) : pipe(ends) != 0) throw std::runtime_error("no pipe");
    // A socket rather than a pipe, so that telling a child that has gone raises no SIGPIPE here.
    int input[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) throw std::runtime_error("no socket");
    // The extra variables replace this program's; the first of two extra settings of one variable wins.
    std::vector<std::string> environment(variables);
    const auto overridden = [&](std::string_view setting) {
      const std::string_view name = setting.substr(0, setting.find('=') + 1);
      for (const std::string& variable : variables) {
        if (variable.starts_with(name)) return true;
      }
      return setting.starts_with("GTEST_");
    };
    for (char** each = environ; *each; ++each) {
      if (!overridden(*each)) environment.emplace_back(*each);
    }
    std::vector<char*> envp;
    for (std::string& each : environment) envp.push_back(each.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (std::string& each : command.words) argv.push_back(each.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    const int failed = spawn_with_default_signals(pid_, argv[0], argv.data(), envp.data(), &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    close(input[0]);
    in_ = input[1];
    if (failed) throw std::runtime_error("no child");
    out_ = ends[0];
  }
  ChildProgram(const ChildProgram&) = delete;
  ChildProgram& operator=(const ChildProgram&) = delete;
  ~ChildProgram() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(out_);
    close(in_);
  }

  /// Everything that the child has written up to `marker`; false when it hasn't come within a minute.
  bool readUntil(const std::string& marker) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // Only what came since the last look is searched, so that a long output takes linear time.
    for (size_t from = 0; output.find(marker, from) == std::string::npos;) {
      from = output.size() < marker.size() ? 0 : output.size() - marker.size() + 1;
      pollfd ready{out_, POLLIN, 0};
      if (std::chrono::steady_clock::now() > deadline || poll(&ready, 1, 1000) < 0) return false;
      if (ready.revents == 0) continue;
      char bytes[65536];
      const ssize_t count = read(out_, bytes, sizeof bytes);
      if (count <= 0) return false;
      output.append(bytes, static_cast<size_t>(count));
    }
    return true;
  }

  void signal(int number) const { kill(pid_, number); }

  /// Lets a child that waits in await_go() go on.
  void go() const { send(in_, "\n", 1, MSG_NOSIGNAL); }

  pid_t id() const { return pid_; }

  /// Everything that the child writes until it closes its output, or a minute has passed.
  void readToEnd() { readUntil(std::string(1, '\0')); }

  /// The child's status as waitpid() tells it. A child that hasn't ended within a minute is killed.
  int wait() {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      usleep(10'000);
    }
    pid_ = 0;
    return status;
  }

  std::string output;

 private:
  /// The two ends of a pseudo-terminal that passes bytes unchanged: master first, as a pipe's reading end.
  static bool open_terminal(int (&ends)[2]) {
    ends[0] = posix_openpt(O_RDWR | O_NOCTTY);
    if (ends[0] < 0 || grantpt(ends[0]) != 0 || unlockpt(ends[0]) != 0) return false;
    ends[1] = open(ptsname(ends[0]), O_RDWR | O_NOCTTY);
    termios mode{};
    if (ends[1] < 0 || tcgetattr(ends[1], &mode) != 0) return false;
    cfmakeraw(&mode);
    return tcsetattr(ends[1], TCSANOW, &mode) == 0;
  }

  static std::vector<std::string> with(std::vector<std::string> variables, std::string variable) {
    variables.push_back(std::move(variable));
    return variables;
  }

  pid_t pid_ = 0;
  int out_ = -1;
  int in_ = -1;  ///< The child's standard input.
};

/// Runs the child test `name` in a program of its own and tells whether it passed, with its output when it didn't.
inline testing::AssertionResult passes_as_child(const std::string& name) {
  ChildProgram child(name);
  child.readToEnd();
  const int status = child.wait();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && child.output.find("[  PASSED  ] 1 test.") != std::string::npos) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "status " << status << "\n" << child.output;
}

/// In a child: waits until its parent calls go(), or is gone.
inline void await_go() {
  char line = 0;
  while (read(STDIN_FILENO, &line, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace vorn::test
