#pragma once

#include <cstdint>

#include <vorn/base/io/file.h>
#include <vorn/files/file_factory.h>
#include <vorn/files/storages.h>
#include <vorn/values/value.h>

// The script type ValueStorage: a snapshot of a value. A value of a mutable type is stored at once, through the packed
// storage, in a temporary file, so that later changes don't reach it and each Get gives a new copy; any other value is
// kept as it is. One thread at a time uses a storage.

namespace vorn {

inline constexpr GUID kValueStorageTypeId = "e199ca70-93cf-46ce-a54b-6edc88c3a296"_guid;
inline constexpr GUID kValueStorageValueClsid = "f4e9fc61-758b-4ce8-9da5-51ac6dcd87d8"_guid;

struct VORN_API IValueStorage : IUnknown {
  static constexpr GUID kIid = "cae98e5f-6cd0-4a0c-8ae5-625635b60ad1"_guid;

  /// The value, read anew from the stored data for a mutable one. `files` supplies the reader's working files; null
  /// gives temporary files. Stored data that is empty, or whose first 128 bytes are zeros, stands for Undefined.
  virtual Value getValue(IFileFactory* files) = 0;
  /// `compression` may be null. Raises CtorException for a value that can't be stored, and then holds what it held.
  virtual void setValue(const GenericValue& value, IFileFilter* compression) = 0;

  /// Writes the stored data over `target` from its start and cuts it there; returns the length.
  virtual uint64_t writeData(IFileEx* target) = 0;
  /// Takes the whole content of `source` as the stored data; returns its length.
  virtual uint64_t readData(IFileEx* source) = 0;
};

/// On the type: in client mode scripts can't make storages or read them.
struct VORN_API IValueStorageType : IUnknown {
  static constexpr GUID kIid = "5e73038c-386e-4fc7-ad20-b1f5f3bf19dc"_guid;

  virtual void setClientMode(bool on) = 0;
  virtual bool isClientMode() = 0;
};

}  // namespace vorn
