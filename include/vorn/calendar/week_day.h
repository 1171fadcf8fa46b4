/*
 * Numbers the weekdays from 1, not 0, so Sunday equals `kDaysPerWeek`.
 */
#pragma once

#include <cstdint>

namespace vorn {

enum class WeekDay : int32_t { Monday = 1, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday };

inline constexpr int kDaysPerWeek = 7;

}  // namespace vorn
