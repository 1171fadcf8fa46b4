/*
 * Walks a storage in binary form, read from the raw input bytes.
 */
#include "storage_walk.h"

int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorn::fuzz::walk_storage(vorn::test::StorageForm::Binary, vorn::fuzz::as_bytes(data, size));
  return 0;
}
