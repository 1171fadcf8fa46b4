/*
 * Implements a temp file that lives in memory while it is small and moves to a disk file when a
 * write would pass its memory limit. Calls go to whichever store is current; before the first
 * write or seek there may be none, and reads then return 0. The disk file belongs to the object
 * and is deleted with it, unless detach() hands it to the caller. After detach() the object has no
 * store again and can start a new one.
 */
#include <memory>

#include <vorn/base/first_failure.h>
#include <vorn/base/io/file_system.h>
#include <vorn/base/scope_exit.h>
#include <vorn/errors/file_exception.h>
#include <vorn/files/file_contents.h>
#include <vorn/files/temp_file.h>
#include <vorn/files/temp_file_service.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/streams/buffered_file.h>
#include <vorn/streams/memory_file.h>
#include <vorn/url/scheme.h>

namespace vorn {
namespace {

/// An open file that is emptied and deleted when this object ends, unless it was handed over.
class DisposableFile : public halvo::Allocated {
 public:
  DisposableFile(const URL& url, int32_t mode)
      : url_(url), file_(query<IFileEx>(file_system().openURL(url, mode | kOpenTemporary))) {
    if (!file_) throw_unexpected_call(url, u"TempFile::attach");
  }

  DisposableFile(const DisposableFile&) = delete;
  DisposableFile& operator=(const DisposableFile&) = delete;

  // Emptied first, so that the data is gone even if the name stays. The file's host deletes that later.
  ~DisposableFile() {
    // Null after handOver(): the file now belongs to the caller and must stay.
    if (!file_) return;
    FirstFailure ignored;
    ignored.attempt([this] {
      file_->seek(0, SeekOrigin::Begin);
      file_->setEOF();
    });
    // Closed before the removal, which gets its own attempt so that it still runs when emptying
    // failed.
    file_ = nullptr;
    ignored.attempt([this] { file_system().remove(url_); });
  }

  IFileEx* file() const { return file_.get(); }

  void addBuffer(uint64_t size) { file_ = create_buffered_file(file_.get(), size); }

  /// Closes the file and leaves it on disk.
  URL handOver() {
    // Flushed while the file is still owned: if this throws, the object keeps the file and will
    // still delete it.
    file_->flush();
    URL url = file_->url();
    file_.reset();
    return url;
  }

 private:
  URL url_;
  InterfacePtr<IFileEx> file_;
};

URL new_temp_url() {
  auto* const service = current_service<ITempFileService>();
  if (!service) throw FileException(FileError::TempFileName, URL());
  return {kFileScheme, service->createTempFileName(true, kNullGuid)};
}

/// At most one of `memory_` and `disk_` is set.
class TempFile final : public ImplementsAggregatable<TempFile, IFileEx, ITempFileControl, IMappableFile> {
 public:
  URL url() override { return current() ? current()->url() : URL(); }

  size_t read(void* buffer, size_t count) override { return current() ? current()->read(buffer, count) : 0; }

  void write(const void* buffer, size_t count) override {
    // Once on disk, the file stays there, however small later writes are.
    if (!disk_) chooseStore(fitsInMemory(count));
    current()->write(buffer, count);
  }

  void flush() override {
    if (current()) current()->flush();
  }

  uint64_t seek(int64_t offset, SeekOrigin origin) override {
    // A position needs a store to live in, so even a seek on an untouched file creates one; with a
    // limit of 0 it is a disk file.
    if (!current()) chooseStore(memoryLimit_ != 0);
    return current()->seek(offset, origin);
  }

  uint64_t setEOF() override { return current() ? current()->setEOF() : 0; }

  URL detach() override {
    if (!disk_) moveToDisk();
    URL url = disk_->handOver();
    disk_.reset();
    return url;
  }

  // Takes ownership: the file at `url` will be deleted with this object unless it is detached. It
  // is opened before the old store is given up, so a failed open loses no contents.
  void attach(const URL& url) override {
    constexpr uint64_t kAttachedBufferSize = 8192;
    auto disk = std::make_unique<DisposableFile>(url, kOpenReadWrite);
    if (buffering_) disk->addBuffer(kAttachedBufferSize);
    switchTo(std::move(disk));
  }

  void setMemoryLimit(uint64_t limit) override { memoryLimit_ = limit; }
  uint64_t memoryLimit() override { return memoryLimit_; }

  // Applies to disk files opened from now on; one that is already open keeps its buffer or lack of
  // one.
  void setBuffering(bool on, uint64_t size) override {
    buffering_ = on;
    bufferSize_ = size;
  }

  InterfacePtr<IFileMapping> createMapping() override {
    const auto mappable = query<IMappableFile>(current());
    return mappable ? mappable->createMapping() : nullptr;
  }

 private:
  IFileEx* current() const { return disk_ ? disk_->file() : memory_.get(); }

  bool fitsInMemory(size_t count) const {
    // Tests where the write would end, not the size of the file. With a limit of 100, 40 bytes at
    // position 60 fit, at 61 they don't. The first comparison keeps the subtraction from going
    // below zero.
    return count <= memoryLimit_ && (!memory_ || memory_->seek(0, SeekOrigin::Current) <= memoryLimit_ - count);
  }

  void chooseStore(bool inMemory) {
    if (!inMemory) return moveToDisk();
    if (!memory_) memory_ = create_memory_file();
  }

  /// Changes nothing when it fails.
  void moveToDisk() {
    auto disk = std::make_unique<DisposableFile>(new_temp_url(), kOpenReadWrite | kOpenTruncate);
    if (buffering_) disk->addBuffer(bufferSize_);
    if (memory_) {
      const auto position = static_cast<int64_t>(memory_->seek(0, SeekOrigin::Current));
      // Must end before switchTo() clears `memory_`, hence the inner block. If the copy fails, the
      // memory file is back at its old position and remains usable.
      const ScopeExit restore([&] { memory_->seek(position, SeekOrigin::Begin); });
      memory_->seek(0, SeekOrigin::Begin);
      copy_file(disk->file(), memory_.get());
      // A failure to write shows here, while the memory file still holds the data.
      disk->file()->seek(position, SeekOrigin::Begin);  // Also writes out the buffer.
    }
    switchTo(std::move(disk));
  }

  void switchTo(std::unique_ptr<DisposableFile> disk) {
    // Destroys a previous disk file object, which deletes its file.
    disk_ = std::move(disk);
    memory_ = nullptr;
  }

  InterfacePtr<IFileEx> memory_;
  std::unique_ptr<DisposableFile> disk_;
  uint64_t memoryLimit_ = 0;
  uint64_t bufferSize_ = 0;
  bool buffering_ = false;
};

const ClassEntry<TempFile> kTempFileClass{kTempFileClsid};

}  // namespace

InterfacePtr<IFileEx> create_temp_file(uint64_t memoryLimit) { return create_buffered_temp_file(memoryLimit, 0); }

InterfacePtr<IFileEx> create_buffered_temp_file(uint64_t memoryLimit, uint64_t bufferSize) {
  auto file = make<TempFile>();
  file->setMemoryLimit(memoryLimit);
  // A buffer size of 0 means no buffering.
  file->setBuffering(bufferSize != 0, bufferSize);
  return file;
}

// Leaves an empty file on disk under the returned name; deleting it is up to the caller.
URL create_temp_file_name() { return make<TempFile>()->detach(); }

}  // namespace vorn
