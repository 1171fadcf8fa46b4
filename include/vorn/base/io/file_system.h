#pragma once

#include <cstdint>
#include <string_view>

#include <tsu/export.h>
#include <vorn/base/io/failures.h>
#include <vorn/base/io/file.h>
#include <vorn/base/io/file_stat.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/base/io/url.h>

namespace vorn {

struct IScheme;
struct SCOM_Process;

/// The service that keeps the handlers of URL schemes and passes file operations on to them. Any thread may call it.
///
/// Scheme names match in any letter case. Operations normalise their URLs first, and raise FileException. A `mask` may
/// be null; otherwise it selects entries of the folder `url`, with '*' and '?' as wildcards.
struct IFileSystem : IUnknown {
  static constexpr GUID kIid = "3a6c2186-45c3-11d4-985d-008048da1252"_guid;

  /// False if the name is taken, or once the process has begun to end.
  virtual bool registerScheme(InterfacePtr<IScheme> handler) = 0;
  virtual bool unregisterScheme(std::u16string_view name) = 0;

  /// Registers a handler for the calling thread alone, where it hides a process-wide one. It is borrowed until it is
  /// unregistered. False if the thread has that name already.
  virtual bool registerThreadScheme(IScheme* scheme) = 0;
  virtual bool unregisterThreadScheme(std::u16string_view name) = 0;

  /// The calling thread's own handler of that name, else the process-wide one, else null.
  virtual InterfacePtr<IScheme> findScheme(std::u16string_view name) = 0;

  /// `mode` is made of the kOpen and kShare bits.
  virtual InterfacePtr<IFile> openURL(const URL& url, int32_t mode) = 0;
  /// Opens a "file" URL once the other holders, in any process, agree through the locks of its companion file.
  /// `extendedMode` is made of the kLocked values.
  virtual InterfacePtr<IFile> openURLLocked(const URL& url, int32_t extendedMode) = 0;

  /// False for an unknown scheme.
  virtual bool exists(const URL& url) = 0;
  /// The status of the first match; null if there is none or the scheme is unknown.
  virtual InterfacePtr<IFileStat> findFile(const URL& url, const char16_t* mask = nullptr) = 0;

  /// Creates missing parents too.
  virtual void createDirectory(const URL& url) = 0;
  /// Removes files, and folders with all that is in them. Finding nothing is no failure.
  virtual void remove(const URL& url, const char16_t* mask = nullptr) = 0;
  /// Removes the file unless somebody holds it through openURLLocked, which gives false.
  virtual bool removeIfUnused(const URL& url) = 0;

  /// Replaces an existing target. Between schemes the bytes, attributes and times are carried over one by one, and a
  /// failure may leave a partly written target.
  virtual void copy(const URL& from, const URL& to) = 0;
  /// As copy(); the source goes only after the target is complete.
  virtual void move(const URL& from, const URL& to) = 0;

  virtual bool isLockingSupported(const URL& url) = 0;
  /// The path of the companion file of `path`.
  virtual WString lockFileName(const WString& path) = 0;
  /// Gives back what openURLLocked took. The file calls this itself when it ends.
  virtual void releaseLock(IFile* file) = 0;
};

inline constexpr GUID kFileSystemServiceClsid = "3a6c2188-45c3-11d4-985d-008048da1252"_guid;

/// The service of the current process, borrowed; null without a process.
VORN_API IFileSystem* current_file_system_service();

/// The same for code that can't do without it: throws IllegalStateException if there is none.
inline IFileSystem& file_system() {
  IFileSystem* service = current_file_system_service();
  if (!service) throw_illegal_state();
  return *service;
}

/// The service of `process`; null if that is.
VORN_API IFileSystem* file_system_service_of(SCOM_Process* process);

}  // namespace vorn
