#pragma once

#include <array>
#include <string_view>

namespace vorn {

/// RFC 1321 and RFC 3174. Fit for deriving identifiers, not for security.
std::array<char, 16> md5_digest(std::string_view message);
std::array<char, 20> sha1_digest(std::string_view message);

}  // namespace vorn
