#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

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
  /// pseudo-terminal.
  explicit ChildProgram(const std::string& name, const std::vector<std::string>& variables = {}, bool terminal = false)
      : ChildProgram(Command{{"/proc/self/exe", "--gtest_filter=HostChild." + name}},
                     with(variables, std::string(kChildVariable) + "=1"), terminal) {}

  /// A program's path and its arguments.
  struct Command {
    std::vector<std::string> words;
  };

  /// Starts another program with the extra variables. Standard error goes where standard output goes. The child gets
  /// none of GoogleTest's variables: a child test runs once, whatever repeats or order its parent was given.
  ChildProgram(Command command, const std::vector<std::string>& variables, bool terminal = false) {
    int ends[2];
    if (terminal ? !open_terminal(ends) : pipe(ends) != 0) throw std::runtime_error("no pipe");
    // The first of two settings of one variable wins.
    std::vector<std::string> environment(variables);
    for (char** each = environ; *each; ++each) {
      if (!std::string_view(*each).starts_with("GTEST_")) environment.emplace_back(*each);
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
    const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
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
};

}  // namespace vorn::test
