#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include <vorn/editor/label_data.h>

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

/// The size of each record.
constexpr uint64_t kRecordSize = 48;
/// Lines of labels and shifts lie within this far of line 0 when read, far past what any document reaches, so that
/// no run of shifts that memory can hold takes a line past the 64 bits, whatever a damaged block holds.
constexpr int64_t kLineLimit = int64_t{1} << 62;
/// A label's column as read: -1 for a line label, and no further right than edits take a label, so that a column and
/// its offset past the line's end still add up within 32 bits.
constexpr int32_t label_column(int32_t column) noexcept {
  return std::clamp(column, -1, std::numeric_limits<int32_t>::max() - 1);
}

/// One record of the log; for a removal, `line` holds its target's offset and `column` its moved flag; for a shift,
/// the first line and the delta. A line is signed here, counted from 0: the 64 bits of a line before the first one
/// are those of its two's complement.
struct Record {
  int32_t type = kFreeSlot;
  std::array<char, LabelData::kTextSize> text{};
  int64_t line = 0;
  int32_t column = 0;

  static Record removal(uint64_t target, bool moved) noexcept {
    return {kRemoval, {}, static_cast<int64_t>(target), moved ? 1 : 0};
  }
  /// The offset of the record that a removal takes away.
  uint64_t target() const noexcept { return static_cast<uint64_t>(line); }
  /// Whether a copy of the removed label follows the removal.
  bool movedRemoval() const noexcept { return type == kRemoval && (column & 0xFF) != 0; }

  void write(std::byte* at) const noexcept {
    std::memset(at, 0, kRecordSize);
    put(at, type);
    std::memcpy(at + kTextAt, text.data(), text.size());
    put(at + kLineAt, line);
    if (type == kRemoval) {
      at[kColumnAt] = static_cast<std::byte>(column & 0xFF);
    } else {
      put(at + kColumnAt, column);
    }
  }

  static Record read(const std::byte* at) noexcept {
    Record record;
    record.type = get<int32_t>(at);
    // A label's text is cut to what a label keeps, so that a damaged block can't overrun it.
    const char* text = reinterpret_cast<const char*>(at + kTextAt);
    std::memcpy(record.text.data(), text, label_text_length(text, kRecordText));
    record.line = get<int64_t>(at + kLineAt);
    if (record.type != kRemoval) record.line = std::clamp(record.line, -kLineLimit, kLineLimit);
    record.column = record.type == kRemoval ? std::to_integer<int32_t>(at[kColumnAt]) : get<int32_t>(at + kColumnAt);
    if (record.type >= 0) record.column = label_column(record.column);
    return record;
  }
};

}  // namespace vorn::label_log
