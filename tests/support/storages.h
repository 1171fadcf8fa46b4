/*
 * Writes and reads the library's storages through one interface, with the form chosen at run time.
 * Binary and Text go through a stream adapter that differs only in its class id, while Packed has
 * interfaces and open() parameters of its own. stored_bytes() and the open_storage() overload for
 * bytes use a ModelFile, so a round trip needs no disk.
 */
#pragma once

#include <string>
#include <string_view>

#include <vorn/files/storages.h>
#include <vorn/scom/stream_adapter.h>

#include "support/files.h"

// The real storages of every form behind one pair of functions. They need a current process.

namespace vorn::test {

enum class StorageForm { Binary, Text, Packed };

/// Opens an output storage on `file`, passes it to `write` and closes it.
void write_storage(StorageForm form, IFile* file, auto write) {
  if (form == StorageForm::Packed) {
    const auto storage = create_instance<IPackedOutPersistenceStorage>(kPackedOutPersistenceStorageClsid);
    storage->open(file, nullptr);
    write(*storage);
    return storage->close();
  }
  const auto adapter = create_stream_adapter(form == StorageForm::Binary ? kOutPersistenceStorageClsid
                                                                         : kTextOutPersistenceStorageClsid);
  adapter->open(file);
  // The storage interface is queried from the adapter, so the callback writes to the very object
  // that was opened above and is closed below.
  write(*query<IOutPersistenceStorage>(adapter));
  adapter->close();
}

std::string stored_bytes(StorageForm form, auto write) {
  const auto file = make<ModelFile>();
  write_storage(form, file.get(), write);
  // write_storage() has already closed the storage here, so the bytes are taken from a finished
  // file.
  return file->bytes;
}

// The storage is returned open, for the caller to read from.
inline InterfacePtr<IInPersistenceStorage> open_storage(StorageForm form, IFile* file) {
  if (form == StorageForm::Packed) {
    const auto storage = create_instance<IPackedInPersistenceStorage>(kPackedInPersistenceStorageClsid);
    InterfacePtr<IFileFilter> filter;
    storage->open(filter, file, nullptr);
    return storage;
  }
  const auto adapter =
      create_stream_adapter(form == StorageForm::Binary ? kInPersistenceStorageClsid : kTextInPersistenceStorageClsid);
  adapter->open(file);
  return query<IInPersistenceStorage>(adapter);
}

inline InterfacePtr<IInPersistenceStorage> open_storage(StorageForm form, std::string_view bytes) {
  return open_storage(form, make<ModelFile>(bytes).get());
}

}  // namespace vorn::test
