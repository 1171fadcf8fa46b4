#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <halvo/vector.h>

#include "platform/files/file_status.h"
#include "platform/test_seam.h"

namespace vorn::platform {

enum class Access : uint8_t { None = 0, Read = 1, Write = 2, ReadWrite = 3 };

constexpr bool includes(Access set, Access wanted) noexcept {
  return (static_cast<uint8_t>(set) & static_cast<uint8_t>(wanted)) == static_cast<uint8_t>(wanted);
}

enum class Creation : uint8_t {
  OpenExisting,
  OpenOrCreate,
  /// An existing file is emptied, but only once the sharing check has admitted the opening.
  EmptyOrCreate,
  /// Fails with kErrorFileExists if anything has the name.
  CreateNew,
};

/// What an opening makes of a lock that is none of this class's: one that reaches past the offsets that its marks use,
/// to the end of the file or beyond, such as a lock over the whole file that any program which may read the file can
/// take.
enum class ForeignLocks : uint8_t {
  /// It refuses the opening, since it may hide a mark beneath it, which the system doesn't show.
  Stop,
  /// It is passed over, as the system itself would. A hidden mark is missed then.
  Pass,
};

struct OpenOptions {
  Access access = Access::Read;
  /// What other handles may do while this one is open.
  Access sharing = Access::None;
  Creation creation = Creation::OpenExisting;
  /// Where the opening may create: only the owner gets access to a new file, and a symbolic link is refused.
  bool isPrivate = false;
  bool randomAccess = false;
  /// A symbolic link at the name fails the opening with kErrorStoppedOnLink, also where the file exists.
  bool noFollow = false;
  /// Only a regular file opens, and the opening never waits, as it would for a pipe: anything else fails with
  /// kErrorNotAFile.
  bool regularOnly = false;
  /// An opening that reads, neither writing nor keeping others from reading, always passes them: all that a hidden
  /// mark could tell it is that somebody writes the file, or would rather it weren't read.
  ForeignLocks foreignLocks = ForeignLocks::Stop;
};

enum class SeekFrom { Begin, Current, End };
enum class LockType : uint8_t { Shared, Exclusive };

/// An open file, with sharing modes and byte-range locks that bind every other File in this process and in others,
/// and end with the handle or its process. Programs that don't use this class are not bound.
///
/// Whether an opening may read or write is its owner's to check. One thread at a time uses a File. On a closed one
/// every operation fails with kErrorInvalidHandle.
class VORN_TEST_SEAM File {
 public:
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { close(); }

  /// Closes what is open first. kErrorSharingViolation unless this opening and every present one admit each other's
  /// access; kErrorAccessDenied for a folder; kErrorPathNotFound if the file's folder is missing.
  [[nodiscard]] ErrorCode open(const std::string& path, const OpenOptions& options);
  void close() noexcept;
  bool isOpen() const noexcept { return descriptor_ >= 0; }

  /// `done` is 0 at the end of the file.
  [[nodiscard]] ErrorCode read(void* buffer, size_t count, size_t& done) noexcept;
  /// Writes all of it.
  [[nodiscard]] ErrorCode write(const void* buffer, size_t count) noexcept;
  [[nodiscard]] ErrorCode seek(int64_t offset, SeekFrom from, uint64_t& position) noexcept;
  /// Cuts or extends the file. The position stays.
  [[nodiscard]] ErrorCode resize(uint64_t size) noexcept;
  /// Writes the system's cached data to the device.
  [[nodiscard]] ErrorCode sync() noexcept;

  [[nodiscard]] ErrorCode status(FileStatus& out) const noexcept;
  [[nodiscard]] ErrorCode setModificationTime(FileTime time) noexcept;
  /// Gives the file the permission bits of FileStatus::permissions.
  [[nodiscard]] ErrorCode setPermissions(uint32_t permissions) noexcept;

  /// Never waits: kErrorLockViolation if the range overlaps a locked one, of this handle too, unless both are shared.
  /// Any handle can take either type, anywhere in the 64-bit range. Locks don't hinder reading or writing.
  [[nodiscard]] ErrorCode lock(uint64_t offset, uint32_t length, LockType type);
  /// False unless this handle has locked exactly that range.
  bool unlock(uint64_t offset, uint32_t length);

  /// These two are for the rest of the platform layer. A relative path starts from the descriptor `folder`.
  [[nodiscard]] ErrorCode openAt(int folder, const std::string& path, const OpenOptions& options);
  int descriptor() const noexcept { return descriptor_; }

 private:
  struct LockedRange {
    uint64_t offset;
    uint32_t length;
    LockType type;

    uint64_t last() const noexcept { return offset + length - 1; }
    bool overlaps(const LockedRange& other) const noexcept { return offset <= other.last() && other.offset <= last(); }
  };

  ErrorCode openDescriptor(int folder, const std::string& path, const OpenOptions& options);
  ErrorCode admit(int folder, const std::string& path, const OpenOptions& options, bool& removedMeanwhile);
  /// The stretches of `range` that none of this handle's locks covers.
  halvo::Vector<LockedRange> uncovered(LockedRange range) const;

  int descriptor_ = -1;
  /// Ordered by offset. The system merges one descriptor's locks, so it can't tell these apart.
  halvo::Vector<LockedRange> locked_;
};

/// The start of a file, mapped into memory. It stays valid when the file is closed.
class VORN_TEST_SEAM FileView {
 public:
  FileView() = default;
  FileView(const FileView&) = delete;
  FileView& operator=(const FileView&) = delete;
  ~FileView() { unmap(); }

  /// Unmaps first; `size` is not 0. A writable view extends the file to `size` and has the device set the space aside,
  /// so that a full disk is an error here and not a fault later. On failure the file keeps its size.
  [[nodiscard]] ErrorCode map(File& file, uint64_t size, bool writable) noexcept;
  void unmap() noexcept;

  /// Null when nothing is mapped.
  std::byte* data() const noexcept { return data_; }
  size_t size() const noexcept { return size_; }

  /// Copy from and to a range within the view. A page that can't be had, as when somebody has cut the file, is an error
  /// and not a signal.
  [[nodiscard]] ErrorCode read(size_t offset, void* buffer, size_t count) const noexcept;
  [[nodiscard]] ErrorCode write(size_t offset, const void* buffer, size_t count) noexcept;

 private:
  std::byte* data_ = nullptr;
  size_t size_ = 0;
};

/// Whether the calling thread is copying within a view, whose SIGBUS the copy handles itself.
bool is_copying_mapped_file() noexcept;

}  // namespace vorn::platform
