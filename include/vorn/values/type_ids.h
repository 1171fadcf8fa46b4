#pragma once

#include <vorn/base/com/guid.h>

// The IDs of script types that areas of several tiers name: each is written here once, rather than copied by whoever
// can't include the header of the type's owner. The comments say who owns the type.

namespace vorn {

/// ValueList, of `lists`.
inline constexpr GUID kValueListTypeId = "4772b3b4-f4a3-49c0-a1a5-8cb5961511a3"_guid;

/// The items of SortDirection, of `lists`; the type and the class of the enumeration object.
inline constexpr GUID kSortDirectionTypeId = "8acd280e-c29c-4543-8be7-7f78cad52c06"_guid;
inline constexpr GUID kSortDirectionFactoryTypeId = "7ee45c6e-2b87-4cd0-bf41-b561a0bf6556"_guid;
inline constexpr GUID kSortDirectionFactoryId = "f789675d-24f8-4e81-9ba2-b8d9bf8c6e04"_guid;

/// Stream, whose class another module registers.
inline constexpr GUID kStreamTypeId = "5b21a6e4-a401-4852-ac3c-f13e17c4ef45"_guid;

/// The promise that an asynchronous method returns, whose class another module registers
/// (<vorn/script/async_result.h>).
inline constexpr GUID kAsyncResultTypeId = "4741ae17-9172-4a03-8667-54af65f1e1b1"_guid;

}  // namespace vorn
