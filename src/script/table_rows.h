#pragma once

#include <cstdint>
#include <initializer_list>

namespace vorn {

/// The row with that number; null if there is none.
template <class Row>
const Row* row_at(std::initializer_list<Row> rows, int32_t number) noexcept {
  return static_cast<size_t>(number) < rows.size() ? rows.begin() + number : nullptr;
}

}  // namespace vorn
