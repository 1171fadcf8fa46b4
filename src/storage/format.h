#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>

#include <vorn/base/io/url.h>

// The constants in which the storage formats differ, and the text of their block headers.

namespace vorn::storage {

/// The 64-bit format: offsets of 64 bits, block headers of three 16-digit fields.
struct Format64 {
  using Offset = uint64_t;
  static constexpr Offset kNone = UINT64_MAX;
  /// The largest offset that a host file may reach.
  static constexpr Offset kHostLimit = UINT64_MAX;
  static constexpr unsigned kDigits = 16;
  static constexpr uint64_t kHeaderSize = 20;
  static constexpr uint64_t kEntrySize = 24;
  static constexpr uint64_t kDirectoryMinimum = 65536;
  static constexpr const char* kDigitSet = "0123456789ABCDEF";
  /// Lock offsets count down from here; see the lock map.
  static constexpr uint64_t kLockTop = 0x7FFFFFFFFFFFFFFA;
  static constexpr uint64_t kHeaderLock = 0;
  /// Element positions from here on are refused: they would fill the disk.
  static constexpr uint64_t kPositionLimit = uint64_t{1} << 63;
  /// Whether the storage flushes its files when its last holder lets it go.
  static constexpr bool kFlushesAtLastRelease = false;
  /// The largest default block size that a storage may have: any, since the header keeps its low 32 bits.
  static constexpr uint64_t kMaxBlockSize = UINT64_MAX;
};

/// The 32-bit format: offsets of 31 bits, page headers of three 8-digit fields in lower case.
struct Format32 {
  using Offset = uint32_t;
  static constexpr Offset kNone = 0x7FFFFFFF;
  static constexpr Offset kHostLimit = 0x7FFFFFFF;
  static constexpr unsigned kDigits = 8;
  static constexpr uint64_t kHeaderSize = 16;
  static constexpr uint64_t kEntrySize = 12;
  static constexpr uint64_t kDirectoryMinimum = 512;
  static constexpr const char* kDigitSet = "0123456789abcdef";
  static constexpr uint64_t kLockTop = 0xFFFFFFFC;
  /// Beyond the data, so that it never blocks a read of the header.
  static constexpr uint64_t kHeaderLock = 0x100000000;
  /// An element can't reach past the host's limit.
  static constexpr uint64_t kPositionLimit = kHostLimit;
  static constexpr bool kFlushesAtLastRelease = true;
  /// A page of this size and its header still fit behind the file's header.
  static constexpr uint64_t kMaxBlockSize = kHostLimit - kHeaderSize - (2 + 3 * (kDigits + 1) + 2);
};

/// The error of the chain layer, turned into StorageException or FileException at each operation's edge.
struct ChainError {
  /// Overflow: the file would pass the format's address range.
  enum Code : uint32_t { Io = 1, Malformed = 2, Loop = 3, Overflow = 5 };
  Code code;
};

[[noreturn]] inline void chain_error(ChainError::Code code) { throw ChainError{code}; }

/// CR LF, three fields each followed by a space, CR LF.
template <class F>
struct BlockHeader {
  static constexpr uint64_t kSize = 2 + 3 * (F::kDigits + 1) + 2;
  static constexpr uint64_t fieldOffset(unsigned field) { return 2 + (field - 1) * (F::kDigits + 1); }

  uint64_t length = 0;  ///< the stream's length in a first block, 0 in later ones, none on the free list
  uint64_t size = 0;
  uint64_t next = F::kNone;

  static void formatField(uint64_t value, char* out) {
    for (unsigned i = F::kDigits; i-- > 0; value >>= 4) out[i] = F::kDigitSet[value & 15];
  }

  static std::optional<uint64_t> parseField(const char* text) {
    uint64_t value = 0;
    for (unsigned i = 0; i < F::kDigits; ++i) {
      const char c = text[i];
      unsigned digit = 0;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else {
        return std::nullopt;
      }
      value = value << 4 | digit;
    }
    return value;
  }

  /// Malformed text raises ChainError 2. Without `withLength` field 1 needn't parse, as in the later blocks of a chain,
  /// and reads as 0 when it doesn't.
  static BlockHeader parse(const char* text, bool withLength = true) {
    if (std::memcmp(text, "\r\n", 2) != 0 || std::memcmp(text + kSize - 2, "\r\n", 2) != 0) {
      chain_error(ChainError::Malformed);
    }
    auto length = parseField(text + fieldOffset(1));
    if (!withLength && !length) length = 0;
    const auto size = parseField(text + fieldOffset(2));
    const auto next = parseField(text + fieldOffset(3));
    if (!length || !size || !next) chain_error(ChainError::Malformed);
    return {*length, *size, *next};
  }

  std::array<char, kSize> text() const {
    std::array<char, kSize> out;
    out[0] = '\r';
    out[1] = '\n';
    const uint64_t values[] = {length, size, next};
    for (unsigned field = 1; field <= 3; ++field) {
      formatField(values[field - 1], out.data() + fieldOffset(field));
      out[fieldOffset(field) + F::kDigits] = ' ';
    }
    out[kSize - 2] = '\r';
    out[kSize - 1] = '\n';
    return out;
  }
};

/// Little-endian integers of the header, the directory entries and the element records.
template <class T>
void put_le(char* out, T value) {
  for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<char>(static_cast<uint64_t>(value) >> (8 * i) & 0xFF);
}

template <class T>
T get_le(const char* in) {
  uint64_t value = 0;
  for (size_t i = sizeof(T); i-- > 0;) value = value << 8 | static_cast<unsigned char>(in[i]);
  return static_cast<T>(value);
}

}  // namespace vorn::storage
