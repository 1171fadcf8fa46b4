/*
 * Ties the handle and scheme templates, instantiated for three kinds of storage, to their class
 * identifiers.
 */
#include "storage/storage_file.h"

#include <vorn/scom/class_map.h>

#include "storage/storage_scheme.h"

namespace vorn::storage {
namespace {

const ClassEntry<StorageFile<Oxstg64>> kStorage64FileClass{kStorage64FileClsid};
const ClassEntry<StorageScheme<Oxstg64>> kStorage64SchemeClass{kStorage64SchemeClsid};

const ClassEntry<StorageFile<Oxstg3264>> kStorage3264FileClass{kStorage3264FileClsid};
const ClassEntry<StorageScheme<Oxstg3264>> kStorage3264SchemeClass{kStorage3264SchemeClsid};

// The identifiers say 32 where the kind is plain Oxstg, whose format is Format32.
const ClassEntry<StorageFile<Oxstg>> kStorage32FileClass{kStorage32FileClsid};
const ClassEntry<StorageScheme<Oxstg>> kStorage32SchemeClass{kStorage32SchemeClsid};

}  // namespace
}  // namespace vorn::storage
