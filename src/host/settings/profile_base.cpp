#include <algorithm>
#include <exception>

#include <halvo/unordered_map.h>
#include <vorn/base/com/uuid.h>
#include <vorn/base/io/file_system.h>
#include <vorn/errors/exception_class.h>
#include <vorn/errors/file_exception.h>
#include <vorn/errors/tech_log.h>
#include <vorn/logging/logger.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>

#include "files/disk/local_path.h"
#include "host/settings/profile_folder.h"
#include "host/settings/save_contention.h"
#include "platform/files/file_system.h"
#include "platform/system_error.h"

namespace vorn {

const char16_t* const kPropDirBin = u"Dir/Bin";
const char16_t* const kPropDirConf = u"Dir/Conf";
const char16_t* const kPropDirConfAdditional = u"Dir/ConfAdditonal";
const char16_t* const kPropDirConfCommon = u"Dir/ConfCommon";
const char16_t* const kPropConfFileName = u"conf.cfg";
const char16_t* const kPropIsHiddenMode = u"IsHiddenMode";
const char16_t* const kPropDatabaseLastConnectionString = u"Database/LastConnectionString";
const char16_t* const kPropDisableUnrecoverableErrorMessage = u"CmdLine/DisableUnrecoverableErrorMessage";
const char16_t* const kLocalDatabaseUserProfileDir = u"Dir/LocalDatabaseUserProfile";

namespace profile {
namespace {

constexpr SCOM_ModuleLogger kLog{"ProfileBase"};
constexpr char16_t kLogEventName[] = u"profile_base";

/// The events that bracket each folder that a walk enters.
struct WalkEvents {
  const char16_t* function;
  uint32_t begin;
  uint32_t end;
};
constexpr WalkEvents kReadEvents{u"readSourceFolder", 1949, 1970};
constexpr WalkEvents kWriteEvents{u"writeSourceFolder", 2003, 2008};

void log_walk(const WalkEvents& events, bool begin, const WString& folder) {
  if (!kLog.isDebugEnabled()) return;
  const SCOM_LogParam params[] = {{u"func", WString(events.function)}, {begin ? u"begin" : u"end", folder}};
  kLog.log(SCOM_LogLevel::Debug, begin ? events.begin : events.end, kLogEventName, params, std::size(params));
}

/// The IDs under which one source is attached, its own first.
using IdSet = halvo::Vector<GUID>;

bool contains(const IdSet& ids, const GUID& id) { return std::ranges::find(ids, id) != ids.end(); }

void read_source_folder(IProfileSrc& source, const GUID& sourceId, FolderNode& folder, int32_t depth = 0) {
  source.beginValues();
  WString name;
  for (Value value; source.getValue(name, value); value = Value()) {
    const EntryPtr entry = EntryPtr::make(std::move(name), sourceId, State::Clean, &folder);
    entry->value = std::move(value);
    folder.values.append(entry);
  }
  source.beginSubFolders();
  while (source.getSubFolder(name)) {
    if (depth >= kMaxStoredValueDepth) throw ProfileSrcException();
    log_walk(kReadEvents, true, name);
    // A folder that is there already (read straight into a live tree) takes what is read, so that no two folders of
    // one name hide each other.
    if (FolderNode* existing = folder.folders.find(name); existing) {
      existing->addSourceId(sourceId);
      read_source_folder(source, sourceId, *existing, depth + 1);
    } else {
      const FolderPtr child = FolderPtr::make(name, State::Clean, &folder);
      child->sourceIds.push_back(sourceId);
      read_source_folder(source, sourceId, *child, depth + 1);
      if (!child->empty()) folder.folders.append(child);
    }
    log_walk(kReadEvents, false, name);
  }
}

/// Whether the writing walk for the source of `ids` writes the entry. Defaults are kept in memory, but those that
/// belong to no source. Empty names, which end a list in a file, are left in memory only.
bool is_written(const ValueEntry& entry, const IdSet& ids) {
  if (entry.name.empty() || !contains(ids, entry.sourceId)) return false;
  return entry.state != State::Transient || entry.sourceId == kProfileSrcNull;
}

/// The same for a folder: one that was made only to hold something is left out.
bool is_written(const FolderNode& folder, const IdSet& ids) {
  if (folder.name.empty() || folder.state == State::Transient) return false;
  return std::ranges::any_of(folder.sourceIds, [&ids](const GUID& id) { return contains(ids, id); });
}

/// Whether the writing walk for the source of `ids` writes anything as changed, or a deletion. Otherwise what it writes
/// is what a merge has just taken from the source.
bool writes_changes(const IdSet& ids, const FolderNode& folder, int32_t depth = 0) {
  if (!folder.deletedValues.empty() || !folder.deletedFolders.empty()) return true;
  if (std::ranges::any_of(folder.values, [&](const EntryPtr& entry) {
        return entry->state != State::Clean && is_written(*entry, ids);
      })) {
    return true;
  }
  return depth < kMaxStoredValueDepth && std::ranges::any_of(folder.folders, [&](const FolderPtr& child) {
           return is_written(*child, ids) && (child->state != State::Clean || writes_changes(ids, *child, depth + 1));
         });
}

/// Folders deeper than a reader accepts are left in memory only.
///
/// `read` is the same folder as the source held it when the save read it, if it held it. A value that this tree holds
/// under an ID that isn't written there, or as a default kept in memory, keeps there what the source held under that
/// name, in the letters that it held: the tree never wrote it, so it is another writer's.
void write_source_folder(IProfileSrc& source, const IdSet& ids, const FolderNode& folder, const FolderNode* read,
                         int32_t depth = 0) {
  for (const EntryPtr& entry : folder.values) {
    if (is_written(*entry, ids)) {
      source.putValue(entry->name, entry->value, entry->state != State::Clean);
    } else if (const ValueEntry* held = read && !entry->name.empty() ? read->values.find(entry->name) : nullptr) {
      source.putValue(held->name, held->value, false);
    }
  }
  for (const WString& name : folder.deletedValues) source.removeValue(name);
  if (depth < kMaxStoredValueDepth) {
    for (const FolderPtr& child : folder.folders) {
      if (!is_written(*child, ids)) continue;
      log_walk(kWriteEvents, true, child->name);
      source.putSubFolder(child->name);
      write_source_folder(source, ids, *child, read ? read->folders.find(child->name) : nullptr, depth + 1);
      log_walk(kWriteEvents, false, child->name);
      source.endSubFolder();
    }
  }
  for (const WString& name : folder.deletedFolders) {
    // A folder made again under the name has just been written in place of what the source held.
    const FolderNode* remade = folder.folders.find(name);
    if (!remade || !is_written(*remade, ids) || depth >= kMaxStoredValueDepth) source.removeSubFolder(name);
  }
}

bool has_repeats(const FolderNode& folder) {
  if (folder.values.hasRepeats() || folder.folders.hasRepeats()) return true;
  return std::ranges::any_of(folder.folders, [](const FolderPtr& child) { return has_repeats(*child); });
}

/// What a merge without the save flag makes of an empty folder that has deleted nothing, when no name of the read
/// tree stands for two items: the read tree itself. It is taken over whole, rather than looked up name by name.
bool take_whole(FolderNode& live, FolderNode& read, bool saving) {
  if (saving || !live.empty() || !live.deletedValues.empty() || !live.deletedFolders.empty() || has_repeats(read)) {
    return false;
  }
  live.values.takeOver(read.values);
  live.folders.takeOver(read.folders);
  for (const EntryPtr& entry : live.values) entry->owner = &live;
  for (const FolderPtr& folder : live.folders) folder->parent = &live;
  return true;
}

/// Ends a merge for a save: what was clean here and is gone from the source was removed by another writer.
void drop_removed(FolderNode& live, const IdSet& ids) {
  live.values.removeIf([&ids](const ValueEntry& entry) { return entry.merge && contains(ids, entry.sourceId); },
                       [](ValueEntry* gone) { gone->owner = nullptr; });
  live.folders.removeIf(
      [&ids](FolderNode& folder) {
        // A folder that is clean at its own level goes with whatever it holds, changed or not: a change made since the
        // save that made it clean has made it changed again.
        if (!folder.merge) return false;
        folder.sourceIds.erase(std::remove_if(folder.sourceIds.begin(), folder.sourceIds.end(),
                                              [&ids](const GUID& id) { return contains(ids, id); }),
                               folder.sourceIds.end());
        return folder.sourceIds.empty();
      },
      [](FolderNode* gone) { gone->retire(); });
}

/// Consumes `read`, but for a save.
void merge(FolderNode& live, FolderNode& read, const IdSet& ids, bool saving) {
  if (take_whole(live, read, saving)) return;
  if (saving) {
    for (const EntryPtr& entry : live.values) entry->merge = entry->state == State::Clean;
    for (const FolderPtr& folder : live.folders) folder->merge = folder->state == State::Clean;
  }
  for (const EntryPtr& incoming : read.values) {
    if (live.deletedValues.contains(incoming->name)) continue;
    if (ValueEntry* entry = live.values.find(incoming->name)) {
      if (entry->state == State::Clean || entry->state == State::Transient) {
        entry->value = incoming->value;
        entry->state = State::Clean;
        entry->merge = false;
      }
    } else {
      const EntryPtr made = EntryPtr::make(incoming->name, incoming->sourceId, State::Clean, &live);
      made->value = incoming->value;
      live.values.append(made);
    }
  }
  for (const FolderPtr& incoming : read.folders) {
    if (live.deletedFolders.contains(incoming->name)) {
      // A folder made again after the deletion stands in the place of this one, which it doesn't take in.
      if (FolderNode* remade = live.folders.find(incoming->name)) remade->merge = false;
      continue;
    }
    if (FolderNode* folder = live.folders.find(incoming->name)) {
      folder->addSourceId(incoming->sourceIds.front());
      if (folder->state == State::Transient) folder->state = State::Clean;
      folder->merge = false;
      merge(*folder, *incoming, ids, saving);
      if (folder->empty()) folder->merge = true;
    } else {
      const FolderPtr made = FolderPtr::make(incoming->name, State::Clean, &live);
      made->sourceIds = incoming->sourceIds;
      merge(*made, *incoming, ids, saving);
      if (!made->empty()) live.folders.append(made);
    }
  }
  if (saving) drop_removed(live, ids);
}

/// Once every source is saved, each holds a folder made again after its deletion in place of what it held under the
/// name, or nothing under it: the name is no longer deleted, so that what other writers put in the folder from now on
/// comes in. Folders deeper than a reader accepts are never written.
void settle_remade(FolderNode& folder, int32_t depth = 0) {
  if (!folder.deletedFolders.empty()) {
    for (const FolderPtr& child : folder.folders) folder.deletedFolders.take(child->name);
  }
  if (depth == kMaxStoredValueDepth) return;
  for (const FolderPtr& child : folder.folders) settle_remade(*child, depth + 1);
}

void purge(FolderNode& folder, const GUID& id, const GUID& ownId) {
  folder.values.removeIf([&](const ValueEntry& entry) { return entry.sourceId == ownId || entry.sourceId == id; },
                         [](ValueEntry* gone) { gone->owner = nullptr; });
  for (const FolderPtr& child : folder.folders) purge(*child, id, ownId);
  folder.folders.removeIf([](const FolderNode& child) { return child.empty(); },
                          [](FolderNode* gone) { gone->retire(); });
  if (const auto found = std::ranges::find(folder.sourceIds, id); found != folder.sourceIds.end()) {
    folder.sourceIds.erase(found);
  }
}

FolderPtr make_root() { return FolderPtr::make(WString(), State::Clean, nullptr); }

class NullMutex final : public Implements<NullMutex, IMutex> {
 public:
  void lock() override {}
  void unlock() override {}
};

class SerialMutex final : public Implements<SerialMutex, IMutex> {
 public:
  void lock() override { mutex_.lock(); }
  void unlock() override { mutex_.unlock(); }

 private:
  IMutexImpl mutex_;
};

class ProfileFolderView final : public Implements<ProfileFolderView, FolderOperations<IProfileFolder>> {
 public:
  ProfileFolderView(FolderPtr folder, InterfacePtr<IMutex> mutex) : Implements(std::move(folder), std::move(mutex)) {}
};

/// A profile whose folder operations lock a `Mutex`.
template <class Mutex>
class Profile final : public ImplementsAggregatable<Profile<Mutex>, FolderOperations<IProfile>> {
  using Operations = FolderOperations<IProfile>;

 public:
  Profile() : Profile::ImplementsAggregatable(make_root(), make<Mutex>()) {}

  ~Profile() {
    if (loaded_) {
      try {
        unload();
      } catch (const Exception& failure) {
        write_exception_to_techlog(failure, u"ProfileException");
      } catch (const std::exception&) {
        // Such as a file too large to hold, or too little memory to save: the changes go with the profile.
      }
    }
    this->folder_->retire();
  }

  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;

  void init(IProfileSrc* source, const GUID& sourceId) override {
    if (!source) return detachSource(sourceId);
    if (Attached* attached = find(source)) {
      ++attached->uses;
    } else {
      sources_.push_back({InterfacePtr<IProfileSrc>(source), 1, create_UUID()});
    }
    ids_.insert_or_assign(sourceId, InterfacePtr<IProfileSrc>(source));
  }

  void detachSource(const GUID& sourceId) override {
    const auto id = ids_.find(sourceId);
    if (id == ids_.end()) return;
    const auto attached =
        std::ranges::find_if(sources_, [&](const Attached& a) { return same(a.source.get(), id->second.get()); });
    if (attached != sources_.end() && --attached->uses == 0) sources_.erase(attached);
    ids_.erase(id);
  }

  void load() override {
    if (loaded_) return;
    for (const Attached& attached : halvo::Vector<Attached>(sources_)) {
      const FolderPtr read = readWhole(attached);
      merge(*this->folder_, *read, idsOf(attached), false);
    }
    loaded_ = true;
  }

  void save() override {
    const halvo::Vector<Attached> sources(sources_);
    for (const Attached& attached : sources) saveTo(attached);
    for (const Attached& attached : sources) markClean(idsOf(attached));
    settle_remade(*this->folder_);
  }

  void unload() override {
    if (!loaded_) return;
    save();
    std::exchange(this->folder_, make_root())->retire();
    for (Attached& attached : sources_) attached.savedEdits = 0;
    loaded_ = false;
  }

  void registerSourceKey(const WString& key, const GUID& sourceId) override {
    IdSet& ids = keyIds(key);
    if (!contains(ids, sourceId)) ids.push_back(sourceId);
  }

  void relocateSources(const WString& key, const Value& value) override {
    const auto found = std::ranges::find_if(keys_, [&](const auto& item) { return item.first.view() == key.view(); });
    WString text;
    if (found == keys_.end() || found->second.empty() || !value.getString(text)) return;
    for (const GUID& id : IdSet(found->second)) {
      purgeId(id);
      const auto attached = ids_.find(id);
      if (attached == ids_.end()) continue;
      const InterfacePtr<IProfileSrc> source = attached->second;
      const auto located = query<IProfileSrcPath>(source);
      URL before;
      if (located) {
        located->url(before);
        located->substitute(text);
      }
      source->removeFile();
      if (located) {
        source->reset();
        source->setPath(before.content());
        source->setDefaultPath(WString());
      }
      closingOnFailure(*source, [&] {
        source->openRead();
        read_source_folder(*source, id, *this->folder_);
        source->commit();
      });
    }
  }

 private:
  struct Attached {
    InterfacePtr<IProfileSrc> source;
    int32_t uses;
    GUID ownId;
    /// The root's count of edits that the last write of the source took in.
    uint64_t savedEdits = 0;
  };

  static bool same(IUnknown* a, IUnknown* b) { return query<IUnknown>(a) == query<IUnknown>(b); }

  Attached* find(IProfileSrc* source) {
    const auto found = std::ranges::find_if(sources_, [&](const Attached& a) { return same(a.source.get(), source); });
    return found == sources_.end() ? nullptr : &*found;
  }

  IdSet idsOf(const Attached& attached) const {
    IdSet ids{attached.ownId};
    for (const auto& [id, source] : ids_) {
      if (same(source.get(), attached.source.get()) && !contains(ids, id)) ids.push_back(id);
    }
    return ids;
  }

  IdSet& keyIds(const WString& key) {
    for (auto& [name, ids] : keys_) {
      if (name.view() == key.view()) return ids;
    }
    return keys_.emplace_back(key, IdSet()).second;
  }

  /// A source that fails is closed, so that the next load or save can open it again.
  static void closingOnFailure(IProfileSrc& source, auto work) {
    try {
      work();
    } catch (...) {
      try {
        source.reset();
      } catch (const Exception&) {
        // The first failure is the one to report.
      }
      throw;
    }
  }

  /// Reads the source, merges it and writes the tree's share of it. A write that another saver got in before is tried
  /// again, on a new read, for a while; the source is then locked from that read on, so that a saver that saves back
  /// to back can't get in before every new write. A failure leaves the tree's changes where they are, for the next
  /// save.
  ///
  /// When no folder operation has changed the tree since the source was last saved, and the share holds no change
  /// and no deletion once merged, the share is what the source holds already: it is not written, and the source is
  /// not locked, so that releasing a profile that was only read doesn't wait for a busy saver.
  void saveTo(const Attached& attached) {
    const IdSet ids = idsOf(attached);
    IProfileSrc& source = *attached.source;
    const auto contention = query<ISaveContention>(attached.source);
    bool overtaken = false;
    patiently([&](bool last) {
      bool writing = false;
      try {
        closingOnFailure(source, [&] {
          if (overtaken) contention->holdLock();
          // Changes made from here on are left for the next save.
          const uint64_t edits = this->folder_->edits.load(std::memory_order_relaxed);
          const FolderPtr read = readWhole(attached);
          merge(*this->folder_, *read, ids, true);
          if (edits == attached.savedEdits && !writes_changes(ids, *this->folder_)) {
            // Lets go of a lock held from the read.
            if (overtaken) source.reset();
            return;
          }
          writing = true;
          source.openWrite();
          write_source_folder(source, ids, *this->folder_, read.get());
          source.commit();
          if (Attached* saved = find(attached.source.get())) saved->savedEdits = edits;
        });
        return true;
      } catch (const ProfileSrcException&) {
        if (last || !writing || !contention || !contention->metAnotherSaver()) throw;
        overtaken = true;
        return false;
      }
    });
  }

  FolderPtr readWhole(const Attached& attached) {
    FolderPtr read = make_root();
    IProfileSrc& source = *attached.source;
    closingOnFailure(source, [&] {
      source.openRead();
      read_source_folder(source, attached.ownId, *read);
      source.commit();
    });
    return read;
  }

  /// Only the root's own level: below it, what was written keeps its state.
  void markClean(const IdSet& ids) {
    FolderNode& root = *this->folder_;
    for (const EntryPtr& entry : root.values) {
      // An empty name isn't written, so it must not pass for what the source holds.
      if (!entry->name.empty() && contains(ids, entry->sourceId) && entry->state != State::Transient) {
        entry->state = State::Clean;
      }
    }
    for (const FolderPtr& folder : root.folders) {
      if (folder->name.empty() || folder->state == State::Transient) continue;
      if (std::ranges::any_of(folder->sourceIds, [&ids](const GUID& id) { return contains(ids, id); })) {
        folder->state = State::Clean;
      }
    }
  }

  void purgeId(const GUID& id) {
    const auto attached = ids_.find(id);
    if (attached == ids_.end()) return;
    if (const Attached* source = find(attached->second.get())) purge(*this->folder_, id, source->ownId);
  }

  halvo::UnorderedMap<GUID, InterfacePtr<IProfileSrc>, std::hash<GUID>, std::equal_to<>> ids_;
  halvo::Vector<Attached> sources_;
  halvo::Vector<std::pair<WString, IdSet>> keys_;
  bool loaded_ = false;
};

const ClassEntry<Profile<NullMutex>> kProfileBaseClass{kProfileBaseClsid};
const ServiceEntry<Profile<SerialMutex>, IProfile> kProcessProfileClass{kProcessProfileClsid};
const ExceptionClass<ProfileSrcException> kProfileSrcExceptionClass;

}  // namespace

InterfacePtr<IProfileFolder> make_folder_view(FolderNode* folder, IMutex* mutex) {
  return make<ProfileFolderView>(FolderPtr(folder), InterfacePtr<IMutex>(mutex));
}

}  // namespace profile

namespace {

/// Makes the folder and those above it that are missing, each for its owner alone; one that exists keeps its mode.
void create_private_folders(std::u16string_view path) {
  const URL folder(u"file", path);
  const std::string native = native_path_of(folder);
  if (platform::FileStatus status; platform::file_status(native, platform::Links::Follow, status) == 0) return;
  if (const size_t parent = path.find_last_of(u"/\\"); parent != 0 && parent != std::u16string_view::npos) {
    create_private_folders(path.substr(0, parent));
  }
  const platform::ErrorCode error = platform::create_folder(native, true);
  if (error != 0 && error != platform::kErrorAlreadyExists) throw_file_exception(folder, static_cast<int32_t>(error));
}

/// Makes the folders of a profile file, which may hold a secret, for their owner alone.
void create_profile_folder(const URL& file) {
  const WString path = file.filePath();
  const std::u16string_view trimmed = path.view().substr(0, path.view().find_last_not_of(u"/\\") + 1);
  if (!trimmed.empty()) create_private_folders(trimmed);
  // Refuses a name that is no folder.
  file_system().createDirectory(URL(u"file", path));
}

}  // namespace

InterfacePtr<IProfile> open_specific_profile(const URL& url, const GUID& sourceId) {
  create_profile_folder(url);
  const auto source = create_instance<IProfileSrc>(kFileProfileSrcClsid);
  auto profile = create_instance<IProfile>(kProfileBaseClsid);
  if (!source || !profile) throw_illegal_state();
  source->setPath(url.content());
  profile->init(source.get(), sourceId);
  profile->load();
  return profile;
}

}  // namespace vorn
