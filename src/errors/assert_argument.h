#pragma once

#include <source_location>

#include <vorn/base/io/failures.h>

namespace vorn {

/// Throws IllegalArgumentException, which shows `condition` and the place, unless the condition holds.
inline void assert_argument(bool holds, const char16_t* condition,
                            const SourcePlace& place = std::source_location::current()) {
  if (!holds) throw_illegal_argument_assertion(place.line(), place.path().c_str(), condition);
}

/// The same for IllegalStateException.
inline void assert_state(bool holds, const char16_t* condition,
                         const SourcePlace& place = std::source_location::current()) {
  if (!holds) throw_illegal_state_assertion(place.line(), place.path().c_str(), condition);
}

}  // namespace vorn
