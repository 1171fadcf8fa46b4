#include <vorn/calendar/date.h>
#include <vorn/errors/file_exception.h>
#include <vorn/files/file_contents.h>
#include <vorn/scom/class_map.h>

#include "files/disk/companion_files.h"
#include "files/schemes/file_scheme.h"
#include "files/schemes/resource_scheme.h"
#include "files/schemes/safe_file_scheme.h"
#include "url/scheme_registry.h"

namespace vorn {
namespace {

class FileSystemService final : public ImplementsAggregatable<FileSystemService, IFileSystem, IEventRecipient> {
 public:
  FileSystemService() {
    schemes_.add(make<SafeFileScheme>());
    schemes_.add(make<FileScheme>());
    schemes_.add(create_resource_scheme());
  }

  bool registerScheme(InterfacePtr<IScheme> handler) override { return schemes_.add(handler); }
  bool unregisterScheme(std::u16string_view name) override { return schemes_.remove(name); }
  bool registerThreadScheme(IScheme* scheme) override { return schemes_.addForThread(scheme); }
  bool unregisterThreadScheme(std::u16string_view name) override { return schemes_.removeForThread(name); }
  InterfacePtr<IScheme> findScheme(std::u16string_view name) override { return schemes_.find(name); }
  void onEvent(const GUID& event, IUnknown* sender, IUnknown* argument) override {
    schemes_.onEvent(event, sender, argument);
  }

  InterfacePtr<IFile> openURL(const URL& url, int32_t mode) override {
    const InterfacePtr<IScheme> handler = requireHandler(url);
    return handler->openURL(handler->normalizeURL(url), mode);
  }

  bool exists(const URL& url) override { return findFile(url, nullptr) != nullptr; }

  InterfacePtr<IFileStat> findFile(const URL& url, const char16_t* mask) override {
    const InterfacePtr<IScheme> handler = handlerOf(url);
    return handler ? handler->findFile(handler->normalizeURL(url), mask) : nullptr;
  }

  void createDirectory(const URL& url) override {
    const InterfacePtr<IScheme> handler = requireHandler(url);
    handler->createDirectory(handler->normalizeURL(url));
  }

  void remove(const URL& url, const char16_t* mask) override {
    const InterfacePtr<IScheme> handler = requireHandler(url);
    handler->remove(handler->normalizeURL(url), mask);
  }

  void copy(const URL& from, const URL& to) override {
    if (const auto handler = commonHandler(from, to)) {
      return handler->copy(handler->normalizeURL(from), handler->normalizeURL(to));
    }
    copyBytes(from, kOpenRead | kShareRead, to);
    copyStatus(from, to);
  }

  void move(const URL& from, const URL& to) override {
    if (const auto handler = commonHandler(from, to)) {
      return handler->move(handler->normalizeURL(from), handler->normalizeURL(to));
    }
    copyBytes(from, kOpenRead, to);
    copyStatus(from, to);
    remove(from, nullptr);
  }

  bool isLockingSupported(const URL&) override { return true; }
  WString lockFileName(const WString& path) override { return CompanionFiles::lockFileName(path); }
  InterfacePtr<IFile> openURLLocked(const URL& url, int32_t extendedMode) override {
    return companions_.openURLLocked(url, extendedMode);
  }
  void releaseLock(IFile* file) override { companions_.releaseLock(file); }
  bool removeIfUnused(const URL& url) override { return companions_.removeIfUnused(url); }

 private:
  InterfacePtr<IScheme> handlerOf(const URL& url) { return schemes_.find(url.view(URL::Scheme)); }

  InterfacePtr<IScheme> requireHandler(const URL& url) {
    InterfacePtr<IScheme> handler = handlerOf(url);
    if (!handler) throw_bad_scheme(url);
    return handler;
  }

  InterfacePtr<ISchemeEx> commonHandler(const URL& a, const URL& b) {
    InterfacePtr<ISchemeEx> handler = query<ISchemeEx>(handlerOf(a));
    return handler == query<ISchemeEx>(handlerOf(b)) ? handler : nullptr;
  }

  /// A handler that serves no files opens nothing.
  InterfacePtr<IFile> requireFile(const URL& url, int32_t mode) {
    InterfacePtr<IFile> file = openURL(url, mode);
    if (!file) throw_unexpected_call(url, u"IScheme::openURL");
    return file;
  }

  void copyBytes(const URL& from, int32_t sourceMode, const URL& to) {
    InterfacePtr<IFile> source = requireFile(from, sourceMode);
    InterfacePtr<IFile> target = requireFile(to, kOpenWrite | kOpenTruncate);
    copy_file(target.get(), source.get());
    source.reset();
    target->flush();
    target.reset();
  }

  void copyStatus(const URL& from, const URL& to) {
    const InterfacePtr<IFileStat> source = findFile(from, nullptr);
    const InterfacePtr<IFileStat> target = findFile(to, nullptr);
    if (!source || !target) return;
    target->setAttributes(source->attributes());
    target->setCreationTime(source->creationTime());
    target->setModificationTime(source->modificationTime());
  }

  SchemeRegistry schemes_;
  CompanionFiles companions_{*this};
};

const ServiceEntry<FileSystemService, IFileSystem> kFileSystemServiceClass{kFileSystemServiceClsid};

}  // namespace
}  // namespace vorn
