#pragma once

#include <cstdint>
#include <string_view>

// What a service tells the service manager that started it, and where its errors go.

namespace vorn::platform {

/// Sends one datagram of "KEY=value" lines to the socket named by NOTIFY_SOCKET; a name that starts with '@' is in the
/// abstract namespace. Never waits: a message that the socket can't take at once, because its queue is full or it is
/// no datagram socket, is given up. Returns 0 when the message was sent or NOTIFY_SOCKET is not set, else the system
/// error number of the failure.
uint32_t notify_service_manager(std::string_view message) noexcept;

/// Records an error in the system log under the given identity.
void log_service_error(const char* identity, const char* message) noexcept;

}  // namespace vorn::platform
