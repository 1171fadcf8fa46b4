#include "storage/storage_file.h"

#include <vorn/scom/class_map.h>

#include "storage/storage_scheme.h"

namespace vorn::storage {
namespace {

const ClassEntry<StorageFile<Format64>> kStorage64FileClass{kStorage64FileClsid};

struct Oxstg64 {
  using Format = Format64;
  static constexpr std::u16string_view kScheme = u"oxstg64";
};

const ClassEntry<StorageScheme<Oxstg64>> kStorage64SchemeClass{kStorage64SchemeClsid};

}  // namespace
}  // namespace vorn::storage
