#pragma once

#include <span>
#include <string_view>

namespace vorn {

/// Room for the 309 integer digits of the largest double and the most decimals that are ever printed.
inline constexpr size_t kDoubleTextCapacity = 512;

/// Writes the magnitude of `value` into `buffer` for one of printf's conversions e, E, f, g and G, and returns the
/// text. A negative `precision` is an absent one; `alternate` is the flag '#'.
std::string_view format_double(double value, char conversion, int precision, bool alternate,
                               std::span<char, kDoubleTextCapacity> buffer);

}  // namespace vorn
