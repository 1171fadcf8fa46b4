#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/test_seam.h"

struct addrinfo;

// Sockets and name resolution. Failures come as the Windows socket numbers (system_error.h), which the module shows
// and compares.

namespace vorn::platform {

inline constexpr uint32_t kSocketConnectionRefused = 10061;
inline constexpr uint32_t kResolveHostNotFound = 11001;
inline constexpr uint32_t kResolveTryAgain = 11002;
inline constexpr uint32_t kResolveFailed = 11003;
inline constexpr uint32_t kResolveNoData = 11004;

inline constexpr int32_t kSocketStream = 1;

/// What a resolution asks for: the system's address family, socket type and protocol, 0 for any.
struct ResolveHints {
  int32_t family = 0;
  int32_t socketType = 0;
  int32_t protocol = 0;
};

/// Resolves `node` and `service`; an empty node is this computer's host name. On success `*list` is the system's
/// list, which free_address_list() frees. The result is 0, or the number of the failure, which the calling thread's
/// last error then holds too.
VORN_TEST_SEAM uint32_t resolve_address(const std::string& node, const std::string& service, const ResolveHints& hints,
                                        addrinfo** list);
void free_address_list(addrinfo* list) noexcept;

/// One entry of a resolved list, borrowed from it.
struct ResolvedAddress {
  int32_t flags = 0;
  int32_t family = 0;
  int32_t socketType = 0;
  int32_t protocol = 0;
  const char* canonicalName = nullptr;
  const void* address = nullptr;
  size_t addressLength = 0;
};

/// The entries of a list, in order; none for null.
VORN_TEST_SEAM std::vector<ResolvedAddress> address_entries(const addrinfo* list);

/// The calling thread's last error, as socket calls and resolve_address() leave it.
uint32_t last_socket_error() noexcept;
void set_last_socket_error(uint32_t error) noexcept;

/// Closes a socket: 0, or -1 with the last socket error set.
int32_t close_socket(int32_t socket) noexcept;

/// The socket's pending error (SO_ERROR), translated; false with the last socket error set if it can't be read.
bool socket_pending_error(int32_t socket, uint32_t& error) noexcept;

}  // namespace vorn::platform
