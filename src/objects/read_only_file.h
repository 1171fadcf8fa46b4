#pragma once

#include <vorn/objects/binary_data.h>

namespace vorn {

/// A view of `length` bytes of memory at `base`, which the owner keeps.
InterfacePtr<IFileEx> create_memory_view(IFilePositionOwner* owner, IRWMutex* lock, const char* base, uint64_t length);

/// A file with nothing in it, which refuses to be written.
InterfacePtr<IFileEx> create_empty_file();

}  // namespace vorn
