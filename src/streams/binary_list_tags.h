#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

/// The tag byte of the binary list format; see docs/formats/binary_list.md.
namespace vorn::binary_list {

static_assert(std::endian::native == std::endian::little, "payloads are copied in memory order");

/// The marks of a tag byte take effect in this order, and then its item.
constexpr uint8_t kEnd = 0x20;
constexpr uint8_t kComma = 0x80;
constexpr uint8_t kBegin = 0x40;

/// No item. Peeking also gives this at the end of the file.
constexpr uint8_t kNone = 0;
/// The integers 0 to 9 follow one another. Zero also stands for false, the null GUID and anything empty.
constexpr uint8_t kZero = 1;
constexpr uint8_t kOne = 2;
constexpr uint8_t kNine = 10;
/// Magnitudes of 1, 2, 4 and 8 bytes, each type followed by its negative twin. A string of one byte is a kInt8 too.
constexpr uint8_t kInt8 = 11;
constexpr uint8_t kInt16 = 13;
constexpr uint8_t kInt32 = 15;
constexpr uint8_t kInt64 = 17;
constexpr uint8_t kNegativeInt64 = 18;
constexpr uint8_t kFloat = 19;
constexpr uint8_t kDouble = 20;
constexpr uint8_t kGuid = 21;
/// The decimal text follows as an item of its own, without a comma.
constexpr uint8_t kNumeric = 22;
/// Each of these starts a run of three types, whose counts have the sizes in kCountSizes.
constexpr uint8_t kWideString = 23;
constexpr uint8_t kByteString = 26;
constexpr size_t kCountSizes[] = {1, 2, 8};

/// A file is a list of blocks of this size that ends with a shorter one.
constexpr size_t kFileBlockSize = 16384;
/// How many units are narrowed or widened at a time.
constexpr size_t kPieceSize = 4096;

constexpr bool is_integer(uint8_t type) { return type >= kZero && type <= kNegativeInt64; }
constexpr bool is_negative(uint8_t type) { return type > kInt8 && (type - kInt8) % 2 == 1; }
constexpr size_t magnitude_size(uint8_t type) { return type < kInt8 ? 0 : size_t{1} << ((type - kInt8) / 2); }
constexpr bool is_wide_string(uint8_t type) { return type >= kWideString && type < kByteString; }
constexpr bool is_byte_string(uint8_t type) { return type >= kByteString && type <= kByteString + 2; }

}  // namespace vorn::binary_list
