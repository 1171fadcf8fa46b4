#pragma once

#include <vorn/base/io/file.h>
#include <vorn/base/io/persistence.h>
#include <vorn/base/io/url.h>
#include <vorn/scom/instances.h>

// The compound form of the persistence storages: a 32-bit storage file whose element "$Stream$" holds the list text
// and whose elements f0000000001, f0000000002, ... hold the binary parts in the order in which they were asked for.
//
//     void store(IFileEx* file) {
//       const auto out = create_instance<ICompoundStreamAdapter>(kCompoundOutPersistenceStorageClsid);
//       out->open(file);
//       const auto storage = query<IOutPersistenceStorage>(out);
//       storage->listStream()->putBeginOfList();
//       storage->binaryPartFile()->write("part", 4);
//       storage->listStream()->putEndOfList();
//       out->close();
//     }

namespace vorn {

/// Binds a storage of the compound form to a file, which needs random access. Opening closes an earlier binding.
struct ICompoundStreamAdapter : IUnknown {
  static constexpr GUID kIid = "32b38192-34b6-404a-91dc-bca67c1c1a7d"_guid;

  /// A null file only closes; a file without IFileEx raises IllegalArgumentException.
  virtual void open(IFile* file) = 0;
  virtual void open(const URL& url) = 0;
  /// Completes the written storage and lets go of the file; raises what that meets.
  virtual void close() = 0;
};

inline constexpr GUID kCompoundOutPersistenceStorageClsid = "dca9443d-d059-4f94-b8be-471d9c5d7954"_guid;
inline constexpr GUID kCompoundInPersistenceStorageClsid = "092208e2-7424-4272-8d89-7a6ee1e3655b"_guid;

}  // namespace vorn
