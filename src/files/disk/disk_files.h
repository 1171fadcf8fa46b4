#pragma once

#include <cstdint>

#include <vorn/base/io/file.h>
#include <vorn/base/io/url.h>

namespace vorn {

/// Opens the URL's local path with the bits of <vorn/base/io/open_mode.h>: as a MemoryMappedFileObject with
/// kOpenMapped, otherwise as a FileObject. Throws FileException, BadPath for a broken URL.
InterfacePtr<IFile> open_disk_file(const URL& url, int32_t mode);

}  // namespace vorn
