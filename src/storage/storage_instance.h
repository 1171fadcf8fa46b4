#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <optional>

#include <halvo/monitors.h>
#include <vorn/base/com/refcount.h>
#include <vorn/base/io/file.h>
#include <vorn/base/io/url.h>
#include <vorn/errors/file_exception.h>
#include <vorn/errors/tech_log.h>
#include <vorn/storage/storage_exception.h>
#include <vorn/text/compare.h>

#include "platform/clock.h"
#include "storage/chain.h"

// One open storage: its files, its header, its directory and the elements open on it in this process.

namespace vorn::storage {

inline constexpr uint32_t kLockWaitMs = 20000;
inline constexpr uint32_t kLockPollMs = 20;

/// Locks one range, polling until the wait ends; a timeout raises FileException Lock.
inline void wait_for_lock(ILockableFile* file, uint64_t offset, uint64_t length, const URL& url) {
  const auto deadline = platform::Deadline::after(kLockWaitMs);
  for (;;) {
    try {
      if (file->tryLock(offset, length)) return;
    } catch (const FileException&) {
      // Another try follows, as for a conflict.
    }
    if (deadline.hasPassed()) throw FileException(FileError::Lock, url);
    const halvo::SuspendScope suspended;
    platform::clock().sleep(kLockPollMs);
  }
}

/// The StorageException of a chain error: Overflow for a file that would pass its range, else BadFormat.
inline StorageException storage_exception(const ChainError& e, const URL& url) {
  return StorageException(e.code == ChainError::Overflow ? StorageError::Overflow : StorageError::BadFormat, url);
}

/// Turns a chain error into StorageException, naming the storage's file.
template <class Action>
auto storage_edge(const URL& url, Action action) -> decltype(action()) {
  try {
    return action();
  } catch (const ChainError& e) {
    throw storage_exception(e, url);
  }
}

struct NoCaseLess {
  bool operator()(const WString& a, const WString& b) const noexcept { return compare_nocase(a, b) < 0; }
};

/// The lock groups of an element, counted down from the top of the lock map by the head of its header chain.
enum class LockGroup : unsigned { Read, Write, DenyRead, DenyWrite, Presence };
inline constexpr unsigned kLockGroups = 5;
inline constexpr uint64_t kGroupLength = 4;

template <class F>
uint64_t group_offset(LockGroup group, uint64_t element) {
  return F::kLockTop - 4 * static_cast<uint64_t>(group) - element;
}

/// The streams of one element open in this process, and the lock bytes that it holds for them.
struct OpenElement {
  uint32_t readers = 0;
  uint32_t nonSharingReaders = 0;
  uint32_t writers = 0;
  uint32_t nonSharingWriters = 0;
  uint64_t lockBytes[kLockGroups] = {};
};

template <class F>
class StorageInstance : public Refcountable<StorageInstance<F>> {
 public:
  using ChainType = Chain<F>;

  StorageInstance(IFile* host, IFileEx* io, URL fileURL, URL rootURL, uint64_t blockSize, bool bufferElements,
                  bool useLocks)
      : hostFile(host),
        ioFile(io),
        lockFile(useLocks ? query<ILockableFile>(io) : nullptr),
        fileURL(std::move(fileURL)),
        rootURL(std::move(rootURL)),
        defaultBlockSize(blockSize),
        bufferElementFiles(bufferElements) {
    chains.file = ioFile.get();
  }

  ~StorageInstance() {
    try {
      if constexpr (F::kFlushesAtLastRelease) {
        if (!filesFlushed_) flushFiles();
      } else if (lockFile) {
        lockFile->flush();
      }
    } catch (const Exception& e) {
      write_exception_to_techlog(e);
    }
  }

  /// Reads an existing storage; false when the file holds none. A malformed chain raises ChainError.
  bool open(bool sortedCheck) {
    const std::lock_guard lock(mutex);
    std::optional<HeaderLock> header;
    if (lockFile) header.emplace(*this);
    chains.fileLength = ioFile->seek(0, SeekOrigin::End);
    if (chains.fileLength > F::kHostLimit) throw ChainError{ChainError::Overflow};
    if (chains.fileLength < F::kHeaderSize) return false;
    readHeaderWithRetry();
    if (defaultBlockSize > F::kMaxBlockSize) return false;
    if (chains.fileLength == F::kHeaderSize) {
      if (chains.freeHead != F::kNone) return false;
      directory.emplace(chains, F::kNone, F::kDirectoryMinimum);
      sorted = true;
      return true;
    }
    directory.emplace(chains, F::kHeaderSize, F::kDirectoryMinimum);
    directory->load();
    if (directory->length() > chains.fileLength) return false;
    sorted = !sortedCheck || namesAreSorted();
    return true;
  }

  /// Makes the file an empty storage.
  void create() {
    const std::lock_guard lock(mutex);
    if (defaultBlockSize > F::kMaxBlockSize) chain_error(ChainError::Overflow);
    chains.freeHead = F::kNone;
    revision = 0;
    writeHeader();
    ioFile->setEOF();
    chains.fileLength = F::kHeaderSize;
    directory.emplace(chains, F::kNone, F::kDirectoryMinimum);
    sorted = true;
  }

  /// Holds the storage for one change of its header or directory: the mutex against the threads of this process, the
  /// header lock against other processes. It rereads the directory when another process has changed it, and its end
  /// writes the header with the next revision when the change or the free list asks for it. Never raises at the end:
  /// a failure there goes to the tech log.
  class UpdateGuard {
   public:
    explicit UpdateGuard(StorageInstance& storage) : storage_(storage), lock_(storage.mutex) {
      if (storage_.lockFile) {
        wait_for_lock(storage_.lockFile.get(), F::kHeaderLock, 1, storage_.fileURL);
        locked_ = true;
      }
      try {
        storage_.refresh();
      } catch (...) {
        unlock();
        throw;
      }
      freeHead_ = storage_.chains.freeHead;
      blockSize_ = storage_.defaultBlockSize;
    }

    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;

    ~UpdateGuard() {
      if (changed || storage_.headerStale_ || storage_.chains.freeHead != freeHead_ ||
          storage_.defaultBlockSize != blockSize_) {
        ++storage_.revision;
        storage_.headerStale_ = true;
        try {
          storage_.writeHeader();
          storage_.headerStale_ = false;
        } catch (const Exception& e) {
          write_exception_to_techlog(e);
        } catch (const ChainError&) {
          write_exception_to_techlog(StorageException(StorageError::BadFormat, storage_.fileURL));
        }
      }
      unlock();
    }

    bool changed = false;

   private:
    void unlock() noexcept {
      if (!locked_) return;
      locked_ = false;
      try {
        storage_.lockFile->unlock(F::kHeaderLock, 1);
        storage_.lockFile->flush();
      } catch (const Exception& e) {
        write_exception_to_techlog(e);
      }
    }

    StorageInstance& storage_;
    std::unique_lock<std::recursive_mutex> lock_;
    bool locked_ = false;
    uint64_t freeHead_ = 0;
    uint64_t blockSize_ = 0;
  };

  /// True when an element has a stream open here or, as far as its presence group tells, in another process.
  bool busy(const WString& name, uint64_t element) {
    if (registry.contains(name)) return true;
    return lockFile && probe(group_offset<F>(LockGroup::Presence, element));
  }

  /// Flushes the working file and the host, both even when the first fails; raises the first failure. A 32-bit storage
  /// does it when its last holder lets it go, and reports what that meets to the tech log when that is a destructor.
  void flushFiles() {
    const std::lock_guard lock(mutex);
    filesFlushed_ = true;
    std::exception_ptr failure;
    for (IFile* file : {static_cast<IFile*>(ioFile.get()), hostFile.get()}) {
      try {
        file->flush();
      } catch (const Exception&) {
        if (!failure) failure = std::current_exception();
      }
    }
    if (failure) std::rethrow_exception(failure);
  }

  /// The URL of an element: under the root of a mounted storage, else the bare name.
  URL elementURL(const WString& name) const {
    return rootURL.empty() ? URL::unparsed(name) : URL(rootURL.content() + name);
  }

  /// True when another handle holds a byte of the four-byte group.
  bool probe(uint64_t offset) {
    try {
      if (!lockFile->tryLock(offset, kGroupLength)) return true;
    } catch (const FileException&) {
      return true;
    }
    lockFile->unlock(offset, kGroupLength);
    return false;
  }

  /// Takes the first free byte of a group; 0 when all four are held.
  uint64_t takeByte(uint64_t offset) {
    for (uint64_t i = 0; i < kGroupLength; ++i) {
      try {
        if (lockFile->tryLock(offset + i, 1)) return offset + i;
      } catch (const FileException&) {
        // The next byte may be free.
      }
    }
    return 0;
  }

  InterfacePtr<IFile> hostFile;
  InterfacePtr<IFileEx> ioFile;
  /// Null when the file has no byte-range locks or the storage doesn't use them.
  InterfacePtr<ILockableFile> lockFile;
  URL fileURL;
  URL rootURL;
  ChainHost chains;
  uint64_t defaultBlockSize;
  uint64_t revision = 0;
  std::optional<ChainType> directory;
  bool sorted = true;
  bool bufferElementFiles;
  /// The mounts that share the instance; only the mount table changes it, under its lock.
  uint32_t mountCount = 1;
  std::map<WString, OpenElement, NoCaseLess> registry;
  /// Held by every operation on the storage's files, chains and registry, and never across calls out of the storage.
  std::recursive_mutex mutex;

 private:
  class HeaderLock {
   public:
    explicit HeaderLock(StorageInstance& storage) : file_(storage.lockFile.get()) {
      wait_for_lock(file_, F::kHeaderLock, 1, storage.fileURL);
    }
    HeaderLock(const HeaderLock&) = delete;
    HeaderLock& operator=(const HeaderLock&) = delete;
    ~HeaderLock() { file_->unlock(F::kHeaderLock, 1); }

   private:
    ILockableFile* file_;
  };

  /// The last header failed to reach the file.
  bool headerStale_ = false;
  /// The files were flushed for the last holder; destruction leaves them alone then.
  bool filesFlushed_ = false;

  struct Header {
    uint64_t freeHead;
    uint64_t blockSize;
    uint64_t revision;
  };

  Header readHeader() const {
    char bytes[F::kHeaderSize];
    chains.readAt(0, bytes, sizeof bytes);
    using Offset = typename F::Offset;
    const auto freeHead = get_le<Offset>(bytes);
    return {freeHead == static_cast<Offset>(F::kNone) ? F::kNone : freeHead, get_le<uint32_t>(bytes + sizeof(Offset)),
            get_le<uint64_t>(bytes + sizeof(Offset) + 4)};
  }

  void takeHeader(const Header& header) {
    chains.freeHead = header.freeHead;
    defaultBlockSize = header.blockSize;
    revision = header.revision;
  }

  /// Another process may be writing the header; its sharing and lock errors are retried for the wait's length.
  void readHeaderWithRetry() {
    const auto deadline = platform::Deadline::after(kLockWaitMs);
    for (;;) {
      try {
        takeHeader(readHeader());
        return;
      } catch (const FileException& e) {
        if ((e.reason() != FileError::Sharing && e.reason() != FileError::Lock) || deadline.hasPassed()) throw;
      }
      const halvo::SuspendScope suspended;
      platform::clock().sleep(kLockPollMs);
    }
  }

  void writeHeader() {
    char bytes[F::kHeaderSize];
    using Offset = typename F::Offset;
    put_le(bytes, static_cast<Offset>(chains.freeHead));
    put_le(bytes + sizeof(Offset), static_cast<uint32_t>(defaultBlockSize));
    put_le(bytes + sizeof(Offset) + 4, revision);
    chains.writeAt(0, bytes, sizeof bytes);
  }

  /// Rereads the directory when the revision on file has grown. Otherwise the header on file is this instance's own
  /// last one, or older when that failed to be written: the copy in memory stands.
  void refresh() {
    const Header header = readHeader();
    if (revision >= header.revision) return;
    if (header.blockSize > F::kMaxBlockSize) chain_error(ChainError::Malformed);
    chains.fileLength = ioFile->seek(0, SeekOrigin::End);
    if (chains.fileLength > F::kHostLimit) throw ChainError{ChainError::Overflow};
    takeHeader(header);
    headerStale_ = false;
    directory.emplace(chains, chains.fileLength <= F::kHeaderSize ? F::kNone : F::kHeaderSize,
                      std::max<uint64_t>(header.blockSize, 1));
    directory->load();
  }

  bool namesAreSorted() {
    WString previous;
    directory->seek(0);
    while (const auto entry = Entry<F>::read(*directory)) {
      if (!entry->isElement()) continue;
      const uint64_t next = directory->position();
      ChainType header(chains, entry->header, 1);
      header.load();
      const auto record = ElementRecord::read(header);
      const WString name = record ? record->name : WString();
      directory->seek(next);
      if (compare_nocase(name, previous) < 0) return false;
      previous = name;
    }
    return true;
  }
};

}  // namespace vorn::storage
