#include <cstdlib>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include "platform/files/posix_calls.h"
#include "platform/service/service_manager.h"

namespace vorn::platform {

bool notify_service_manager(std::string_view message) noexcept {
  const char* path = std::getenv("NOTIFY_SOCKET");
  if (!path || !*path) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const size_t length = std::strlen(path);
  if (length >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path, length);
  if (address.sun_path[0] == '@') address.sun_path[0] = '\0';
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
  const ssize_t sent = uninterrupted([&] {
    return sendto(fd, message.data(), message.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address), size);
  });
  close(fd);
  return sent == static_cast<ssize_t>(message.size());
}

void log_service_error(const char* identity, const char* message) noexcept {
  openlog(identity, LOG_PID, LOG_DAEMON);
  syslog(LOG_ERR, "%s", message);
  closelog();
}

}  // namespace vorn::platform
