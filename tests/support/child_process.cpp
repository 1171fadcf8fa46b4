/*
 * Forks a copy of the process and exchanges 8-byte numbers with it over a socket pair, one answer
 * for each request.
 */
#include "support/child_process.h"

#include <cerrno>
#include <csignal>
#include <system_error>
#include <utility>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vorn::test {
namespace {

bool send_number(int socket, int64_t number) {
  // Without MSG_NOSIGNAL, sending to a dead child would raise SIGPIPE, which by default ends the
  // caller.
  return ::send(socket, &number, sizeof number, MSG_NOSIGNAL) == sizeof number;
}

bool receive_number(int socket, int64_t& number) {
  return ::recv(socket, &number, sizeof number, MSG_WAITALL) == sizeof number;
}

[[noreturn]] void serve_until_left(int socket, const std::function<int64_t(int64_t)>& serve) {
  for (int64_t request = 0; receive_number(socket, request);) {
    try {
      send_number(socket, serve(request));
    } catch (...) {
      send_number(socket, ChildProcess::kFailed);
    }
  }
  ::_exit(0);
}

}  // namespace

ChildProcess::ChildProcess(const std::function<int64_t(int64_t)>& serve) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0 || (pid_ = ::fork()) < 0) {
    throw std::system_error(errno, std::generic_category());
  }
  const bool isChild = pid_ == 0;
  // The parent keeps ends[0] and the child ends[1]; each closes the other, so that the child's
  // receive fails and its loop ends once the parent's end is closed.
  socket_ = ends[isChild];
  ::close(ends[!isChild]);
  if (isChild) serve_until_left(socket_, serve);
}

int64_t ChildProcess::ask(int64_t request) {
  int64_t answer = 0;
  return send_number(socket_, request) && receive_number(socket_, answer) ? answer : kFailed;
}

void ChildProcess::kill() {
  // A second call, such as the destructor's, stops here; kill with pid 0 would signal the whole
  // process group.
  if (pid_ == 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(std::exchange(pid_, 0), nullptr, 0);
  ::close(std::exchange(socket_, -1));
}

}  // namespace vorn::test
