#pragma once

#include <cstddef>
#include <span>

namespace vorn::platform {

/// Fills `bytes` from the system's cryptographic generator; false if it has none.
bool fill_random(std::span<std::byte> bytes) noexcept;

}  // namespace vorn::platform
