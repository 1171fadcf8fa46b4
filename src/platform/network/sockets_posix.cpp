#include <cerrno>
#include <climits>

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/network/sockets.h"
#include "platform/system_error.h"

namespace vorn::platform {
namespace {

static_assert(kSocketStream == SOCK_STREAM);

struct ResolveTranslation {
  int code;
  uint32_t error;
};

constexpr ResolveTranslation kResolveTranslations[] = {
    {EAI_NONAME, kResolveHostNotFound},
    {EAI_AGAIN, kResolveTryAgain},
    {EAI_FAIL, kResolveFailed},
    {EAI_NODATA, kResolveNoData},
    {EAI_ADDRFAMILY, kResolveNoData},
    {EAI_FAMILY, 10047},
    {EAI_SOCKTYPE, 10044},
    {EAI_SERVICE, 10109},
    {EAI_MEMORY, kErrorNotEnoughMemory},
    {EAI_BADFLAGS, 10022},
};

uint32_t resolve_error(int code) noexcept {
  if (code == EAI_SYSTEM) return last_error();
  for (const auto& [known, error] : kResolveTranslations) {
    if (known == code) return error;
  }
  return kResolveFailed;
}

}  // namespace

uint32_t resolve_address(const std::string& node, const std::string& service, const ResolveHints& hints,
                         addrinfo** list) {
  *list = nullptr;
  std::string host = node;
  if (host.empty()) {
    // The system refuses an empty node, which names this computer elsewhere.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
      const uint32_t error = last_error();
      set_last_socket_error(error);
      return error;
    }
    host = name;
  }
  addrinfo request{};
  request.ai_family = hints.family;
  request.ai_socktype = hints.socketType;
  request.ai_protocol = hints.protocol;
  const int code = getaddrinfo(host.c_str(), service.empty() ? nullptr : service.c_str(), &request, list);
  const uint32_t error = code == 0 ? 0 : resolve_error(code);
  if (code != 0) *list = nullptr;
  set_last_socket_error(error);
  return error;
}

void free_address_list(addrinfo* list) noexcept {
  if (list) freeaddrinfo(list);
}

std::vector<ResolvedAddress> address_entries(const addrinfo* list) {
  std::vector<ResolvedAddress> entries;
  for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
    entries.push_back({entry->ai_flags, entry->ai_family, entry->ai_socktype, entry->ai_protocol, entry->ai_canonname,
                       entry->ai_addr, entry->ai_addrlen});
  }
  return entries;
}

uint32_t last_socket_error() noexcept { return last_error(); }

void set_last_socket_error(uint32_t error) noexcept { errno = errno_from_system_error(error); }

int32_t close_socket(int32_t socket) noexcept { return close(socket) == 0 ? 0 : -1; }

bool socket_pending_error(int32_t socket, uint32_t& error) noexcept {
  int pending = 0;
  socklen_t length = sizeof pending;
  if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &pending, &length) != 0) {
    error = last_error();
    return false;
  }
  error = system_error_from_errno(pending);
  return true;
}

}  // namespace vorn::platform
