#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vorn::platform {

/// Fills `frames` with return addresses of the calling stack and gives their number. The first is the one into the
/// caller, unless `skip` leaves out that many. Allocates nothing.
size_t capture_call_stack(uint64_t skip, std::span<uint64_t> frames) noexcept;

}  // namespace vorn::platform
