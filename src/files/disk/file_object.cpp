/*
 * Passes the operations of an unbuffered file to its DiskHandle, after checking the mode bit where
 * one is needed. On top of that it adds a lock with a timeout, made by polling, and a read-only
 * mapping that holds a reference to the file. The last release closes the file before it gives
 * back the sharing place.
 */
#include "files/disk/file_object.h"

#include <algorithm>

#include <vorn/base/io/failures.h>
#include <vorn/base/io/file_system.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/files/file_times.h>
#include <vorn/threads/environment.h>
#include <vorn/threads/thread.h>

#include "platform/system_error.h"

namespace vorn {

class FileObject::Mapping final : public Implements<Mapping, IFileMapping> {
 public:
  explicit Mapping(FileObject* file) : file_(file) {}

  MappingView view() override {
    // Maps on first use and then returns the same view. An empty file has no data, so each call
    // looks at its size again.
    if (!view_.data()) map();
    return {view_.data(), view_.size()};
  }

  const void* map() override {
    view_.unmap();
    DiskHandle& handle = file_->handle_;
    // The size comes from a seek, which leaves the file's position at the end. An empty file is
    // not mapped and gives null.
    if (const uint64_t size = handle.seek(0, SeekOrigin::End); size != 0) {
      handle.check(handle.has(kOpenRead) ? view_.map(handle.file(), size, false) : platform::kErrorAccessDenied);
    }
    return view_.data();
  }

 private:
  InterfacePtr<FileObject> file_;
  platform::FileView view_;
};

void FileObject::open(const URL& url, int32_t mode) {
  if (handle_.file().isOpen()) throw_illegal_state();
  handle_.open(url, mode, u"FileObject::open");
}

size_t FileObject::read(void* buffer, size_t count) {
  handle_.require(kOpenRead, u"FileObject::read");
  return handle_.read(buffer, count);
}

void FileObject::write(const void* buffer, size_t count) {
  handle_.require(kOpenWrite, u"FileObject::write");
  handle_.write(buffer, count);
}

uint64_t FileObject::setEOF() {
  handle_.require(kOpenWrite, u"FileObject::setEOF");
  return handle_.setEOF();
}

bool FileObject::lockWithTimeout(uint64_t offset, uint64_t length, LockKind kind, uint32_t timeoutMs,
                                 uint32_t& waitedMs) {
  constexpr uint32_t kLongestPauseMs = 10;
  const auto type = kind == LockKind::Exclusive ? platform::LockType::Exclusive : platform::LockType::Shared;
  const uint32_t start = get_milliseconds();
  waitedMs = 0;
  // The pauses run 0, 1, 2 and so on up to 10 ms, then stay there. A timeout of 0 makes a single
  // attempt.
  for (uint32_t pause = 0; !handle_.tryLock(offset, length, type); pause = std::min(pause + 1, kLongestPauseMs)) {
    // The unsigned difference stays right when the millisecond counter wraps around. It is taken
    // before the pause, so after a success it leaves out the last pause.
    waitedMs = get_milliseconds() - start;
    if (waitedMs >= timeoutMs) return false;
    Thread::sleep(pause);
  }
  return true;
}

Date FileObject::modificationTime() {
  platform::FileStatus status;
  return handle_.file().status(status) == 0 ? filetime_to_date(status.modified) : Date();
}

bool FileObject::setModificationTime(const Date& time) {
  platform::FileTime converted = 0;
  return date_to_filetime(time, converted) && handle_.file().setModificationTime(converted) == 0;
}

void FileObject::flushFileBuffers() {
  handle_.require(kOpenWrite, u"FileObject::flushFileBuffers");
  // A closed file has nothing to flush, but the mode is still checked first.
  if (handle_.file().isOpen()) handle_.check(handle_.file().sync());
}

InterfacePtr<IFileMapping> FileObject::createMapping() { return make<Mapping>(this); }

void FileObject::finalRelease() noexcept {
  close();
  if (!sharingSlot_) return;
  // An exception that left this noexcept function would end the process, so a failure is only
  // reported.
  try {
    if (IFileSystem* service = current_file_system_service()) service->releaseLock(this);
  } catch (...) {
    detail::report_failed_release();
  }
}

}  // namespace vorn
