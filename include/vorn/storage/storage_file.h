#pragma once

#include <cstdint>

#include <halvo/vector.h>
#include <vorn/base/io/file.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/base/io/url.h>
#include <vorn/base/strings.h>
#include <vorn/calendar/date.h>
#include <vorn/scom/instances.h>

// Compound storage files: a directory of named elements inside one host file, each element a chain of blocks.
//
//     void store_hello(IFileEx* file) {
//       const auto storage = create_instance<IStorageFile>(kStorage64FileClsid);
//       storage->create(file, kStorageCreate, 512);
//       storage->openElement(u"a", kOpenWrite)->write("hello", 5);
//       storage->close();
//     }
//
// The layouts are in docs/formats/compound_storage.md. Failures raise StorageException for a malformed or foreign
// file and FileException for the elements (missing, shared, read-only). One handle serves one thread at a time;
// several handles and streams of one storage may be used by several threads and processes. Each handle holds a host
// file of its own, so a second handle on a storage file, in this process or another, opens only when every handle's
// host shares reading and writing: kShareReadWrite in the mode of open() and create() by URL, or a host file opened
// with it. Without it the file-system service refuses the second one with FileException Sharing.
//
// A storage may lie in an element of another: open or create it on the element's file.
//
//     const auto element = query<IFileEx>(outer->openElement(u"inner", kOpenReadWrite | kOpenKeep));
//     const auto inner = create_instance<IStorageFile>(kStorage64FileClsid);
//     inner->create(element.get(), kStorageCached, 512);
//
// Each change of it is one change of each storage below it, however many writes it makes there. An element open
// without kShareWrite keeps other writers out, so kStorageCached suits a storage in it: each level then reads its
// records from memory.

namespace vorn {

/// An element of a storage, as list() gives it.
struct StorageElementInfo {
  uint32_t attributes = 0;  ///< bit 1: read-only
  Date creationTime;
  Date modificationTime;
  uint64_t size = 0;
  WString name;
};

/// Bits of the `flags` of the file operations below. A handle of kStorage64FileClsid alone reads the last two.
enum StorageFileFlags : uint32_t {
  kStorageCached = 1,       ///< read the host file through a cache; nobody else may write it meanwhile
  kStorageCreate = 2,       ///< make a new, empty storage instead of opening one
  kStorageNoLocks = 4,      ///< take no byte-range locks: the host file is this handle's alone
  kStoragePreallocate = 8,  ///< with kStorageCached on create: grow the host file in steps of 16 MiB
};

/// Passed with the open mode of openElement() to a handle of kStorage64FileClsid or kStorage3264FileClsid: hand out
/// the element itself, without a buffer in front.
inline constexpr uint32_t kStorageUnbuffered = 0x1000000;

/// A storage opened directly, without mounting. Element names are compared ignoring case; their case is kept.
struct IStorageFile : IUnknown {
  static constexpr GUID kIid = "c6a8e687-b22a-476d-94a8-58f40bcb4710"_guid;

  /// Opens the storage that a URL names, through the file-system service with `mode`. `url` is the text of a URL,
  /// "file:///home/user/notes.stg" for a file on disk: a plain path such as "/home/user/notes.stg" names no scheme and
  /// raises FileException BadPath ("Unknown URL scheme"). A text that carries the parameter "NoSortedCheck" skips the
  /// check of the directory's order.
  virtual void open(const WString& url, uint32_t mode) = 0;
  /// Opens the storage in a file that the caller holds; `flags` as above.
  virtual void open(IFileEx* host, uint32_t flags) = 0;
  /// Without kStorageCreate, opens the storage, and makes a new one only in an empty file: a file that holds anything
  /// but a storage raises StorageException BadFormat and is left as it is. With it, the file's content is discarded.
  /// Unlike open(), this one takes a URL: URL(u"file:///home/user/notes.stg"), or URL(u"file", path) for a path on
  /// disk. A URL made from a plain path names no scheme and raises FileException BadPath ("Unknown URL scheme").
  virtual void create(const URL& url, uint32_t mode, uint32_t flags, uint64_t blockSize) = 0;
  virtual void create(IFileEx* host, uint32_t flags, uint64_t blockSize) = 0;

  /// The elements whose names match `mask` ('*' and '?'), in directory order. A mask without wildcards names one
  /// element and gives it the mask's case. Masks don't backtrack: "*c" doesn't match "abc", and a mask may be one
  /// character longer than a name that it otherwise matches.
  virtual halvo::Vector<StorageElementInfo> list(const char16_t* mask) = 0;
  /// Opens an element with an open mode of the file-system service. Of its bits an element reads kOpenRead,
  /// kOpenWrite, kOpenKeep and kOpenTruncate, and the share bits; the others, kOpenNew among them, change nothing. An
  /// element that exists opens with any mode: kOpenKeep starts at its end, and kOpenTruncate, which needs kOpenWrite,
  /// empties it. A missing element is
  ///
  ///   kOpenRead, kOpenReadWrite                                       not found: FileException FileNotFound
  ///   kOpenWrite, kOpenWrite | kOpenKeep, kOpenWrite | kOpenTruncate  created
  ///   kOpenReadWrite | kOpenKeep, kOpenReadWrite | kOpenTruncate      created
  ///   any other mode                                                  refused: FileException Failure
  ///
  /// The detail of a refusal names the mode. The streams of an element share it as their share bits allow; see the
  /// format description. The result has a buffer in front unless the mode has a share bit or kStorageUnbuffered.
  /// Whatever stands in front, a read without kOpenRead and a write or a cut without kOpenWrite raise FileException
  /// Access at once. So kOpenWrite alone, without a share bit, can only append: where the element holds bytes
  /// already, its buffer may have to read them before it writes, which raises Access. Add kOpenRead to write anywhere.
  ///
  /// An element whose blocks are damaged raises FileException FileNotFound under its own name, with a detail that
  /// says that it is damaged.
  virtual InterfacePtr<IFile> openElement(const WString& name, uint32_t mode) = 0;
  /// Removes the elements that match `mask`, or the one that it names. An element that is open here or in another
  /// process stays, and the first of them raises FileException Access once the others are gone.
  virtual void remove(const char16_t* mask) = 0;
  virtual void rename(const WString& from, const WString& to) = 0;
  /// Writes a compacted copy: one block per chain and no free blocks. The copy reads back what it writes, so its
  /// target must be readable: a mode without kOpenRead, or a file that can't be read, raises FileException Access
  /// before anything is opened or written. kOpenReadWrite | kOpenTruncate makes or empties a file on disk for it.
  virtual void copyTo(const URL& url, uint32_t mode, uint64_t blockSize) = 0;
  virtual void copyTo(IFileEx* target, uint64_t blockSize) = 0;
  /// Lets go of the storage; open elements keep it until they are released.
  virtual void close() = 0;
};

/// The handle of 64-bit storage files.
inline constexpr GUID kStorage64FileClsid = "8e4e4fb5-90e5-4ee9-90b9-65c0f5a876de"_guid;
/// The handle of 32-bit storage files: hosts of at most 0x7FFFFFFF bytes. It always takes the locks, and its close()
/// reports what the last flushes of the host meet.
inline constexpr GUID kStorage32FileClsid = "1e87fc1e-f03c-44d3-b87e-1db84ef2c70c"_guid;
/// The handle of 64-bit storage files behind a prefix; it answers IStoragePrefix, whose URL it needs before an open.
inline constexpr GUID kStorage3264FileClsid = "7ba5ab45-d370-420c-946a-f46effa77cca"_guid;

}  // namespace vorn
