#pragma once

#include <cstdint>
#include <string>

namespace vorn::platform {

/// The host name; with `qualified`, its canonical name from the resolver, else the host name. Empty on failure, with
/// the system error in `error`.
std::string computer_name(bool qualified, uint32_t& error);

/// The node name that uname gives.
std::string node_name();

/// Whether the effective user is the superuser.
bool is_superuser() noexcept;

/// Whether the user is the superuser or may become it: the effective user is root, or a member of one of the groups
/// that the systems give that right ("sudo", "wheel", "admin").
bool is_administrator();

/// How opening something with the desktop's opener went.
enum class OpenResult { Opened, NoHandler, Failed };

/// Runs xdg-open with `target` as its only argument, without a shell, and waits for it.
OpenResult open_with_desktop(const std::string& target);

}  // namespace vorn::platform
