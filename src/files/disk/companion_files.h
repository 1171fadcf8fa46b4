#pragma once

#include <cstdint>

#include <halvo/map.h>
#include <vorn/base/com/refcount.h>
#include <vorn/base/io/file.h>
#include <vorn/base/io/url.h>
#include <vorn/base/sync/mutex.h>

namespace vorn {

struct IFileSystem;

/// The part of the file-system service that lets processes agree on one way of sharing a file, through locks on a
/// companion file beside it (docs/formats/companion_files.md). The service holds one and forwards its operations of the
/// same names. Any thread may call.
class CompanionFiles {
 public:
  explicit CompanionFiles(IFileSystem& service) noexcept;
  ~CompanionFiles();

  static WString lockFileName(const WString& path);

  InterfacePtr<IFile> openURLLocked(const URL& url, int32_t extendedMode);
  void releaseLock(IFile* file);
  bool removeIfUnused(const URL& url);

 private:
  class Companion;
  class Use;

  /// The path of the companion of `url`. Throws for a URL that can't have one.
  WString companionPathOf(const URL& url);

  IFileSystem& service_;
  IMutexImpl mutex_;
  /// By path. An entry lasts while it holds a slot or a Use refers to it.
  halvo::Map<WString, SharedPtr<Companion>> companions_;
};

}  // namespace vorn
