#pragma once

#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/unknown.h>
#include <vorn/base/io/file.h>
#include <vorn/base/io/list_stream.h>

// The storages through which values and exceptions serialise themselves: a list stream, and *binary parts*, blocks
// of bytes of any length that travel with it.

namespace vorn {

struct IValue;

struct IOutPersistenceStorage : IUnknown {
  static constexpr GUID kIid = "24865123-ab36-11d4-b9a4-008048da0334"_guid;

  /// Borrowed; null while the storage is closed.
  virtual ListOutStream* listStream() = 0;
  /// Starts a binary part, which ends when the file is released. The list stream must rest until then.
  virtual InterfacePtr<IFileEx> binaryPartFile() = 0;
  /// The flag lets values choose their alternative stored form; the storage itself only keeps it.
  virtual void setFlag(bool flag) = 0;
  virtual bool flag() = 0;
};

struct IInPersistenceStorage : IUnknown {
  static constexpr GUID kIid = "24865124-ab36-11d4-b9a4-008048da0334"_guid;

  /// Borrowed; null while the storage is closed.
  virtual ListInStream* listStream() = 0;
  /// Reads the next binary part whole and returns it as a read-only file positioned at its start.
  virtual InterfacePtr<IFileEx> binaryPartFile() = 0;
  /// Streams the next binary part without copying it. The list stream must rest until the file is released.
  virtual InterfacePtr<IFile> forwardOnlyBinFile() = 0;
};

/// Attaches a storage to a file. Opening closes an earlier binding first.
struct IStreamAdapter : IUnknown {
  static constexpr GUID kIid = "86eb9cd0-ffa0-4e4c-8134-05dcf57c253c"_guid;

  virtual void open(IFile* file) = 0;
  virtual void open(const URL& url) = 0;
  /// Completes the written data and lets go of the file.
  virtual void close() = 0;
};

/// Sets up a read-only window onto a seekable file.
struct IFileRange : IUnknown {
  static constexpr GUID kIid = "257cb722-f15f-4d74-946b-136fa7f2a807"_guid;

  virtual void setRange(IFileEx* file, uint64_t offset, uint64_t length) = 0;
};

/// Hears of values that have no stored form.
struct ISerializeErrorHandler : IUnknown {
  static constexpr GUID kIid = "193cdf54-2ff2-41bb-af75-b69c574bca77"_guid;

  virtual void onSerializeError(IValue* value) = 0;
};

/// Fired with the IValue that could not be serialised as its argument.
inline constexpr GUID kSerializeErrorEvent = "cc8698ec-91c1-4852-9d8d-d5e4085e6f38"_guid;

}  // namespace vorn
