#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <tsu/export.h>
#include <vorn/base/io/file.h>

// Movable blocks of global memory, the form in which data goes to the clipboard and to drag and drop. Whoever
// receives a block frees it with GlobalFree.

namespace vorn {

struct GlobalBlock;
using HGLOBAL = GlobalBlock*;

inline constexpr uint32_t GMEM_MOVEABLE = 2;

/// A block of `size` zero bytes; null when memory is lacking. Every block is movable, whatever the flags.
[[nodiscard]] VORN_API HGLOBAL GlobalAlloc(uint32_t flags, size_t size) noexcept;

/// Accepts null.
VORN_API void GlobalFree(HGLOBAL block) noexcept;

/// 0 for null.
VORN_API size_t GlobalSize(HGLOBAL block) noexcept;

/// The bytes, valid until the matching GlobalUnlock. Null for a null block.
VORN_API void* GlobalLock(HGLOBAL block) noexcept;

/// Whether the block is still locked afterwards.
VORN_API bool GlobalUnlock(HGLOBAL block) noexcept;

/// A block with the whole content of a seekable file, or with the rest of any other. Null when memory is lacking.
[[nodiscard]] VORN_API HGLOBAL file_to_hglobal(IFile* file);

/// A rewound temporary file with a copy of the block's bytes; null for a null block.
VORN_API InterfacePtr<IFileEx> hglobal_to_file(HGLOBAL block);

/// A block with the units of the text and a terminator; null when memory is lacking.
[[nodiscard]] VORN_API HGLOBAL string_to_hglobal(std::u16string_view text) noexcept;

}  // namespace vorn
