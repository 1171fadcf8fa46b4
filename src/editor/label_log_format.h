#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The bytes of the label log: its record types and the little-endian numbers of its header and records. The
// layout is described in docs/formats/code_editor.md.

namespace vorn::label_log {

/// The data-block flags of the log: the block doesn't modify the document.
constexpr uint32_t kUntracked = 1;
constexpr int32_t kFreeSlot = -1;
constexpr int32_t kRemoval = -2;
constexpr int32_t kShift = -3;
/// A record's text field, with its zero byte.
constexpr size_t kRecordText = 28;
/// Where a record's fields lie.
constexpr size_t kTextAt = 4;
constexpr size_t kLineAt = 32;
constexpr size_t kColumnAt = 40;

template <class T>
void put(std::byte* at, T value) noexcept {
  const auto bits = static_cast<std::make_unsigned_t<T>>(value);
  for (size_t i = 0; i < sizeof(T); ++i) at[i] = static_cast<std::byte>(bits >> (8 * i));
}

template <class T>
T get(const std::byte* at) noexcept {
  std::make_unsigned_t<T> bits = 0;
  for (size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<std::make_unsigned_t<T>>(at[i]) << (8 * i);
  return static_cast<T>(bits);
}

}  // namespace vorn::label_log
