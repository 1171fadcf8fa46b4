#include <optional>
#include <string>
#include <string_view>

#include <vorn/base/io/file_system.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/base/scope_exit.h>
#include <vorn/errors/exceptions.h>
#include <vorn/errors/file_exception.h>
#include <vorn/errors/lse_helper.h>
#include <vorn/errors/tech_log.h>
#include <vorn/files/storages.h>
#include <vorn/host/profile.h>
#include <vorn/logging/logger.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/stream_adapter.h>
#include <vorn/streams/memory_file.h>
#include <vorn/values/value.h>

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
/// Held by the one process that is saving the profile, from writing the temporary file until the new file is in place.
constexpr char16_t kLockSuffix = u'~';

void log_event(uint32_t id, const char16_t* function, const char16_t* name, WString value,
               IExceptionObject* failure = nullptr) {
  const SCOM_LogParam params[] = {{u"func", WString(function)}, {name, std::move(value)}};
  kLog.log(SCOM_LogLevel::Debug, id, kLogEventName, params, name ? std::size(params) : 1, failure);
}

/// Runs a repair of a failed swap: it mustn't hide the failure that called for it.
void repair(auto work) {
  try {
    work();
  } catch (const RemotingException&) {
    throw;
  } catch (const Exception& failure) {
    write_exception_to_techlog(failure, kProfileFailure);
  }
}

/// What a read found at the profile's path, so that a save can tell whether another writer has replaced the file since.
struct PathVersion {
  bool present = false;
  uint64_t size = 0;
  size_t hash = 0;

  friend bool operator==(const PathVersion&, const PathVersion&) = default;
};

std::string read_whole(IFileSystem& files, const URL& url, int32_t sharing = kShareRead) {
  const InterfacePtr<IFile> file = files.openURL(url, kOpenRead | sharing);
  std::string bytes;
  constexpr size_t kPiece = 64 << 10;
  for (size_t read = kPiece; read == kPiece;) {
    const size_t used = bytes.size();
    bytes.resize(used + kPiece);
    read = file->read(bytes.data() + used, kPiece);
    bytes.resize(used + read);
  }
  return bytes;
}

PathVersion version_of(std::string_view bytes) { return {true, bytes.size(), std::hash<std::string_view>{}(bytes)}; }

class FileProfileSrc final : public ImplementsAggregatable<FileProfileSrc, IProfileSrc, IProfileSrcPath> {
 public:
  void setPath(const WString& path) override {
    if (loaded_ || writing_) return;
    path_ = path;
    readVersion_.reset();
    unreadable_ = false;
  }

  void setDefaultPath(const WString& path) override {
    if (!loaded_ && !writing_) defaultPath_ = path;
  }

  void reset() override {
    loaded_ = writing_ = valuesOpen_ = entryPending_ = false;
    reader_ = nullptr;
    writer_ = nullptr;
    target_ = nullptr;
    lock_ = nullptr;
  }

  void openRead() override {
    if (writing_) throw ProfileSrcException();
    try {
      const URL chosen = chooseFile();
      PathVersion version;
      if (!chosen.empty()) {
        LSEHelper scope;
        const std::string bytes = read_whole(file_system(), chosen);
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
      // An empty tree stands in for a file that is there but can't be read, and that mustn't be saved over it.
      write_exception_to_techlog(failure, kFileFailure);
      reader_ = nullptr;
      unreadable_ = true;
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
    guarded(nullptr, [this] {
      writing_ = true;
      const auto adapter = create_stream_adapter(kTextOutPersistenceStorageClsid);
      if (!adapter) throw_illegal_state();
      // Without sharing a second saver of the same profile fails here, and tries again at its next save. The lock
      // covers the whole swap: a saver that let go of the temporary file and moved it later could otherwise move
      // another saver's file, or move its own over a save that came in between.
      lock_ = file_system().openURL(companion(kLockSuffix), kOpenWrite | kOpenKeep);
      target_ = file_system().openURL(companion(kTemporarySuffix), kOpenWrite | kOpenTruncate | kShareRead);
      adapter->open(target_.get());
      writer_ = query<IOutPersistenceStorage>(adapter);
      ListOutStream& out = *writer_->listStream();
      out.putBeginOfList();
      out.putBeginOfList();
      valuesOpen_ = true;
    });
  }

  /// Closes the source even when it fails.
  void commit() override {
    if (!loaded_ && !writing_) throw ProfileSrcException();
    const ScopeExit close([this] { reset(); });
    guarded(nullptr, [this] {
      if (const auto reader = std::move(reader_)) query<IStreamAdapter>(reader)->close();
      if (writer_) {
        endFolder();
        writer_->listStream()->putEndOfList();
        query<IStreamAdapter>(std::exchange(writer_, nullptr))->close();
        swapIn();
      }
    });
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
    guarded(u"putSubFolder", [&] {
      if (valuesOpen_) openFolders();
      out().putBeginOfList();
      out().put(name.view());
      out().putBeginOfList();
      valuesOpen_ = true;
      if (kLog.isDebugEnabled()) log_event(__LINE__, u"putSubFolder", u"folder", name);
    });
  }

  void endSubFolder() override {
    needWrite();
    guarded(nullptr, [this] {
      endFolder();
      out().putEndOfList();
    });
  }

  void removeFile() override {
    if (!path_.empty()) file_system().remove(url());
  }

  void writeEmpty() override {
    openWrite();
    commit();
  }

  void url(URL& out) override { out = url(); }

  void setPlaceholders(const std::vector<ProfilePathRange>& ranges) override { ranges_ = ranges; }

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

  /// The file that a read takes: the profile, else what a save left unfinished, else the previous file that a save
  /// has moved aside, else the default. Empty for none. Taking nothing while a backup holds the profile would let a
  /// save merge an empty tree and drop every clean value.
  URL chooseFile() const {
    IFileSystem& files = file_system();
    for (URL candidate : {url(), companion(kTemporarySuffix), companion(kBackupSuffix)}) {
      if (files.findFile(candidate)) return candidate;
    }
    if (!defaultPath_.empty()) {
      URL fallback = URL::prepareURL(defaultPath_, false);
      if (files.findFile(fallback)) return fallback;
    }
    return URL();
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

  /// Moves the written file into place. Readers in other processes find the old file, the new one, or only the
  /// temporary file, which they take.
  void swapIn() {
    IFileSystem& files = file_system();
    const URL path = url();
    const URL temporary = companion(kTemporarySuffix);
    const URL backup = companion(kBackupSuffix);
    // A file that another writer has put at the path since it was read would be lost. While the temporary file is held
    // nobody else can write one, but once it is let go another saver may take it over before it is moved: so the save
    // counts only if what it wrote is at the path afterwards.
    const bool replaced = readVersion_ && !isStill(*readVersion_);
    const PathVersion written = version_of(read_whole(files, temporary, kShareReadWrite));
    target_ = nullptr;
    if (replaced) {
      repair([&] { files.remove(temporary); });
      throw ProfileSrcException();
    }
    bool existed = false;
    try {
      existed = files.findFile(path) != nullptr;
    } catch (const FileException& failure) {
      write_exception_to_techlog(failure, kFileFailure);
    }
    bool oldInBackup = false;
    try {
      if (existed) {
        files.move(path, backup);
        oldInBackup = true;
      }
      files.move(temporary, path);
    } catch (const FileException& failure) {
      undoSwap(existed && !oldInBackup, oldInBackup);
      write_exception_to_techlog(failure, kProfileFailure);
      throw ProfileSrcException();
    }
    // Once the new file is in place, putting the backup back would undo it, and could undo another writer's save
    // that followed. A backup that stays is replaced by the next save.
    if (existed) {
      try {
        files.remove(backup);
      } catch (const FileException& failure) {
        write_exception_to_techlog(failure, kFileFailure);
      }
    }
    if (!isStill(written)) throw ProfileSrcException();
  }

  /// After a failed swap, puts the old file back from the backup, and then drops the temporary file.
  void undoSwap(bool oldInPlace, bool oldInBackup) {
    IFileSystem& files = file_system();
    const URL path = url();
    const URL temporary = companion(kTemporarySuffix);
    // A file that has appeared at the path meanwhile is another writer's later save, which the old one mustn't
    // replace.
    if (oldInBackup) {
      repair([&] {
        // While the temporary file is held, no other saver can move one into place.
        InterfacePtr<IFile> held;
        try {
          if (files.findFile(temporary)) held = files.openURL(temporary, kOpenWrite | kOpenKeep | kShareRead);
        } catch (const FileException&) {
          // Another saver is writing it, and will find the path changed.
        }
        if (files.findFile(path)) return;
        files.move(companion(kBackupSuffix), path);
        oldInPlace = true;
      });
    }
    // The new file is the only copy of the save unless the old one is back.
    if (oldInPlace) repair([&] { files.remove(temporary); });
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
  std::vector<ProfilePathRange> ranges_;
  /// What the last read found at the path; nothing before the first read.
  std::optional<PathVersion> readVersion_;
  /// The temporary file, held while it is written and checked.
  InterfacePtr<IFile> target_;
  /// The saver's lock, held until the source closes.
  InterfacePtr<IFile> lock_;
  InterfacePtr<IInPersistenceStorage> reader_;
  InterfacePtr<IOutPersistenceStorage> writer_;
  bool loaded_ = false;
  bool writing_ = false;
  bool valuesOpen_ = false;
  bool entryPending_ = false;
  /// The last read found a file that it couldn't open.
  bool unreadable_ = false;
};

const ClassEntry<FileProfileSrc> kFileProfileSrcClass{kFileProfileSrcClsid};

}  // namespace
}  // namespace vorn
