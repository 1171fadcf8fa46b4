#pragma once

#include <string_view>

// What a service tells the service manager that started it, and where its errors go.

namespace vorn::platform {

/// Sends one datagram of "KEY=value" lines to the socket named by NOTIFY_SOCKET; a name that starts with '@' is in the
/// abstract namespace. False when the variable is not set or the message can't be sent.
bool notify_service_manager(std::string_view message) noexcept;

/// Records an error in the system log under the given identity.
void log_service_error(const char* identity, const char* message) noexcept;

}  // namespace vorn::platform
