#pragma once

#include <cstddef>
#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/com/guid.h>

namespace vorn {

/// The module's 32-bit checksum of `length` bytes at `data`, continuing from `start`; with `pad`, four zero bytes
/// follow the data. The count of bytes summed is `length`, plus 4 with `pad`; a count below 1 gives `start`, and a
/// negative length takes its bytes off the padding.
///
/// This is not the standard CRC-32: it runs the reflected table (polynomial 0xEDB88320) in a left-shifting loop and
/// ORs each byte in sign-extended, so a byte of 0x80 or more sets the upper 24 bits. Stored and exchanged checksums
/// depend on exactly this sum, so it must not change. "abc" from 0 gives 0x00616263, and 0xB37F2436 padded.
VORN_API uint32_t get_crc_32(const char* data, int32_t length, uint32_t start, bool pad) noexcept;

/// Splits a GUID into two numbers: `high` is Data1 | Data2 << 32 | Data3 << 48, and `low` the eight bytes of Data4
/// read as one little-endian number. from_digits() reverses it exactly.
VORN_API void to_digits(const GUID& guid, uint64_t& high, uint64_t& low) noexcept;
VORN_API GUID from_digits(uint64_t high, uint64_t low) noexcept;

/// Copies `size` bytes between ranges that must not overlap, in fixed-width moves for sizes up to 8 and for 16,
/// where a call of memcpy costs more than the copy.
VORN_API void small_memcpy(void* destination, const void* source, size_t size) noexcept;

}  // namespace vorn
