/*
 * Opens binary resources of bundles as read-only files. The scheme takes a module and a resource
 * name from the URL, finds the module's bundle through the current process, and wraps the bytes in
 * a ResourceObject, which holds a view of them and a position instead of a copy. Opening is
 * serialised by a mutex that callers can also hold through lock() and unlock(); reading takes no
 * lock.
 */
#include "files/schemes/resource_scheme.h"

#include <algorithm>
#include <span>
#include <utility>

#include <vorn/base/sync/mutex.h>
#include <vorn/errors/file_exception.h>
#include <vorn/locale/converter.h>
#include <vorn/locale/locale.h>
#include <vorn/resources/resource_bundle.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/scom_process.h>
#include <vorn/threads/current.h>
#include <vorn/threads/thread.h>
#include <vorn/url/scheme_base.h>

namespace vorn {
namespace {

/// The bytes belong to a bundle, which stays loaded as long as its module does.
class ResourceObject final : public Implements<ResourceObject, IFileEx> {
 public:
  ResourceObject(std::span<const char> bytes, URL url) : bytes_(bytes), url_(std::move(url)) {}

  URL url() override { return url_; }

  size_t read(void* buffer, size_t count) override {
    // A seek from the beginning can leave the position past the end. This test also keeps the
    // subtraction in the next line from wrapping.
    if (position_ >= bytes_.size()) return 0;
    count = std::min<size_t>(count, bytes_.size() - position_);
    std::copy_n(bytes_.data() + position_, count, static_cast<char*>(buffer));
    position_ += count;
    return count;
  }

  void write(const void*, size_t) override { throw_unexpected_call(url_, u"ResourceObject::write"); }
  uint64_t setEOF() override { throw_unexpected_call(url_, u"ResourceObject::setEOF"); }
  void flush() override {}

  /// Only a seek from the beginning may leave the resource; any other that would is ignored.
  uint64_t seek(int64_t offset, SeekOrigin origin) override {
    // A negative offset counts as 0.
    if (origin == SeekOrigin::Begin) position_ = static_cast<uint64_t>(std::max<int64_t>(offset, 0));
    if (origin == SeekOrigin::Current) moveWithin(position_, offset);
    if (origin == SeekOrigin::End) moveWithin(bytes_.size(), offset);
    return position_;
  }

 private:
  // With 100 bytes, offset -30 from the end gives 70, which is taken. The same offset from
  // position 10 wraps to a huge number, so the position stays 10.
  void moveWithin(uint64_t from, int64_t offset) {
    // A target before the beginning wraps around to one far past the end.
    if (const uint64_t target = from + static_cast<uint64_t>(offset); target <= bytes_.size()) position_ = target;
  }

  const std::span<const char> bytes_;
  const URL url_;
  uint64_t position_ = 0;
};

class ResourceScheme final : public Implements<ResourceScheme, SchemeImpl<IScheme>, IMutex> {
 public:
  ResourceScheme() : Implements(kResourceScheme) {}

  InterfacePtr<IFile> openURL(const URL& url, int32_t mode) override {
    const ExclusiveLock guard(mutex_);
    if (mode & kOpenWrite) throw FileException(FileError::Access, url);

    // Only the lookup uses the normalised URL; errors and the opened file carry the URL as it was
    // given.
    const URL normal = url.normalize();
    const CString module = Converter::system().narrow(normal.host());
    const CString name = Converter::system().narrow(normal.fileName());

    SCOM_Process* process = current_process();
    SCOM_ResourceBundle* bundle =
        process ? process->findResourceBundle(module == "vorn" ? kOwnModuleName : module.view()) : nullptr;
    // This also covers a missing current process, so `process` can be used without a test further
    // down.
    if (!bundle) throw FileException(FileError::DirNotFound, url);
    if (name.empty()) throw FileException(FileError::FileNotFound, url, load_own_wstring("IDS_FERR_NOID"));

    const Thread* thread = current_thread();
    // The process's locale serves threads for which there is no Thread object.
    const Locale locale = thread ? thread->getResourceLocale() : process->getResourceLocale();
    size_t size = 0;
    const void* bytes = bundle->getBinary(name.c_str(), locale, size);
    if (!bytes) throw FileException(FileError::FileNotFound, url, load_own_wstring("IDS_FERR_NORES"));
    return make<ResourceObject>(std::span(static_cast<const char*>(bytes), size), url);
  }

  void lock() override { mutex_.lock(); }
  void unlock() override { mutex_.unlock(); }

 private:
  /// The path is one separator and a name, in which a '.' is nothing special.
  bool parsePath(URLScan& scan, size_t limit) const override {
    scan.markThrough(URL::Directory);
    // At the limit there is no separator to step over.
    if (scan.position < limit) scan.advance();
    scan.markThrough(URL::File);
    getNextPathSegment(scan);
    scan.markThrough(URL::Extension);
    return scan.more();
  }

  // While a caller holds this through lock(), openURL() on other threads waits.
  IMutexImpl mutex_;
};

}  // namespace

InterfacePtr<IScheme> create_resource_scheme() { return make<ResourceScheme>(); }

}  // namespace vorn
