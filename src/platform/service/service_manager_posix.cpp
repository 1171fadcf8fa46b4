#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include "platform/files/posix_calls.h"
#include "platform/service/service_manager.h"
#include "platform/system_error.h"

namespace vorn::platform {

uint32_t notify_service_manager(std::string_view message) noexcept {
  const char* path = std::getenv("NOTIFY_SOCKET");
  if (!path || !*path) return 0;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const size_t length = std::strlen(path);
  if (length >= sizeof(address.sun_path)) return system_error_from_errno(ENAMETOOLONG);
  std::memcpy(address.sun_path, path, length);
  if (address.sun_path[0] == '@') address.sun_path[0] = '\0';
  // Without blocking, a full queue is an error of its own rather than a wait for the manager.
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return last_error();
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
  const ssize_t sent = uninterrupted([&] {
    return sendto(fd, message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT,
                  reinterpret_cast<const sockaddr*>(&address), size);
  });
  const uint32_t error = sent < 0 ? last_error() : 0;
  close(fd);
  if (error != 0) return error;
  return sent == static_cast<ssize_t>(message.size()) ? 0 : system_error_from_errno(EMSGSIZE);
}

void log_service_error(const char* identity, const char* message) noexcept {
  openlog(identity, LOG_PID, LOG_DAEMON);
  syslog(LOG_ERR, "%s", message);
  closelog();
}

}  // namespace vorn::platform
