#pragma once

#include <cstdint>

namespace vorn {

/// Where an exact half goes. Anything beyond a half always rounds away from zero; an unknown mode acts as the first.
enum class NumericRoundMode : int32_t {
  Round15as10 = 0,  ///< Toward zero.
  Round15as20 = 1,  ///< Away from zero.
};

}  // namespace vorn
