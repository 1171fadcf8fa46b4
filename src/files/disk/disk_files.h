#pragma once

#include <cstdint>

#include <vorn/base/io/file.h>
#include <vorn/base/io/url.h>

namespace vorn {

namespace platform {
class File;
}

/// Opens the URL's local path with the bits of <vorn/base/io/open_mode.h>: as a MemoryMappedFileObject with
/// kOpenMapped, otherwise as a FileObject. Throws FileException, BadPath for a broken URL.
InterfacePtr<IFile> open_disk_file(const URL& url, int32_t mode);

/// The system's file under one that open_disk_file opened without kOpenMapped, for what the interfaces don't offer;
/// null for any other file, such as one that a caller's scheme stands in for. It lives as long as `file`.
platform::File* system_file_of(IFile* file) noexcept;

}  // namespace vorn
