#pragma once

#include <cstdint>
#include <string_view>

#include <tsu/export.h>
#include <vorn/base/file.h>
#include <vorn/base/url.h>

namespace vorn {

struct IFileStat;
struct IScheme;

/// The bits of the mode of IFileSystem::openURL.
namespace open_mode {

/// With kWrite alone: keeps the content, and creates a missing file.
inline constexpr int32_t kKeep = 0x01;
/// With kWrite: empties the file, or creates it.
inline constexpr int32_t kCreate = 0x02;
inline constexpr int32_t kRead = 0x08;
inline constexpr int32_t kWrite = 0x10;
/// Others may read the file while it is open.
inline constexpr int32_t kShareRead = 0x100;
/// Others may write the file while it is open.
inline constexpr int32_t kShareWrite = 0x200;
inline constexpr int32_t kMemoryMapped = 0x400;
inline constexpr int32_t kTemporary = 0x800;
inline constexpr int32_t kRandomAccess = 0x1000;

inline constexpr int32_t kReadWrite = kRead | kWrite;
inline constexpr int32_t kShareAll = kShareRead | kShareWrite;
/// The usual way to read a file.
inline constexpr int32_t kSharedRead = kRead | kShareRead;
/// The usual way to write a file from scratch.
inline constexpr int32_t kOverwrite = kWrite | kCreate;

}  // namespace open_mode

/// The modes of IFileSystem::openURLLocked: one kind, and kCreate where the kind writes.
namespace locked_mode {

inline constexpr int32_t kExclusiveRead = 0x10000;
inline constexpr int32_t kExclusiveWrite = 0x20000;
inline constexpr int32_t kExclusiveReadWrite = 0x30000;
inline constexpr int32_t kSharedRead = 0x40000;
inline constexpr int32_t kSharedReadWrite = 0x50000;
/// Empties the file, or creates it.
inline constexpr int32_t kCreate = 0x800000;

}  // namespace locked_mode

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

  /// `mode` is made of the bits in open_mode.
  virtual InterfacePtr<IFile> openURL(const URL& url, int32_t mode) = 0;
  /// Opens a "file" URL once the other holders, in any process, agree through the locks of its companion file.
  /// `extendedMode` is made of the values in locked_mode.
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

}  // namespace vorn
