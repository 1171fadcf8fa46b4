#include "storage/storage_file.h"

#include <vorn/scom/class_map.h>

namespace vorn::storage {
namespace {

const ClassEntry<StorageFile<Format64>> kStorage64FileClass{kStorage64FileClsid};

}  // namespace
}  // namespace vorn::storage
