#pragma once

#include <tsu/export.h>
#include <vorn/base/io/persistence.h>
#include <vorn/files/file_factory.h>

// The persistence storages over a byte file, in three forms (see docs/formats/storages.md).
//
//     #include <vorn/scom/stream_adapter.h>
//
//     const auto adapter = create_stream_adapter(kOutPersistenceStorageClsid);
//     adapter->open(file);
//     value.serialize(query<IOutPersistenceStorage>(adapter).get());
//     adapter->close();
//
// The last release of an output storage closes it too, but only the binary form then reports a failure. A closed
// storage has no binary parts: it gives null when writing and raises ListStreamException when reading.

namespace vorn {

/// The binary form, opened through IStreamAdapter. The file of a binary part is written only forward, and must be
/// released before the storage is closed. A URL is opened while the earlier file is still held, so a storage that is to
/// write the same file again must be closed first.
inline constexpr GUID kOutPersistenceStorageClsid = "70d9830c-6b3d-4898-99c3-37529138280f"_guid;
inline constexpr GUID kInPersistenceStorageClsid = "0264fa95-be11-42db-9fad-25dd1323fc77"_guid;

/// The text form, opened through IStreamAdapter. A binary part takes its place in the list when its file is released.
inline constexpr GUID kTextOutPersistenceStorageClsid = "e3ddf5cd-4150-41b9-9d92-8b2e7cf39dd5"_guid;
inline constexpr GUID kTextInPersistenceStorageClsid = "25802095-c067-4ad9-b340-b23a2349fec3"_guid;

/// The packed form, opened through the two interfaces below.
inline constexpr GUID kPackedOutPersistenceStorageClsid = "72a23cb6-fa62-4566-9e9c-6bf5689795fe"_guid;
inline constexpr GUID kPackedInPersistenceStorageClsid = "f70ea9ff-62b1-41eb-a702-8cf0b3a5ef6c"_guid;

/// An IFileEx that is set up through IFileRange.
inline constexpr GUID kFileRangeClsid = "7547fe13-f692-4d3e-aa41-0d9d69019832"_guid;

/// A reversible transformation of bytes, such as a compression.
struct IFileFilter : IUnknown {
  static constexpr GUID kIid = "27713cb2-92d2-4a9f-b049-0bfe7454d8ce"_guid;

  /// The class by which a reader creates the filter again.
  virtual const GUID& classId() = 0;
  /// A file that transforms what is written to it into `target`. If it is an IClosableFile, the storage closes it.
  virtual InterfacePtr<IFile> wrapOutput(IFile* target) = 0;
  /// A file that reads `source` back.
  virtual InterfacePtr<IFile> wrapInput(IFile* source) = 0;
};

/// Collects the list and the binary parts in temporary files, and writes the target when it is closed.
struct IPackedOutPersistenceStorage : IOutPersistenceStorage {
  using Base = IOutPersistenceStorage;
  static constexpr GUID kIid = "94474d32-7d64-4a12-ac88-84bb00c0680c"_guid;

  /// Closes an earlier target first. The filter may be null.
  virtual void open(IFile* target, IFileFilter* filter) = 0;
  virtual void open(const URL& target, IFileFilter* filter) = 0;
  virtual void close() = 0;
};

/// Binary parts may be skipped, but are read in ascending order and only once.
///
/// A file that is cut short raises ListStreamException. An unknown header or filter class doesn't fail the opening;
/// listStream() raises then, as it does when the storage is closed.
struct IPackedInPersistenceStorage : IInPersistenceStorage {
  using Base = IInPersistenceStorage;
  static constexpr GUID kIid = "0f1f5f50-74f1-40cc-bf95-ee07a6c8ab6e"_guid;

  /// `usedFilter` receives the filter that the source names, or null. The list and the binary parts are copied to files
  /// from `supplier`, or to temporary files when that is null.
  virtual void open(InterfacePtr<IFileFilter>& usedFilter, IFile* source, IFileFactory* supplier) = 0;
  virtual void open(InterfacePtr<IFileFilter>& usedFilter, const URL& source) = 0;
  virtual void close() = 0;
};

/// Starts the next binary part of a borrowed storage when its file is first asked for, and ends it without raising.
/// Copies share the file.
class VORN_API ForwardOnlyBinFileHolder {
 public:
  explicit ForwardOnlyBinFileHolder(IInPersistenceStorage* storage) noexcept : storage_(storage) {}

  /// Borrowed.
  IFile* file();

  /// Ends the part ahead of the holder's own end. Does nothing before file(), or for a second time.
  void closeForwardOnlyBinFile();

 private:
  IInPersistenceStorage* storage_;
  InterfacePtr<IFile> file_;
  bool closed_ = false;
};

/// While the result lives, `handler` hears of every value that the calling thread can't serialise. The handler is
/// borrowed. Without a current process the guard hears nothing.
[[nodiscard]] VORN_API InterfacePtr<IUnknown> create_serialize_guard(ISerializeErrorHandler* handler);

}  // namespace vorn
