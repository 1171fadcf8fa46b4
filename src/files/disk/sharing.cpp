/*
 * Decides whether two open modes can coexist on one file, and uses a lock on a file's first byte
 * as a mutex between its users.
 */
#include <vorn/base/io/failures.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/errors/file_exception.h>
#include <vorn/files/sharing.h>
#include <vorn/threads/thread.h>

namespace vorn {
namespace {

constexpr uint32_t kFirstByteRetryMs = 1000;

// Access that isn't asked for needs no sharing bit.
bool admits(int32_t share, int32_t access) noexcept {
  return ((access & kOpenRead) == 0 || (share & kShareRead) != 0) &&
         ((access & kOpenWrite) == 0 || (share & kShareWrite) != 0);
}

}  // namespace

DecodedOpenMode decode_open_mode(int32_t mode) {
  if ((mode & kOpenReadWrite) == 0) throw FileException(FileError::Failure, URL());
  return {mode & kOpenReadWrite, mode & kShareReadWrite};
}

bool open_modes_compatible(const DecodedOpenMode& held, const DecodedOpenMode& wanted) noexcept {
  // Both sides must agree: a holder that shares only reading turns away a writer, however much the
  // writer shares.
  return admits(held.share, wanted.access) && admits(wanted.share, held.access);
}

InterfacePtr<ILockableFile> lock_first_byte(IFile* file) {
  InterfacePtr<ILockableFile> lockable = query<ILockableFile>(file);
  if (!lockable) throw_illegal_argument();
  // Tries at once, then every second without limit. Only a lock failure is retried; other errors
  // reach the caller.
  for (;; Thread::sleep(kFirstByteRetryMs)) {
    try {
      lockable->lock(0, 1);
      return lockable;
    } catch (const FileException& failure) {
      if (failure.reason() != FileError::Lock) throw;
    }
  }
}

void unlock_first_byte(InterfacePtr<ILockableFile>& file) {
  // The reference is moved out before unlocking, and a null pointer does nothing.
  if (const InterfacePtr<ILockableFile> locked = std::move(file)) locked->unlock(0, 1);
}

}  // namespace vorn
