/*
 * Makes, measures and frees length-prefixed strings. A block holds a 4-byte count of bytes, the
 * characters and a 2-byte zero; a BSTR points at the characters, past the count. New strings come
 * from allocate, and SysFreeString steps back to the start of the block to free it.
 */
#include <cstring>
#include <limits>

#include <halvo/memory.h>
#include <vorn/ole/bstr.h>

namespace vorn {
namespace {

using Prefix = uint32_t;
constexpr size_t kTerminatorBytes = sizeof(OLECHAR);
// The whole block must fit 32 bits: 4294967295 - 4 - 2 allows 4294967289 bytes of text.
constexpr UINT kMaxBytes = std::numeric_limits<Prefix>::max() - sizeof(Prefix) - kTerminatorBytes;

Prefix* prefix_of(BSTR string) { return reinterpret_cast<Prefix*>(string) - 1; }

/// A string of `bytes` bytes, copied from `source` when that is not null, else zero.
BSTR allocate(const void* source, size_t bytes) noexcept {
  if (bytes > kMaxBytes) return nullptr;
  auto* block = static_cast<char*>(halvo_new_nothrow(sizeof(Prefix) + bytes + kTerminatorBytes));
  if (!block) return nullptr;
  const Prefix length = static_cast<Prefix>(bytes);
  std::memcpy(block, &length, sizeof length);
  char* units = block + sizeof(Prefix);
  if (source) {
    std::memcpy(units, source, bytes);
  } else {
    std::memset(units, 0, bytes);
  }
  // The terminator is not counted in the prefix.
  std::memset(units + bytes, 0, kTerminatorBytes);
  return reinterpret_cast<BSTR>(units);
}

size_t units_of(const OLECHAR* text) { return std::char_traits<char16_t>::length(text); }

bool replace(BSTR* string, const OLECHAR* text, size_t length) noexcept {
  if (!string) return false;
  // The text may lie inside the old string, so that is freed only after the copy.
  BSTR fresh = allocate(text, length * sizeof(OLECHAR));
  // On failure the caller still owns its old string, unchanged.
  if (!fresh) return false;
  SysFreeString(*string);
  *string = fresh;
  return true;
}

}  // namespace

BSTR SysAllocString(const OLECHAR* text) noexcept {
  // Null text gives null, while empty text gives an allocated string of length 0.
  return text ? allocate(text, units_of(text) * sizeof(OLECHAR)) : nullptr;
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) noexcept {
  // Widened before the multiplication: 0x80000000 characters make 0x100000000 bytes, which
  // allocate refuses, where 32 bits would wrap to 0.
  return allocate(text, size_t{length} * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(const char* bytes, UINT length) noexcept { return allocate(bytes, length); }

bool SysReAllocString(BSTR* string, const OLECHAR* text) noexcept {
  // Null text leaves an empty string, not null.
  return replace(string, text, text ? units_of(text) : 0);
}

bool SysReAllocStringLen(BSTR* string, const OLECHAR* text, UINT length) noexcept {
  return replace(string, text, length);
}

void SysFreeString(BSTR string) noexcept {
  if (string) halvo_delete(prefix_of(string));
}

// An odd byte count rounds down: 5 bytes are 2 characters.
UINT SysStringLen(BSTR string) noexcept { return SysStringByteLen(string) / sizeof(OLECHAR); }

UINT SysStringByteLen(BSTR string) noexcept {
  if (!string) return 0;
  Prefix length;
  std::memcpy(&length, prefix_of(string), sizeof length);
  return length;
}

}  // namespace vorn
