#pragma once

namespace vorn::platform {

/// Whether the program has no thread but the calling one. False if the system won't tell.
bool is_only_thread() noexcept;

}  // namespace vorn::platform
