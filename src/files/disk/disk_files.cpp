/*
 * Chooses by one mode bit between a memory-mapped and an ordinary file object, and reaches the
 * platform file under an ordinary one.
 */
#include "files/disk/disk_files.h"

#include <vorn/base/io/open_mode.h>

#include "files/disk/file_object.h"
#include "files/disk/memory_mapped_file_object.h"

namespace vorn {

InterfacePtr<IFile> open_disk_file(const URL& url, int32_t mode) {
  if ((mode & kOpenMapped) != 0) return make<MemoryMappedFileObject>(url, mode);
  // If open() throws, this pointer releases the half-made object.
  InterfacePtr<FileObject> file = make<FileObject>();
  file->open(url, mode);
  return file;
}

platform::File* system_file_of(IFile* file) noexcept {
  auto* disk = dynamic_cast<FileObject*>(file);
  return disk ? &disk->systemFile() : nullptr;
}

}  // namespace vorn
