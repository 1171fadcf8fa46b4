#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include "platform/files/file.h"
#include "platform/system_error.h"

namespace vorn::platform {
namespace {

/// Where the calling thread goes on if the copy that it is making hits a missing page.
constinit thread_local sigjmp_buf* copyEscape = nullptr;

/// Handles SIGBUS while it lives. A signal that no copy of ours has caused goes to the handler that was there before.
class PageFaultHandler {
 public:
  PageFaultHandler() noexcept {
    struct sigaction action {};
    action.sa_sigaction = handle;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigaction(SIGBUS, &action, &previous_);
  }
  PageFaultHandler(const PageFaultHandler&) = delete;
  PageFaultHandler& operator=(const PageFaultHandler&) = delete;

  ~PageFaultHandler() {
    struct sigaction current {};
    ::sigaction(SIGBUS, nullptr, &current);
    if (current.sa_sigaction == handle) ::sigaction(SIGBUS, &previous_, nullptr);
  }

 private:
  static void handle(int signal, siginfo_t* info, void* context) {
    if (info->si_code > 0 && copyEscape) {
      // Restoring the mask here spares every copy the system call of saving it.
      ::pthread_sigmask(SIG_SETMASK, &static_cast<ucontext_t*>(context)->uc_sigmask, nullptr);
      siglongjmp(*std::exchange(copyEscape, nullptr), 1);
    }
    if (previous_.sa_handler == SIG_DFL || previous_.sa_handler == SIG_IGN) {
      ::sigaction(signal, &previous_, nullptr);
      ::raise(signal);
    } else if ((previous_.sa_flags & SA_SIGINFO) != 0) {
      previous_.sa_sigaction(signal, info, context);
    } else {
      previous_.sa_handler(signal);
    }
  }

  static inline struct sigaction previous_ {};
};

}  // namespace

bool is_copying_mapped_file() noexcept { return copyEscape != nullptr; }

namespace {

ErrorCode guarded_copy(void* to, const void* from, size_t count) noexcept {
  if (count == 0) return 0;
  static const PageFaultHandler handler;
  sigjmp_buf escape;
  if (sigsetjmp(escape, 0) != 0) return kErrorInputOutput;
  copyEscape = &escape;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  std::memcpy(to, from, count);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  copyEscape = nullptr;
  return 0;
}

/// Gives the first `size` bytes of the file their space on the device.
ErrorCode reserve(File& file, uint64_t size) noexcept {
  struct stat before {};
  struct statvfs device {};
  if (::fstat(file.descriptor(), &before) != 0 || ::fstatvfs(file.descriptor(), &device) != 0) return last_error();
  // An attempt that can't succeed would fill the device first.
  const uint64_t available = static_cast<uint64_t>(before.st_blocks) * S_BLKSIZE + device.f_bavail * device.f_frsize;
  if (size > available) return kErrorDiskFull;

  int error = EINTR;
  while (error == EINTR) error = ::posix_fallocate(file.descriptor(), 0, static_cast<off_t>(size));
  if (error != 0) static_cast<void>(file.resize(static_cast<uint64_t>(before.st_size)));
  return system_error_from_errno(error);
}

}  // namespace

ErrorCode FileView::map(File& file, uint64_t size, bool writable) noexcept {
  unmap();
  void* address = ::mmap(nullptr, size, PROT_READ | (writable ? PROT_WRITE : 0), MAP_SHARED, file.descriptor(), 0);
  if (address == MAP_FAILED) return last_error();
  data_ = static_cast<std::byte*>(address);
  size_ = size;
  const ErrorCode error = writable ? reserve(file, size) : 0;
  if (error != 0) unmap();
  return error;
}

void FileView::unmap() noexcept {
  if (data_) ::munmap(std::exchange(data_, nullptr), std::exchange(size_, 0));
}

ErrorCode FileView::read(size_t offset, void* buffer, size_t count) const noexcept {
  return guarded_copy(buffer, data_ + offset, count);
}

ErrorCode FileView::write(size_t offset, const void* buffer, size_t count) noexcept {
  return guarded_copy(data_ + offset, buffer, count);
}

}  // namespace vorn::platform
