#pragma once

#include <optional>

namespace vorn::platform {

/// What the running program exports under `name` or, failing that, one of the libraries it was linked with; null if
/// none does. Nothing if the program can't be inspected.
std::optional<void*> executable_symbol(const char* name) noexcept;

}  // namespace vorn::platform
