#pragma once

#include <atomic>
#include <cassert>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <halvo/map.h>
#include <halvo/monitors.h>
#include <vorn/base/com/refcount.h>
#include <vorn/base/io/file.h>
#include <vorn/base/io/url.h>
#include <vorn/base/scope_exit.h>
#include <vorn/errors/file_exception.h>
#include <vorn/errors/tech_log.h>
#include <vorn/storage/storage_exception.h>
#include <vorn/text/compare.h>

#include "platform/clock.h"
#include "storage/chain.h"
#include "storage/host_files.h"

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

/// A recursive mutex that knows whether the calling thread holds it, for the accessors that need it held.
class StorageMutex {
 public:
  void lock() {
    mutex_.lock();
    if (depth_++ == 0) owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
  }
  void unlock() {
    if (--depth_ == 0) owner_.store(std::thread::id(), std::memory_order_relaxed);
    mutex_.unlock();
  }
  bool heldHere() const noexcept { return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

 private:
  std::recursive_mutex mutex_;
  std::atomic<std::thread::id> owner_;
  uint32_t depth_ = 0;
};

template <class F>
class StorageInstance : public Refcountable<StorageInstance<F>> {
 public:
  using ChainType = Chain<F>;
  using Registry = halvo::Map<WString, OpenElement, NoCaseLess>;

  StorageInstance(IFile* host, IFileEx* io, URL fileURL, URL rootURL, uint64_t blockSize, bool bufferElements,
                  bool useLocks)
      : hostFile_(host),
        ioFile_(io),
        lockFile_(useLocks ? query<ILockableFile>(io) : nullptr),
        changeScope_(query<IChangeScope>(io)),
        fileURL_(std::move(fileURL)),
        rootURL_(std::move(rootURL)),
        bufferElementFiles_(bufferElements),
        defaultBlockSize_(blockSize) {
    chains_.file = ioFile_.get();
  }

  ~StorageInstance() {
    try {
      if constexpr (F::kFlushesAtLastRelease) {
        if (!filesFlushed_) flushFiles();
      } else if (lockFile_) {
        lockFile_->flush();
      }
    } catch (const Exception& e) {
      write_exception_to_techlog(e);
    }
  }

  // What the instance was made with, which never changes.
  IFile* hostFile() const noexcept { return hostFile_.get(); }
  IFileEx* ioFile() const noexcept { return ioFile_.get(); }
  /// Null when the file has no byte-range locks or the storage doesn't use them.
  ILockableFile* lockFile() const noexcept { return lockFile_.get(); }
  const URL& fileURL() const noexcept { return fileURL_; }
  const URL& rootURL() const noexcept { return rootURL_; }
  bool bufferElementFiles() const noexcept { return bufferElementFiles_; }

  // The state of the storage's files, chains and registry, which only a holder of the mutex touches.
  ChainHost& chains() noexcept { return held(chains_); }
  uint64_t defaultBlockSize() const noexcept { return held(defaultBlockSize_); }
  DirectoryStream<F>& directory() noexcept { return held(directory_); }
  bool sorted() const noexcept { return held(sorted_); }
  Registry& registry() noexcept { return held(registry_); }

  /// The mounts that share the instance; only the mount table changes it, under its own lock.
  uint32_t& mountCount() noexcept { return mountCount_; }
  /// Held by every operation on the storage's state, and never across calls out of the storage but those into the
  /// storage on one of its elements, for which an element holds a change (IChangeScope).
  StorageMutex& mutex() noexcept { return mutex_; }

  /// Reads an existing storage; false when the file holds none. A malformed chain raises ChainError.
  bool open(bool sortedCheck) {
    const std::lock_guard lock(mutex_);
    std::optional<HeaderLock> header;
    if (lockFile_) header.emplace(*this);
    chains_.mends = true;
    const ScopeExit held([&] { chains_.mends = false; });
    chains_.fileLength = ioFile_->seek(0, SeekOrigin::End);
    if (chains_.fileLength > F::kHostLimit) throw ChainError{ChainError::Overflow};
    if (chains_.fileLength < F::kHeaderSize) return false;
    readHeaderWithRetry();
    if (defaultBlockSize_ > F::kMaxBlockSize) return false;
    if (chains_.fileLength == F::kHeaderSize && chains_.freeHead != F::kNone) return false;
    const uint64_t head = chains_.fileLength == F::kHeaderSize ? F::kNone : F::kHeaderSize;
    if (!directory_.reset(chains_, head, F::kDirectoryMinimum)) return false;
    forgetTakenFreeList();
    sorted_ = !sortedCheck || namesAreSorted();
    return true;
  }

  /// Makes the file an empty storage.
  void create() {
    const std::lock_guard lock(mutex_);
    const HeldChange held(changeScope_.get());
    if (defaultBlockSize_ > F::kMaxBlockSize) chain_error(ChainError::Overflow);
    chains_.freeHead = F::kNone;
    revision_ = 0;
    writeHeader();
    ioFile_->setEOF();
    chains_.fileLength = F::kHeaderSize;
    directory_.reset(chains_, F::kNone, F::kDirectoryMinimum);
    sorted_ = true;
  }

  /// Makes an empty file an empty storage under the header lock, so that of two handles that find one file empty only
  /// the first makes it a storage; false, with nothing written, when the file holds something by then.
  bool createIfEmpty() {
    const std::lock_guard lock(mutex_);
    std::optional<HeaderLock> header;
    if (lockFile_) header.emplace(*this);
    if (ioFile_->seek(0, SeekOrigin::End) != 0) return false;
    create();
    return true;
  }

  /// Makes the directory an empty one that grows by blocks of at least `minimum` bytes.
  void emptyDirectory(uint64_t minimum) {
    const std::lock_guard lock(mutex_);
    directory_.reset(chains_, F::kNone, minimum);
  }

  /// Holds the storage for one change of its header or directory: the mutex against the threads of this process, the
  /// header lock against other processes, and for a storage in an element a change of the storage below. It rereads
  /// the directory when another process has changed it, and its end writes the header with the next revision when the
  /// change or the free list asks for it. Never raises at the end: a failure there goes to the tech log. A guard that
  /// begins while this thread holds one of the same storage joins it, and the outer one ends the change.
  class UpdateGuard {
   public:
    explicit UpdateGuard(StorageInstance& storage) : storage_(storage), lock_(storage.mutex_) {
      if (storage_.guards_ > 0) {
        joined_ = true;
        ++storage_.guards_;
        return;
      }
      held_.emplace(storage_.changeScope_.get());
      if (storage_.lockFile_) {
        wait_for_lock(storage_.lockFile_.get(), F::kHeaderLock, 1, storage_.fileURL_);
        locked_ = true;
      }
      storage_.chains_.mends = true;
      try {
        // A storage whose file nothing else has written since its last change is as it left it.
        const auto writes = storage_.changeScope_ ? storage_.changeScope_->ownWrites() : std::nullopt;
        if (!writes || writes != storage_.ownWrites_) storage_.refresh();
      } catch (...) {
        unlock();
        throw;
      }
      storage_.chains_.beforeDirectoryWrite = [&instance = storage_] { instance.announceChange(); };
      freeHead_ = storage_.chains_.freeHead;
      blockSize_ = storage_.defaultBlockSize_;
      directoryWrites_ = storage_.directory_.writes();
      ++storage_.guards_;
    }

    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;

    ~UpdateGuard() {
      --storage_.guards_;
      if (joined_) {
        storage_.joinedChange_ = storage_.joinedChange_ || changed;
        return;
      }
      if (std::exchange(storage_.joinedChange_, false)) changed = true;
      // Other handles keep a copy of the directory, which they read again only for a new revision.
      if (storage_.directory_.writes() != directoryWrites_) changed = true;
      if (changed || storage_.headerStale_ || storage_.chains_.freeHead != freeHead_ ||
          storage_.defaultBlockSize_ != blockSize_) {
        ++storage_.revision_;
        storage_.headerStale_ = true;
        try {
          storage_.writeHeader();
          storage_.headerStale_ = false;
        } catch (const Exception& e) {
          write_exception_to_techlog(e);
        } catch (const ChainError&) {
          write_exception_to_techlog(StorageException(StorageError::BadFormat, storage_.fileURL_));
        }
      }
      if (storage_.changeScope_) storage_.ownWrites_ = storage_.changeScope_->ownWrites();
      unlock();
    }

    bool changed = false;

   private:
    void unlock() noexcept {
      storage_.chains_.mends = false;
      storage_.chains_.beforeDirectoryWrite = nullptr;
      if (!locked_) return;
      locked_ = false;
      try {
        storage_.lockFile_->unlock(F::kHeaderLock, 1);
        storage_.lockFile_->flush();
      } catch (const Exception& e) {
        write_exception_to_techlog(e);
      }
    }

    StorageInstance& storage_;
    std::unique_lock<StorageMutex> lock_;
    /// Ends after the header is written, and before the mutex is let go.
    std::optional<HeldChange> held_;
    bool joined_ = false;
    bool locked_ = false;
    uint64_t freeHead_ = 0;
    uint64_t blockSize_ = 0;
    uint64_t directoryWrites_ = 0;
  };

  /// True when an element has a stream open here or, as far as its presence group tells, in another process.
  bool busy(const WString& name, uint64_t element) {
    if (held(registry_).contains(name)) return true;
    return lockFile_ && probe(group_offset<F>(LockGroup::Presence, element));
  }

  /// Flushes the working file and the host, both even when the first fails; raises the first failure. A 32-bit storage
  /// does it when its last holder lets it go, and reports what that meets to the tech log when that is a destructor.
  void flushFiles() {
    const std::lock_guard lock(mutex_);
    filesFlushed_ = true;
    std::exception_ptr failure;
    for (IFile* file : {static_cast<IFile*>(ioFile_.get()), hostFile_.get()}) {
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
    return rootURL_.empty() ? URL::unparsed(name) : URL(rootURL_.content() + name);
  }

  /// True when another handle holds a byte of the four-byte group.
  bool probe(uint64_t offset) {
    try {
      if (!lockFile_->tryLock(offset, kGroupLength)) return true;
    } catch (const FileException&) {
      return true;
    }
    lockFile_->unlock(offset, kGroupLength);
    return false;
  }

  /// Takes the first free byte of a group; 0 when all four are held.
  uint64_t takeByte(uint64_t offset) {
    for (uint64_t i = 0; i < kGroupLength; ++i) {
      try {
        if (lockFile_->tryLock(offset + i, 1)) return offset + i;
      } catch (const FileException&) {
        // The next byte may be free.
      }
    }
    return 0;
  }

 private:
  class HeaderLock {
   public:
    explicit HeaderLock(StorageInstance& storage) : file_(storage.lockFile_.get()) {
      wait_for_lock(file_, F::kHeaderLock, 1, storage.fileURL_);
    }
    HeaderLock(const HeaderLock&) = delete;
    HeaderLock& operator=(const HeaderLock&) = delete;
    ~HeaderLock() { file_->unlock(F::kHeaderLock, 1); }

   private:
    ILockableFile* file_;
  };

  struct Header {
    uint64_t freeHead;
    uint64_t blockSize;
    uint64_t revision;
  };

  template <class T>
  T& held(T& field) const noexcept {
    assert(mutex_.heldHere());
    return field;
  }

  Header readHeader() const {
    char bytes[F::kHeaderSize];
    chains_.readAt(0, bytes, sizeof bytes);
    using Offset = typename F::Offset;
    const auto freeHead = get_le<Offset>(bytes);
    return {freeHead == static_cast<Offset>(F::kNone) ? F::kNone : freeHead, get_le<uint32_t>(bytes + sizeof(Offset)),
            get_le<uint64_t>(bytes + sizeof(Offset) + 4)};
  }

  void takeHeader(const Header& header) {
    chains_.freeHead = header.freeHead;
    defaultBlockSize_ = header.blockSize;
    revision_ = header.revision;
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
    put_le(bytes, static_cast<Offset>(chains_.freeHead));
    put_le(bytes + sizeof(Offset), static_cast<uint32_t>(defaultBlockSize_));
    put_le(bytes + sizeof(Offset) + 4, revision_);
    chains_.writeAt(0, bytes, sizeof bytes);
  }

  /// Puts the change's revision on file before its first directory write, so that a change cut short by a kill, whose
  /// end never writes the header, still makes other handles read the directory again.
  void announceChange() {
    char bytes[sizeof revision_];
    put_le(bytes, revision_ + 1);
    chains_.writeAt(sizeof(typename F::Offset) + 4, bytes, sizeof bytes);
  }

  /// Rereads the directory when the revision on file has grown. Otherwise the header on file is this instance's own
  /// last one, or older when that failed to be written: the copy in memory stands. A directory that can't be read
  /// leaves the instance as it was, so that no later change works on a directory that it only half knows.
  void refresh() {
    const Header header = readHeader();
    // Revisions wrap from the largest to 0, so one on file is newer when it lies less than half the range ahead.
    if (static_cast<int64_t>(header.revision - revision_) <= 0) return;
    if (header.blockSize > F::kMaxBlockSize) chain_error(ChainError::Malformed);
    chains_.fileLength = ioFile_->seek(0, SeekOrigin::End);
    if (chains_.fileLength > F::kHostLimit) throw ChainError{ChainError::Overflow};
    const uint64_t head = chains_.fileLength <= F::kHeaderSize ? F::kNone : F::kHeaderSize;
    DirectoryStream<F> directory;
    if (!directory.reset(chains_, head, std::max<uint64_t>(header.blockSize, 1))) chain_error(ChainError::Malformed);
    takeHeader(header);
    headerStale_ = false;
    directory_ = std::move(directory);
    forgetTakenFreeList();
  }

  /// A change that ended before the file's header got its new free-list head leaves the head on a block that the
  /// change took, which isn't marked free: the rest of the list is no longer known, and stays unused, and no block
  /// freed later may name it as the next free one. A malformed head is left to the chain that takes from it.
  void forgetTakenFreeList() {
    if (chains_.freeHead == F::kNone) return;
    try {
      char text[BlockHeader<F>::kSize];
      chains_.readAt(chains_.freeHead, text, sizeof text);
      if (BlockHeader<F>::parse(text).length != F::kNone) chains_.freeHead = F::kNone;
    } catch (const ChainError&) {
      // The chain that takes the block reports it.
    }
  }

  bool namesAreSorted() {
    ChainPass<F> pass(chains_);
    const WString none;
    const WString* previous = &none;
    for (uint64_t at = 0; at + Entry<F>::kSize <= directory_.length(); at += Entry<F>::kSize) {
      // An entry without a header chain reads as the empty name.
      const WString& name = pass.record(Entry<F>::parse(directory_.data() + at).header).name;
      if (compare_nocase(name, *previous) < 0) return false;
      previous = &name;
    }
    return true;
  }

  const InterfacePtr<IFile> hostFile_;
  const InterfacePtr<IFileEx> ioFile_;
  const InterfacePtr<ILockableFile> lockFile_;
  /// Null unless the storage lies in an element of another.
  const InterfacePtr<IChangeScope> changeScope_;
  const URL fileURL_;
  const URL rootURL_;
  const bool bufferElementFiles_;
  mutable StorageMutex mutex_;
  uint32_t mountCount_ = 1;

  ChainHost chains_;
  uint64_t defaultBlockSize_;
  uint64_t revision_ = 0;
  DirectoryStream<F> directory_;
  bool sorted_ = true;
  Registry registry_;
  /// The last header failed to reach the file.
  bool headerStale_ = false;
  /// The update guards that this thread holds, and whether one that joined another changed the storage.
  uint32_t guards_ = 0;
  bool joinedChange_ = false;
  /// What the file's count of its own writes was at the end of the last change; see IChangeScope.
  std::optional<uint64_t> ownWrites_;
  /// The files were flushed for the last holder; destruction leaves them alone then.
  bool filesFlushed_ = false;
};

}  // namespace vorn::storage
