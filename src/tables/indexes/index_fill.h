#pragma once

#include <cstdint>

namespace vorn {

/// How far a set of entries follows the lines. Pending and forgotten entries are filled at the next search: pending
/// ones as if they had been filled from the rows when they were left unfilled and had followed every change since,
/// forgotten ones, which lost track after a failure, from the rows in their order.
enum class IndexFill : uint8_t { current, pending, forgotten };

}  // namespace vorn
