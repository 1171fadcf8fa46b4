#pragma once

#include <cstdint>
#include <string_view>

#include <vorn/base/com/guid.h>

namespace vorn {

enum class UUIDVersion : int32_t { TimeBased = 0, NameBasedMD5 = 1, Random = 2, NameBasedSHA1 = 3 };

/// A random GUID; the null GUID if the system has no randomness to give.
VORN_API GUID create_UUID() noexcept;

/// A time-based GUID. Those of one process never repeat and have increasing time stamps; the node is random.
VORN_API GUID create_time_UUID() noexcept;
VORN_API void create_UUID_sequential(GUID& guid) noexcept;

/// A GUID of the given version; the null GUID for an unknown one. Only the name-based versions use `nameSpace` and
/// `name`. They clear one more bit of the variant byte than RFC 4122 does, and stored identifiers depend on that.
VORN_API GUID create_UUID_by_version(UUIDVersion version, const GUID& nameSpace, std::u16string_view name);

}  // namespace vorn
