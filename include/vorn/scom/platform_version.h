#pragma once

namespace vorn {

/// The version of the platform. The build takes it from here, and a module carries the one that it was compiled with.
inline constexpr char kPlatformVersion[] = "1.0.0.0";

}  // namespace vorn
