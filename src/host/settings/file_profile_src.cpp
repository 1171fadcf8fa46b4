#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include <halvo/string.h>
#include <halvo/vector.h>
#include <tsu/utf8.h>
#include <vorn/base/com/guid_forms.h>
#include <vorn/base/com/uuid.h>
#include <vorn/base/io/file_stat.h>
#include <vorn/base/io/file_system.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/base/scope_exit.h>
#include <vorn/errors/exceptions.h>
#include <vorn/errors/file_exception.h>
#include <vorn/errors/lse_helper.h>
#include <vorn/errors/tech_log.h>
#include <vorn/files/storages.h>
#include <vorn/host/settings/profile.h>
#include <vorn/logging/logger.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/stream_adapter.h>
#include <vorn/streams/memory_file.h>
#include <vorn/values/value.h>

#include "errors/assert_argument.h"
#include "files/disk/disk_files.h"
#include "files/disk/local_path.h"
#include "host/settings/save_contention.h"
#include "platform/files/file.h"
#include "platform/files/file_system.h"
#include "platform/system_error.h"
#include "resources/own_texts.h"

namespace vorn {
namespace {

constexpr SCOM_ModuleLogger kLog{"FileProfileSrc"};
constexpr char16_t kLogEventName[] = u"file_profile_src";
constexpr char16_t kFileFailure[] = u"FileException";
constexpr char16_t kProfileFailure[] = u"ProfileException";

/// The companions of a profile file: a new save is written beside it, and the old file waits here while the new one
/// takes its place.
constexpr char16_t kTemporarySuffix = u'_';
constexpr char16_t kBackupSuffix = u'$';
/// Held by the one process that is saving the profile, from writing the temporary file until the new file is in place;
/// by a save that another saver overtook, from its next read on.
constexpr char16_t kLockSuffix = u'~';
/// The length of a UUID's text, which ends the name of a save's own file.
constexpr size_t kUuidLength = 36;

void log_event(uint32_t id, const char16_t* function, const char16_t* name, WString value,
               IExceptionObject* failure = nullptr) {
  const SCOM_LogParam params[] = {{u"func", WString(function)}, {name, std::move(value)}};
  kLog.log(SCOM_LogLevel::Debug, id, kLogEventName, params, name ? std::size(params) : 1, failure);
}

/// What a read found at the profile's path, so that a save can tell whether another writer has replaced the file since.
struct PathVersion {
  bool present = false;
  uint64_t size = 0;
  size_t hash = 0;

  friend bool operator==(const PathVersion&, const PathVersion&) = default;
};

/// Reads a file whole from where it stands.
halvo::String<char> read_whole(IFile& file) {
  constexpr size_t kPiece = 64 << 10;
  halvo::String<char> bytes;
  if (const auto seekable = query<IFileEx>(&file)) {
    // Room for what is there now and the last piece, so that a large file isn't copied as it grows; a file that grows
    // meanwhile still reads whole.
    bytes.reserve(seekable->seek(0, SeekOrigin::End) + kPiece);
    seekable->seek(0, SeekOrigin::Begin);
  }
  for (size_t read = kPiece; read == kPiece;) {
    const size_t used = bytes.size();
    bytes.resize(used + kPiece);
    read = file.read(bytes.data() + used, kPiece);
    bytes.resize(used + read);
  }
  return bytes;
}

/// Opens a regular file for reading; anything else, such as a pipe or a device, is refused without waiting for it.
InterfacePtr<IFile> open_regular(IFileSystem& files, const URL& url) {
  return files.openURL(url, kOpenRead | kOpenRegularOnly | kShareRead);
}

halvo::String<char> read_whole(IFileSystem& files, const URL& url) { return read_whole(*open_regular(files, url)); }

/// The status of what has the name itself, when that is a regular file of this user's, not a link; else nothing.
std::optional<platform::FileStatus> own_file_at(const URL& url) {
  platform::FileStatus found;
  if (platform::file_status(native_path_of(url), platform::Links::Keep, found) != 0 ||
      found.kind != platform::FileKind::Regular || !found.isOwn) {
    return std::nullopt;
  }
  return found;
}

PathVersion version_of(std::string_view bytes) { return {true, bytes.size(), std::hash<std::string_view>{}(bytes)}; }

/// Removes what has the name unless it is a folder, which is no profile nor any companion of one: removing it would
/// take all that it holds.
void remove_unless_folder(IFileSystem& files, const URL& url) {
  const InterfacePtr<IFileStat> found = files.findFile(url);
  if (found && (found->attributes() & kAttributeFolder) == 0) files.remove(url);
}

void check(platform::ErrorCode error, const URL& url) {
  if (error != 0) throw_file_exception(url, static_cast<int32_t>(error));
}

/// Moves a file, waiting a while for readers in other processes to let it go.
void move_patiently(IFileSystem& files, const URL& from, const URL& to) {
  profile::patiently([&](bool last) {
    try {
      files.move(from, to);
      return true;
    } catch (const FileException& failure) {
      if (last || failure.reason() != FileError::Sharing) throw;
      return false;
    }
  });
}

class FileProfileSrc final
    : public ImplementsAggregatable<FileProfileSrc, IProfileSrc, IProfileSrcPath, profile::ISaveContention> {
 public:
  void setPath(const WString& path) override {
    if (loaded_ || writing_) return;
    path_ = path;
    readVersion_.reset();
    unreadable_ = false;
    // A lock held for a save belongs to the old path.
    keepsLock_ = false;
    lock_.close();
  }

  void setDefaultPath(const WString& path) override {
    if (!loaded_ && !writing_) defaultPath_ = path;
  }

  void reset() override { close(false); }

  void openRead() override {
    if (writing_) throw ProfileSrcException();
    URL chosen;
    try {
      PathVersion version;
      if (const std::optional<halvo::String<char>> read = readChosen(chosen)) {
        LSEHelper scope;
        const halvo::String<char>& bytes = *read;
        if (chosen.equal(url())) version = version_of(bytes);
        const InterfacePtr<IFileEx> content = create_memory_file(bytes.size());
        content->write(bytes.data(), bytes.size());
        content->seek(0, SeekOrigin::Begin);
        const auto adapter = create_stream_adapter(kTextInPersistenceStorageClsid);
        if (!adapter) throw_illegal_state();
        adapter->open(content.get());
        auto reader = query<IInPersistenceStorage>(adapter);
        reader->listStream()->getBeginOfList();
        reader_ = std::move(reader);
      }
      readVersion_ = version;
      unreadable_ = false;
    } catch (const FileException& failure) {
      write_exception_to_techlog(failure, kFileFailure);
      reader_ = nullptr;
      // A file that is there but can't be read, or is no file at all, such as a pipe or a device, is refused: an empty
      // tree in its place would hide every setting, and a save would write over them.
      unreadable_ = true;
      // A host without a handler of the log still has the reason to show.
      throw ProfileSrcException(format_own_wstring("IDS_PROFILE_FILE_UNREADABLE",
                                                   (chosen.empty() ? url() : chosen).fullPathName().c_str(),
                                                   failure.descr().c_str()));
    } catch (const Exception& failure) {
      write_exception_to_techlog(failure, kProfileFailure);
      reader_ = nullptr;
      throw ProfileSrcException();
    }
    loaded_ = true;
    valuesOpen_ = false;
  }

  void openWrite() override {
    if (loaded_ || unreadable_) throw ProfileSrcException();
    metAnotherSaver_ = false;
    guarded(nullptr, [this] {
      writing_ = true;
      const auto adapter = create_stream_adapter(kTextOutPersistenceStorageClsid);
      if (!adapter) throw_illegal_state();
      // The lock covers the whole swap: a saver that moved its file into place while another was still writing could
      // otherwise have that one's file, read before it, replace its own.
      takeLock();
      removeAbandoned();
      target_ = createTarget();
      adapter->open(target_.get());
      writer_ = query<IOutPersistenceStorage>(adapter);
      ListOutStream& out = *writer_->listStream();
      out.putBeginOfList();
      out.putBeginOfList();
      valuesOpen_ = true;
    });
  }

  /// Closes the source even when it fails. A read that holds the lock for a save keeps it once it has ended well.
  void commit() override {
    if (!loaded_ && !writing_) throw ProfileSrcException();
    bool ended = false;
    const ScopeExit closing([this, &ended, keepsLock = loaded_ && keepsLock_] { close(ended && keepsLock); });
    guarded(nullptr, [this] {
      if (const auto reader = std::move(reader_)) query<IStreamAdapter>(reader)->close();
      if (writer_) {
        // Folders that were left open end with the file, which stays whole.
        while (openFolders_ > 0) endSubFolderOfWrite();
        endFolder();
        writer_->listStream()->putEndOfList();
        query<IStreamAdapter>(std::exchange(writer_, nullptr))->close();
        swapIn();
      }
    });
    ended = true;
  }

  void beginValues() override {
    needRead();
    guarded(nullptr, [this] {
      if (reader_) in().getBeginOfList();
    });
    valuesOpen_ = true;
    entryPending_ = false;
  }

  bool getValue(WString& name, GenericValue& value) override {
    needRead();
    if (!reader_) return false;
    if (!valuesOpen_) throw ProfileSrcException();
    return guarded(u"getValue", [&] {
      in().get(name);
      if (name.empty()) {
        in().getEndOfList();
        valuesOpen_ = false;
        entryPending_ = true;
        return false;
      }
      GenericValue::deserialize(reader_.get(), value);
      if (kLog.isDebugEnabled()) log_event(__LINE__, u"getValue", name.c_str(), to_string(value));
      return true;
    });
  }

  void putValue(const WString& name, const GenericValue& value, bool /*changed*/) override {
    needWrite();
    // It would end the list.
    assert_argument(!name.empty(), u"!name.empty()");
    guarded(u"putValue", [&] {
      out().put(name.view());
      value.serialize(writer_.get());
      if (kLog.isDebugEnabled()) log_event(__LINE__, u"putValue", name.c_str(), to_string(value));
    });
  }

  // The whole tree is written on every save, so deletions need no record.
  void removeValue(const WString& /*name*/) override { needWrite(); }
  void removeSubFolder(const WString& /*name*/) override { needWrite(); }

  void beginSubFolders() override {
    needRead();
    if (!reader_) return;
    guarded(nullptr, [this] {
      if (valuesOpen_) closeValues();
      in().getBeginOfList();
    });
    entryPending_ = false;
  }

  bool getSubFolder(WString& name) override {
    needRead();
    if (!reader_) return false;
    if (kLog.isDebugEnabled()) log_event(__LINE__, u"getSubFolder", u"folder", name);
    return guarded(u"getSubFolder", [&] {
      if (valuesOpen_) {
        closeValues();
        entryPending_ = true;
      }
      if (entryPending_) {
        in().skipListContent();
        in().getEndOfList();
        entryPending_ = false;
      }
      in().getBeginOfList();
      in().get(name);
      if (name.empty()) {
        // The end entry, the list of folders, and the entry or file that holds them.
        for (int lists = 0; lists < 3; ++lists) in().getEndOfList();
        return false;
      }
      entryPending_ = true;
      return true;
    });
  }

  void putSubFolder(const WString& name) override {
    needWrite();
    // It would end the list; and a reader refuses a file that nests deeper.
    assert_argument(!name.empty(), u"!name.empty()");
    assert_state(openFolders_ < kMaxStoredValueDepth, u"openFolders_ < kMaxStoredValueDepth");
    guarded(u"putSubFolder", [&] {
      if (valuesOpen_) openFolders();
      out().putBeginOfList();
      out().put(name.view());
      out().putBeginOfList();
      valuesOpen_ = true;
      ++openFolders_;
      if (kLog.isDebugEnabled()) log_event(__LINE__, u"putSubFolder", u"folder", name);
    });
  }

  void endSubFolder() override {
    needWrite();
    // Else it would end the root's lists, and the file, early.
    assert_state(openFolders_ > 0, u"openFolders_ > 0");
    guarded(nullptr, [this] { endSubFolderOfWrite(); });
  }

  void removeFile() override {
    if (!path_.empty()) remove_unless_folder(file_system(), url());
  }

  void writeEmpty() override {
    // Whatever is there is replaced, whether it changed since it was read or couldn't be read at all.
    if (!loaded_ && !writing_) {
      readVersion_.reset();
      unreadable_ = false;
    }
    openWrite();
    commit();
  }

  void url(URL& out) override { out = url(); }

  bool metAnotherSaver() override { return metAnotherSaver_; }

  void holdLock() override {
    if (loaded_ || writing_) throw ProfileSrcException();
    metAnotherSaver_ = false;
    guarded(nullptr, [this] { takeLock(); });
    keepsLock_ = true;
  }

  void setPlaceholders(const halvo::Vector<ProfilePathRange>& ranges) override { ranges_ = ranges; }

  void substitute(const WString& text) override {
    WString result = path_;
    for (const ProfilePathRange& range : ranges_) {
      if (range.offset == kNoProfilePathRange) continue;
      const uint64_t end = uint64_t{range.offset} + range.length;
      if (end > result.length()) continue;
      result.replace(range.offset, range.length, text.c_str(), text.length());
    }
    reset();
    setPath(result);
  }

 private:
  URL url() const { return URL::prepareURL(path_, false); }

  URL companion(char16_t suffix) const {
    WString path = path_;
    path += suffix;
    return URL::prepareURL(path, false);
  }

  /// Closes the source in whatever mode, and never fails: it runs as a failed operation leaves. The lock goes too,
  /// unless it is held from a read for the write after it.
  void close(bool keepsLock) noexcept {
    loaded_ = writing_ = valuesOpen_ = entryPending_ = false;
    openFolders_ = 0;
    reader_ = nullptr;
    writer_ = nullptr;
    target_ = nullptr;
    if (!fresh_.empty()) removeUnfinished();
    if (keepsLock) return;
    keepsLock_ = false;
    lock_.close();
  }

  /// Removes the file of a save that was given up: its name is one that nobody else reads, so nothing of it is kept.
  /// One that can't go, even for want of memory, is removed by the next save, as savers that died leave theirs.
  void removeUnfinished() noexcept {
    URL unfinished;
    std::swap(unfinished, fresh_);
    try {
      try {
        file_system().remove(unfinished);
      } catch (const Exception& failure) {
        write_exception_to_techlog(failure, kFileFailure);
      }
    } catch (const std::bad_alloc&) {
      // Nothing more can be done without memory.
    }
  }

  /// Opens the lock file for this source alone, waiting a while for another saver to let it go; one that this source
  /// holds already is kept while the lock file's name is still that file's. A new lock file is its owner's, and is
  /// never made through a symbolic link; one that exists is opened only if it is a regular file and not a link.
  ///
  /// A lock is only as good as its name: once somebody who may write the folder has unlinked the file, another saver
  /// makes a new one and takes that. So a lock that no longer has the name, whether it lost it before it was taken or
  /// while it was held, is let go and taken again. Tells whether the lock was taken now.
  bool takeLock() {
    const URL url = companion(kLockSuffix);
    if (lock_.isOpen() && holdsTheName(lock_, url)) return false;
    lock_.close();
    const std::string path = native_path_of(url);
    profile::patiently([&](bool last) {
      using platform::Access;
      platform::ErrorCode error =
          lock_.open(path, {.access = Access::Write, .creation = platform::Creation::CreateNew, .isPrivate = true});
      if (error == platform::kErrorFileExists) {
        error = lock_.open(path, {.access = Access::Write, .noFollow = true, .regularOnly = true});
      }
      if (error == 0 && !holdsTheName(lock_, url)) {
        lock_.close();
        error = platform::kErrorFileNotFound;
      }
      // A lock file that went away between the two openings, or since its opening, is made again.
      const bool again = error == platform::kErrorSharingViolation || error == platform::kErrorFileNotFound;
      if (error != 0 && (!again || last)) check(error, url);
      return error == 0;
    });
    return true;
  }

  /// Whether the name itself, not through a link, is the open file.
  static bool holdsTheName(const platform::File& file, const URL& name) {
    platform::FileStatus status;
    return file.status(status) == 0 && has(name, status.identity);
  }

  /// Makes the file that a save writes, under a name that nothing has, for its owner alone and never through a link.
  /// The save writes through this opening, so that nobody who can write the folder can hand it a file of theirs.
  InterfacePtr<IFile> createTarget() {
    constexpr int kAttempts = 8;
    IFileSystem& files = file_system();
    for (int attempt = 1;; ++attempt) {
      WString name = companion(kTemporarySuffix).content();
      name += tsu::from_utf8(to_cstring(create_UUID()).view());
      const URL url = URL::prepareURL(name, false);
      try {
        InterfacePtr<IFile> made = files.openURL(url, kOpenReadWrite | kOpenNew | kOpenTemporary | kShareRead);
        fresh_ = url;
        return made;
      } catch (const FileException&) {
        // Only a name that something has already is worth another try.
        if (attempt == kAttempts || !files.findFile(url)) throw;
      }
    }
  }

  /// Removes the files that savers which died while writing left: the names of a save's own file, the path, '_' and a
  /// UUID. While this one holds the lock, no live saver can be writing one.
  void removeAbandoned() const {
    const std::string path = native_path_of(url());
    const size_t slash = path.rfind('/');
    const std::string prefix = path.substr(slash + 1) + static_cast<char>(kTemporarySuffix);
    platform::Folder folder;
    if (folder.open(slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash)) != 0) return;
    halvo::Vector<std::string> abandoned;
    while (const std::optional<std::string> name = folder.next()) {
      GUID id;
      const std::string_view rest = std::string_view(*name).substr(std::min(name->size(), prefix.size()));
      if (name->starts_with(prefix) && rest.size() == kUuidLength && from_string(rest, id)) abandoned.push_back(*name);
    }
    // Whatever can't go stays for the next save.
    for (const std::string& name : abandoned) std::ignore = folder.removeFile(name);
  }

  /// Gives the written file the permissions of the file that it is to replace: of a regular file that has the path
  /// itself, not through a link, and that this user owns. Anything else, which anybody who may write the folder could
  /// have put there, leaves the written file its owner's alone. Only once it is written, so that a file that its owner
  /// may only read is replaced as well.
  void keepPermissions() {
    const std::optional<platform::FileStatus> old = own_file_at(url());
    if (!old) return;
    // A file that a scheme of the caller's stands in for has no permissions of the system's.
    if (platform::File* made = system_file_of(target_.get())) check(made->setPermissions(old->permissions), fresh_);
  }

  /// Reads the file that a read takes, choosing again while a saver is moving it. Nothing when there is none.
  std::optional<halvo::String<char>> readChosen(URL& chosen) const {
    std::optional<halvo::String<char>> bytes;
    profile::patiently(
        [&](bool last) {
          // Companions that proved to be no file of this user's, which a read passes over.
          halvo::Vector<URL> refused;
          try {
            for (;;) {
              chosen = chooseFile(refused);
              if (chosen.empty()) return true;
              const InterfacePtr<IFile> file = openChosen(chosen);
              if (!file) {
                refused.push_back(chosen);
                continue;
              }
              bytes = read_whole(*file);
              return true;
            }
          } catch (const FileException& failure) {
            // A move holds the file for itself a moment, and then the name is gone.
            const bool moving = failure.reason() == FileError::Sharing || failure.reason() == FileError::FileNotFound;
            if (last || !moving) throw;
            return false;
          }
        },
        profile::kReadPatienceMs);
    return bytes;
  }

  /// The file that a read takes: the profile, else what a save left unfinished, else the previous file that a save
  /// has moved aside, else the default. Empty for none. Taking nothing while a backup holds the profile would let a
  /// save merge an empty tree and drop every clean value.
  ///
  /// The profile is looked for once more last: a saver that finishes its swap while the three are looked at leaves
  /// none of them at the names already passed but the new file at the path. The `refused` are passed over, and so is a
  /// companion that is no regular file of this user's at its name itself, whatever it is: anybody who may write the
  /// folder can put a pipe, a folder or a link there, which only the saves of somebody else could have left.
  URL chooseFile(const halvo::Vector<URL>& refused) const {
    IFileSystem& files = file_system();
    const URL path = url();
    for (URL candidate : {path, companion(kTemporarySuffix), companion(kBackupSuffix), path}) {
      if (std::ranges::any_of(refused, [&](const URL& name) { return name.equal(candidate); })) continue;
      if (isCompanion(candidate) ? isOwnFile(files, candidate) : isThere(files, candidate)) return candidate;
    }
    if (!defaultPath_.empty()) {
      URL fallback = URL::prepareURL(defaultPath_, false);
      if (isThere(files, fallback)) return fallback;
    }
    return URL();
  }

  bool isCompanion(const URL& name) const {
    return name.equal(companion(kTemporarySuffix)) || name.equal(companion(kBackupSuffix));
  }

  /// Opens the file that a read chose. Null for a companion that can't be opened as a file of this user's at its name,
  /// as when somebody has put something else there since it was looked at. A second look at the name would prove
  /// nothing: they may have put the file back meanwhile. Only an opening of this user's in this module's sharing
  /// modes can hold the file itself from the read, which waits for it as for a move.
  InterfacePtr<IFile> openChosen(const URL& chosen) const {
    if (!isCompanion(chosen)) return open_regular(file_system(), chosen);
    InterfacePtr<IFile> file;
    try {
      file = open_regular(file_system(), chosen);
    } catch (const FileException& failure) {
      if (failure.reason() == FileError::Sharing) throw;
      return nullptr;
    }
    return isOwnAtItsName(file.get(), chosen) ? file : nullptr;
  }

  /// Whether an opened companion is one that only this user's saves can have left: a regular file of this user's at
  /// its name itself, not reached through a link. Anybody who may write the folder can put a file of theirs there,
  /// which a read would otherwise take for the profile. A file that a scheme of the caller's stands in for has no
  /// owner of the system's.
  static bool isOwnAtItsName(IFile* file, const URL& name) {
    const platform::File* opened = system_file_of(file);
    if (!opened) return true;
    platform::FileStatus status;
    const std::optional<platform::FileStatus> atName = own_file_at(name);
    return opened->status(status) == 0 && atName && atName->identity == status.identity;
  }

  /// Whether anything has the name; a folder is refused as no file.
  static bool isThere(IFileSystem& files, const URL& url) {
    const InterfacePtr<IFileStat> found = files.findFile(url);
    if (found && (found->attributes() & kAttributeFolder) != 0) check(platform::kErrorNotAFile, url);
    return found != nullptr;
  }

  /// Whether the name is a regular file of this user's at the name itself, not reached through a link. Nothing is
  /// opened to tell.
  static bool isOwnFile(IFileSystem& files, const URL& url) {
    const InterfacePtr<IFileStat> found = files.findFile(url);
    return found && (found->attributes() & kAttributeFolder) == 0 && own_file_at(url);
  }

  void needRead() const {
    if (!loaded_) throw ProfileSrcException();
  }
  void needWrite() const {
    if (!writing_) throw ProfileSrcException();
  }

  ListInStream& in() { return *reader_->listStream(); }
  ListOutStream& out() { return *writer_->listStream(); }

  void closeValues() {
    in().skipListContent();
    in().getEndOfList();
    valuesOpen_ = false;
  }

  /// Ends the values of the folder being written and opens its list of folders.
  void openFolders() {
    out().put(std::u16string_view());
    out().putEndOfList();
    out().putBeginOfList();
  }

  /// Ends the folder being written, short of the list that holds it.
  void endFolder() {
    if (valuesOpen_) {
      openFolders();
      valuesOpen_ = false;
    }
    out().putRecord([this] { out().put(std::u16string_view()); });
    out().putEndOfList();
  }

  /// Ends the sub-folder begun last.
  void endSubFolderOfWrite() {
    endFolder();
    out().putEndOfList();
    --openFolders_;
  }

  /// Renames the written file straight onto the path, which replaces the old file in one step: readers in other
  /// processes find the old file or the new one. What a save of an earlier kind left at the temporary and the backup
  /// file, which a reader takes only while nothing has the path, goes once the new file is in place.
  void swapIn() {
    const halvo::String<char> content = read_whole(*target_);
    // Anybody who may write the folder may put something else at the written file's name before it moves; then the
    // content goes into a new file, and moves again. Or they may unlink the lock file, and another saver make it afresh
    // and save meanwhile: then the lock is taken again, which waits for that saver, and the file is looked at again.
    bool lookAgain = true;
    profile::patiently([&](bool last) {
      if (takeLock()) lookAgain = true;
      // A file that another saver has put at the path since it was read would be lost: the profile reads it again and
      // merges it before it writes once more.
      if (std::exchange(lookAgain, false) && readVersion_ && !isStill(*readVersion_)) {
        target_ = nullptr;
        metAnotherSaver_ = true;
        throw ProfileSrcException();
      }
      if (!target_) {
        target_ = createTarget();
        target_->write(content.data(), content.size());
      }
      keepPermissions();
      // As late as can be, so that no other saver can have got in since the file was looked at, unless the lock file
      // was unlinked in the moments that the move takes.
      if (holdsTheName(lock_, companion(kLockSuffix)) && moveIntoPlace()) return true;
      if (last) throw ProfileSrcException();
      return false;
    });
    for (const char16_t suffix : {kTemporarySuffix, kBackupSuffix}) {
      try {
        remove_unless_folder(file_system(), companion(suffix));
      } catch (const FileException& failure) {
        write_exception_to_techlog(failure, kFileFailure);
      }
    }
  }

  /// Moves the written file onto the path, and tells whether that is the file at the path now, by its identity. The
  /// written file is closed either way, as a move needs; one whose name something else has taken is left to that.
  bool moveIntoPlace() {
    const URL path = url();
    const auto taken = [](const URL& name) {
      write_exception_to_techlog(FileException(FileError::Access, name, u"another file has taken its name"),
                                 kProfileFailure);
      return false;
    };
    std::optional<platform::FileIdentity> own;
    // Held open without any mark, which a move would meet, so that the written file's identity stays its own until
    // the move is checked: once a file is gone, the system may give its identity to the next one made, such as
    // whatever another user puts at its name.
    platform::File pin;
    // A file that a scheme of the caller's stands in for has no identity of the system's.
    if (platform::File* made = system_file_of(target_.get())) {
      platform::FileStatus status;
      check(made->status(status), fresh_);
      own = status.identity;
      platform::FileStatus pinned;
      if (pin.open(native_path_of(fresh_), {.access = platform::Access::None,
                                            .sharing = platform::Access::ReadWrite,
                                            .noFollow = true,
                                            .regularOnly = true}) != 0 ||
          pin.status(pinned) != 0 || pinned.identity != status.identity) {
        target_ = nullptr;
        return taken(std::exchange(fresh_, URL()));
      }
    }
    target_ = nullptr;
    if (own && !has(fresh_, *own)) return taken(std::exchange(fresh_, URL()));
    move_patiently(file_system(), fresh_, path);
    fresh_ = URL();
    return !own || has(path, *own) || taken(path);
  }

  /// Whether the name itself, not through a link, is the file of that identity.
  static bool has(const URL& url, const platform::FileIdentity& identity) {
    platform::FileStatus found;
    return platform::file_status(native_path_of(url), platform::Links::Keep, found) == 0 && found.identity == identity;
  }

  bool isStill(const PathVersion& version) const {
    IFileSystem& files = file_system();
    const URL path = url();
    try {
      return (files.findFile(path) ? version_of(read_whole(files, path)) : PathVersion{}) == version;
    } catch (const FileException& failure) {
      write_exception_to_techlog(failure, kFileFailure);
      return false;
    }
  }

  /// Turns the platform's failures into ProfileSrcException, after the technological log has heard of them.
  template <class Work>
  auto guarded(const char16_t* function, Work work) -> decltype(work()) {
    try {
      return work();
    } catch (const ProfileSrcException&) {
      throw;
    } catch (const RemotingException& failure) {
      report(function, failure);
      throw;
    } catch (const Exception& failure) {
      report(function, failure);
      throw ProfileSrcException();
    }
  }

  static void report(const char16_t* function, const Exception& failure) {
    if (function && kLog.isDebugEnabled()) log_event(__LINE__, function, nullptr, WString(), failure.object().get());
    write_exception_to_techlog(failure, kProfileFailure);
  }

  WString path_;
  WString defaultPath_;
  halvo::Vector<ProfilePathRange> ranges_;
  /// What the last read found at the path; nothing before the first read.
  std::optional<PathVersion> readVersion_;
  /// The file that a save writes, under a name of its own until it is complete.
  URL fresh_;
  InterfacePtr<IFile> target_;
  /// The saver's lock, held until the source closes, or from a read until the write after it is committed.
  platform::File lock_;
  bool keepsLock_ = false;
  InterfacePtr<IInPersistenceStorage> reader_;
  InterfacePtr<IOutPersistenceStorage> writer_;
  bool loaded_ = false;
  bool writing_ = false;
  bool valuesOpen_ = false;
  bool entryPending_ = false;
  /// The sub-folders that the write has begun and not ended.
  int32_t openFolders_ = 0;
  /// The last read found a file that it couldn't open.
  bool unreadable_ = false;
  bool metAnotherSaver_ = false;
};

const ClassEntry<FileProfileSrc> kFileProfileSrcClass{kFileProfileSrcClsid};

}  // namespace
}  // namespace vorn
