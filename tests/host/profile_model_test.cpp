#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <strings.h>

#include <tsu/utf8.h>
#include <vorn/host/settings/profile.h>
#include <vorn/scom/instances.h>
#include <vorn/values/value.h>

#include "host/profile_fixture.h"
#include "support/child_process.h"

namespace vorn::test {
namespace {

/// The IDs that the writers use: one under which every writer's file is attached, one under which only the last
/// writer's is, and one that no source has. The second writer's file is attached under kProfileSrcNull too.
constexpr GUID kSource = "2b7f1c90-4e3d-4a58-8c61-9d0e2f3a4b01"_guid;
constexpr GUID kOther = "2b7f1c90-4e3d-4a58-8c61-9d0e2f3a4b02"_guid;
constexpr GUID kStranger = "2b7f1c90-4e3d-4a58-8c61-9d0e2f3a4b03"_guid;
constexpr GUID kIds[] = {kSource, kOther, kStranger, kProfileSrcNull};

using Path = std::vector<std::string>;

bool same_name(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

template <class Items>
auto find_named(Items& items, const std::string& name) {
  return std::ranges::find_if(items, [&](const auto& item) { return same_name(item->name, name); });
}

/// What a file holds, as a source reads it: values and folders in their order, empty folders included.
struct Stored {
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<std::pair<std::string, Stored>> folders;
};

std::string shown(const Stored& stored, int indent = 0) {
  std::string text;
  for (const auto& [name, value] : stored.values) text += std::string(indent, ' ') + name + "=" + value + "\n";
  for (const auto& [name, child] : stored.folders) {
    text += std::string(indent, ' ') + name + "/\n" + shown(child, indent + 1);
  }
  return text;
}

// A plain model of a profile and of the merging saves of several writers on one file, written from the rules of
// profiles alone. The library parts from those rules on purpose in three places, which the model follows, marked
// "(departure 1)", "(departure 2)" and "(departure 3)":
//
// 1. The rules write the file at every save. The library writes it only when a folder operation has changed what a
//    save writes since the file was last written, or when the merged tree still holds something changed or deleted
//    that the save writes; otherwise what it would write is what the file holds already, and releasing a profile that
//    was only read neither locks nor writes it. edit() marks the changes that count, and skipsWrite() is the rule.
// 2. The rules drop from the file a value that the writer holds under an ID that isn't written there, or as a default
//    that is kept in memory, although the writer never wrote it. The library writes in its place what the file held
//    under that name when the save read it, in the file's letters: see write().
// 3. The rules take a deleted folder's name out of the deleted names when a folder of that name is made again, so that
//    the next save merges into the new folder what the file held under the name, which the deletion removed. The
//    library keeps the name deleted, and the new folder out of the merge, until a save has written it in place of
//    what the file held: see forgetsDeletion() and settle().

enum class State { Clean, Transient, Modified };

struct Entry {
  std::string name;
  /// Empty for the Undefined value; the writers only ever store other texts.
  std::string value;
  GUID id;
  State state;
  bool flag = false;
};

struct NameSet {
  std::vector<std::string> names;

  bool has(const std::string& name) const {
    return std::ranges::any_of(names, [&](const std::string& item) { return same_name(item, name); });
  }
  void add(const std::string& name) {
    if (!has(name)) names.push_back(name);
  }
  bool take(const std::string& name) {
    const auto found = std::ranges::find_if(names, [&](const std::string& item) { return same_name(item, name); });
    if (found == names.end()) return false;
    names.erase(found);
    return true;
  }
};

struct Folder {
  std::string name;
  std::vector<GUID> ids;
  State state = State::Clean;
  Folder* parent = nullptr;
  std::vector<std::unique_ptr<Entry>> values;
  std::vector<std::unique_ptr<Folder>> folders;
  NameSet deletedValues;
  NameSet deletedFolders;
  bool flag = false;

  bool empty() const { return values.empty() && folders.empty(); }

  Entry* value(const std::string& wanted) const {
    const auto found = find_named(values, wanted);
    return found == values.end() ? nullptr : found->get();
  }
  Folder* folder(const std::string& wanted) const {
    const auto found = find_named(folders, wanted);
    return found == folders.end() ? nullptr : found->get();
  }
  Folder* add(const std::string& named, std::vector<GUID> with, State as) {
    auto made = std::make_unique<Folder>();
    made->name = named;
    made->ids = std::move(with);
    made->state = as;
    made->parent = this;
    folders.push_back(std::move(made));
    return folders.back().get();
  }
  bool addId(const GUID& id) {
    if (std::ranges::find(ids, id) != ids.end()) return false;
    ids.push_back(id);
    return true;
  }
  void markUp() {
    for (Folder* at = this; at; at = at->parent) at->state = State::Modified;
  }
};

/// The whole tree, as the indexed operations show it.
Stored snapshot(const Folder& folder) {
  Stored stored;
  for (const auto& entry : folder.values) stored.values.emplace_back(entry->name, entry->value);
  for (const auto& child : folder.folders) stored.folders.emplace_back(child->name, snapshot(*child));
  return stored;
}

/// One writer's profile on the shared file: its tree, and the IDs of its one source.
class ModelProfile {
 public:
  ModelProfile(const std::vector<GUID>& attachedUnder, Stored& file) : file_(file) {
    static uint32_t made = 0;
    GUID own;
    own.Data1 = ++made;
    ids_.push_back(own);
    ids_.insert(ids_.end(), attachedUnder.begin(), attachedUnder.end());
    root_->state = State::Clean;
  }

  Folder& root() const { return *root_; }

  void setValue(const Path& path, const GUID& id, const std::string& text) {
    Folder& parent = makeParent(path, id);
    Entry& entry = makeEntry(parent, path.back(), id);
    entry.value = text;
    entry.state = State::Modified;
    parent.markUp();
    edit();
  }

  void setDefault(const Path& path, const GUID& id, const std::string& text) {
    Folder& parent = makeParent(path, id);
    Entry& entry = makeEntry(parent, path.back(), id);
    if (entry.state != State::Transient) return;
    entry.value = text;
    if (entry.id == kProfileSrcNull) edit();
  }

  const Entry* read(const Path& path) {
    Folder* parent = walk(path);
    return parent ? parent->value(path.back()) : nullptr;
  }

  bool update(const Path& path, const std::string& text) {
    Folder* parent = walk(path);
    Entry* entry = parent ? parent->value(path.back()) : nullptr;
    if (!entry) return false;
    entry->value = text;
    entry->state = State::Modified;
    parent->markUp();
    edit();
    return true;
  }

  void deleteValue(const Path& path) {
    Folder* parent = walk(path);
    if (Entry* entry = parent ? parent->value(path.back()) : nullptr) removeEntry(*parent, entry);
  }

  void createFolder(const Path& path, const GUID& id) {
    Folder* at = root_.get();
    for (const std::string& name : path) {
      Folder* child = at->folder(name);
      if (!child) {
        forgetsDeletion(*at, name);
        child = at->add(name, {id}, State::Transient);
      } else if (child->addId(id)) {
        edit();
      }
      at = child;
    }
  }

  /// Null when a folder of the path is missing.
  Folder* folder(const Path& path) {
    Folder* parent = walk(path);
    return parent ? parent->folder(path.back()) : nullptr;
  }

  void deleteFolder(const Path& path) {
    Folder* parent = walk(path);
    if (Folder* gone = parent ? parent->folder(path.back()) : nullptr) removeFolder(*parent, gone, true);
  }

  void setValueAt(Folder& folder, size_t index, const std::string& text) {
    Entry& entry = *folder.values[index];
    entry.value = text;
    if (entry.state == State::Clean) entry.state = State::Modified;
    folder.markUp();
    edit();
  }

  void deleteValueAt(Folder& folder, size_t index) { removeEntry(folder, folder.values[index].get()); }
  void deleteFolderAt(Folder& folder, size_t index) { removeFolder(folder, folder.folders[index].get(), false); }

  void load() {
    const std::unique_ptr<Folder> read = readFile();
    merge(*root_, *read, false);
  }

  void save() {
    const std::unique_ptr<Folder> read = readFile();
    merge(*root_, *read, true);
    if (!skipsWrite()) {
      Stored written;
      write(*root_, read.get(), written);
      file_ = std::move(written);
      edited_ = false;
    }
    markClean();
    settle(*root_);
  }

 private:
  bool inSet(const GUID& id) const { return std::ranges::find(ids_, id) != ids_.end(); }

  bool written(const Entry& entry) const {
    return inSet(entry.id) && (entry.state != State::Transient || entry.id == kProfileSrcNull);
  }
  bool written(const Folder& folder) const {
    return folder.state != State::Transient &&
           std::ranges::any_of(folder.ids, [&](const GUID& id) { return inSet(id); });
  }

  /// (departure 1) A change that a save writes.
  void edit() { edited_ = true; }

  /// (departure 3) Whether the name of a folder made again was deleted; the rules take it out of the deleted names.
  static bool forgetsDeletion(const Folder& folder, const std::string& name) { return folder.deletedFolders.has(name); }

  /// (departure 3) Once saved, a folder made again stands in the file in place of what the file held under its name.
  static void settle(Folder& folder) {
    for (const auto& child : folder.folders) {
      folder.deletedFolders.take(child->name);
      settle(*child);
    }
  }

  /// (departure 1)
  bool skipsWrite() const { return !edited_ && !writesChanges(*root_); }

  bool writesChanges(const Folder& folder) const {
    if (!folder.deletedValues.names.empty() || !folder.deletedFolders.names.empty()) return true;
    if (std::ranges::any_of(folder.values,
                            [&](const auto& entry) { return entry->state != State::Clean && written(*entry); })) {
      return true;
    }
    return std::ranges::any_of(folder.folders, [&](const auto& child) {
      return written(*child) && (child->state != State::Clean || writesChanges(*child));
    });
  }

  /// The path walk that creates, up to the folder of the last name.
  Folder& makeParent(const Path& path, const GUID& id) {
    Folder* at = root_.get();
    for (size_t level = 0; level + 1 < path.size(); ++level) {
      Folder* child = at->folder(path[level]);
      if (!child) {
        const bool wasDeleted = forgetsDeletion(*at, path[level]);
        child = at->add(path[level], {id}, wasDeleted ? State::Modified : State::Transient);
        if (wasDeleted) edit();
      } else {
        const bool added = child->addId(id);
        if (added || child->state == State::Clean) edit();
        if (child->state == State::Clean) child->state = State::Modified;
      }
      at = child;
    }
    return *at;
  }

  Entry& makeEntry(Folder& folder, const std::string& name, const GUID& id) {
    if (Entry* found = folder.value(name)) return *found;
    const bool wasDeleted = folder.deletedValues.take(name);
    folder.values.push_back(
        std::make_unique<Entry>(Entry{name, "", id, wasDeleted ? State::Modified : State::Transient}));
    if (wasDeleted) edit();
    return *folder.values.back();
  }

  /// The walk that creates nothing; null when a folder is missing.
  Folder* walk(const Path& path) {
    Folder* at = root_.get();
    for (size_t level = 0; at && level + 1 < path.size(); ++level) at = at->folder(path[level]);
    return at;
  }

  void removeEntry(Folder& folder, Entry* entry) {
    if (entry->state != State::Transient) {
      folder.deletedValues.add(entry->name);
      folder.markUp();
      edit();
    }
    std::erase_if(folder.values, [&](const auto& item) { return item.get() == entry; });
  }

  void removeFolder(Folder& parent, Folder* gone, bool changesStates) {
    if (gone->state != State::Transient) {
      parent.deletedFolders.add(gone->name);
      edit();
    }
    if (changesStates) {
      parent.markUp();
      edit();
    }
    std::erase_if(parent.folders, [&](const auto& item) { return item.get() == gone; });
  }

  /// The reading walk, with the own ID; a folder that holds nothing is dropped.
  std::unique_ptr<Folder> readFile() const {
    auto root = std::make_unique<Folder>();
    read(file_, *root);
    return root;
  }

  void read(const Stored& stored, Folder& folder) const {
    for (const auto& [name, value] : stored.values) {
      folder.values.push_back(std::make_unique<Entry>(Entry{name, value, ids_.front(), State::Clean}));
    }
    for (const auto& [name, child] : stored.folders) {
      Folder* made = folder.add(name, {ids_.front()}, State::Clean);
      read(child, *made);
      if (made->empty()) folder.folders.pop_back();
    }
  }

  void merge(Folder& live, Folder& read, bool saving) {
    if (saving) {
      for (const auto& entry : live.values) entry->flag = entry->state == State::Clean;
      for (const auto& child : live.folders) child->flag = child->state == State::Clean;
    }
    for (const auto& incoming : read.values) {
      if (live.deletedValues.has(incoming->name)) continue;
      if (Entry* entry = live.value(incoming->name)) {
        if (entry->state != State::Modified) {
          entry->value = incoming->value;
          entry->state = State::Clean;
          entry->flag = false;
        }
      } else {
        live.values.push_back(
            std::make_unique<Entry>(Entry{incoming->name, incoming->value, incoming->id, State::Clean}));
      }
    }
    for (const auto& incoming : read.folders) {
      if (live.deletedFolders.has(incoming->name)) {
        // (departure 3)
        if (Folder* remade = live.folder(incoming->name)) remade->flag = false;
        continue;
      }
      if (Folder* folder = live.folder(incoming->name)) {
        folder->addId(incoming->ids.front());
        if (folder->state == State::Transient) folder->state = State::Clean;
        folder->flag = false;
        merge(*folder, *incoming, saving);
        if (folder->empty()) folder->flag = true;
      } else {
        Folder* made = live.add(incoming->name, incoming->ids, State::Clean);
        merge(*made, *incoming, saving);
        if (made->empty()) live.folders.pop_back();
      }
    }
    if (!saving) return;
    for (size_t index = live.values.size(); index-- > 0;) {
      if (live.values[index]->flag && inSet(live.values[index]->id)) live.values.erase(live.values.begin() + index);
    }
    for (size_t index = live.folders.size(); index-- > 0;) {
      Folder& folder = *live.folders[index];
      if (!folder.flag) continue;
      std::erase_if(folder.ids, [&](const GUID& id) { return inSet(id); });
      if (folder.ids.empty()) live.folders.erase(live.folders.begin() + index);
    }
  }

  /// The writing walk. `read` is the same folder as the save read it from the file, if the file held it.
  void write(const Folder& folder, const Folder* read, Stored& out) const {
    for (const auto& entry : folder.values) {
      if (written(*entry)) {
        out.values.emplace_back(entry->name, entry->value);
      } else if (const Entry* held = read ? read->value(entry->name) : nullptr) {
        // (departure 2)
        out.values.emplace_back(held->name, held->value);
      }
    }
    for (const auto& child : folder.folders) {
      if (!written(*child)) continue;
      out.folders.emplace_back(child->name, Stored());
      write(*child, read ? read->folder(child->name) : nullptr, out.folders.back().second);
    }
  }

  /// After a save, the root's own level only.
  void markClean() {
    for (const auto& entry : root_->values) {
      if (inSet(entry->id) && entry->state != State::Transient) entry->state = State::Clean;
    }
    for (const auto& child : root_->folders) {
      if (written(*child)) child->state = State::Clean;
    }
  }

  Stored& file_;
  std::unique_ptr<Folder> root_ = std::make_unique<Folder>();
  std::vector<GUID> ids_;
  bool edited_ = false;
};

// The driver: writers on one file, each a profile of the library and a profile of the model, given the same steps.

enum class Kind {
  Set,
  Default,
  Update,
  Delete,
  Read,
  CreateFolder,
  DeleteFolder,
  SetAt,
  DeleteAt,
  DeleteFolderAt,
  Save,
  Reopen
};

/// How often each kind of step comes, and its name in a failure's message.
struct KindOfStep {
  Kind kind;
  double weight;
  const char* name;
};
constexpr KindOfStep kKinds[] = {
    {Kind::Set, 24, "set"},
    {Kind::Default, 10, "default"},
    {Kind::Update, 8, "update"},
    {Kind::Delete, 8, "delete"},
    {Kind::Read, 8, "read"},
    {Kind::CreateFolder, 5, "create folder"},
    {Kind::DeleteFolder, 7, "delete folder"},
    {Kind::SetAt, 3, "set at"},
    {Kind::DeleteAt, 3, "delete at"},
    {Kind::DeleteFolderAt, 3, "delete folder at"},
    {Kind::Save, 14, "save"},
    {Kind::Reopen, 4, "close and reopen"},
};

struct Step {
  int writer;
  Kind kind;
  Path path;
  GUID id;
  uint32_t pick;
  std::string text;
};

std::string joined(const Path& path) {
  std::string text;
  for (const std::string& name : path) text += (text.empty() ? "" : "/") + name;
  return text;
}

std::string shown(const Step& step) {
  const auto kind = std::ranges::find(kKinds, step.kind, &KindOfStep::kind);
  return "writer " + std::to_string(step.writer) + " " + kind->name + " " + joined(step.path) + " " + step.text;
}

/// The steps of one run: paths of one to three names from a small pool, in any letter case, so that they meet.
std::vector<Step> plan(uint32_t seed, int writers, int steps) {
  static constexpr const char* kNames[] = {"alpha", "Beta", "gamma", "delta"};
  std::mt19937 random(seed);
  std::vector<double> weights;
  for (const KindOfStep& kind : kKinds) weights.push_back(kind.weight);
  std::discrete_distribution<size_t> kinds(weights.begin(), weights.end());
  std::vector<Step> planned;
  for (int index = 0; index < steps; ++index) {
    Step step{static_cast<int>(random() % writers), kKinds[kinds(random)].kind,      {},
              kIds[random() % std::size(kIds)],     static_cast<uint32_t>(random()), "v" + std::to_string(index)};
    step.path.resize(1 + random() % 3);
    for (std::string& name : step.path) {
      name = kNames[random() % std::size(kNames)];
      for (char& letter : name) {
        if (random() % 4 == 0) letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
      }
    }
    planned.push_back(std::move(step));
  }
  return planned;
}

/// The IDs under which each writer's profile is attached to the file.
const std::vector<GUID> kAttached[] = {{kSource}, {kSource, kProfileSrcNull}, {kOther}};

/// The folder that the indexed operations of a step act on: the first folder of a longer path, else the root.
Path view_of(const Step& step) { return step.path.size() > 1 ? Path{step.path.front()} : Path{}; }

/// What the model answers to a step, then the tree it holds.
std::string act(std::unique_ptr<ModelProfile>& model, const Step& step, Stored& file) {
  ModelProfile& profile = *model;
  std::string answer;
  const Path view = view_of(step);
  Folder* folder = view.empty() ? &profile.root() : profile.folder(view);
  switch (step.kind) {
    case Kind::Set:
      profile.setValue(step.path, step.id, step.text);
      break;
    case Kind::Default:
      profile.setDefault(step.path, step.id, step.text);
      break;
    case Kind::Update:
      answer = profile.update(step.path, step.text) ? "true" : "false";
      break;
    case Kind::Delete:
      profile.deleteValue(step.path);
      break;
    case Kind::Read: {
      const Entry* entry = profile.read(step.path);
      answer = entry ? entry->value : "<none>";
      break;
    }
    case Kind::CreateFolder:
      profile.createFolder(step.path, step.id);
      break;
    case Kind::DeleteFolder:
      profile.deleteFolder(step.path);
      break;
    case Kind::SetAt:
    case Kind::DeleteAt:
      if (!folder || folder->values.empty()) break;
      answer = folder->values[step.pick % folder->values.size()]->name;
      if (step.kind == Kind::SetAt) {
        profile.setValueAt(*folder, step.pick % folder->values.size(), step.text);
      } else {
        profile.deleteValueAt(*folder, step.pick % folder->values.size());
      }
      break;
    case Kind::DeleteFolderAt:
      if (!folder || folder->folders.empty()) break;
      answer = folder->folders[step.pick % folder->folders.size()]->name;
      profile.deleteFolderAt(*folder, step.pick % folder->folders.size());
      break;
    case Kind::Save:
      profile.save();
      break;
    case Kind::Reopen:
      profile.save();
      model = std::make_unique<ModelProfile>(kAttached[step.writer], file);
      model->load();
      break;
  }
  return answer + "\n" + shown(snapshot(model->root()));
}

/// The whole tree of a profile folder, through the indexed operations.
Stored contents(IProfileFolder& folder) {
  Stored stored;
  for (uint32_t index = 0; index < folder.getValueCount(); ++index) {
    WString name;
    WString text;
    folder.getValueNameAt(index, name);
    folder.readValueAt(index, text);
    stored.values.emplace_back(utf8(name), utf8(text));
  }
  for (uint32_t index = 0; index < folder.getFolderCount(); ++index) {
    const InterfacePtr<IProfileFolder> child = folder.getFolderAt(index);
    stored.folders.emplace_back(utf8(child->getName()), contents(*child));
  }
  return stored;
}

/// What a file holds, read straight through a source.
Stored stored_in(IProfileSrc& source) {
  Stored stored;
  source.beginValues();
  WString name;
  for (Value value; source.getValue(name, value); value = Value()) {
    WString text;
    value.getString(text);
    stored.values.emplace_back(utf8(name), utf8(text));
  }
  source.beginSubFolders();
  while (source.getSubFolder(name)) {
    const std::string folder = utf8(name);
    stored.folders.emplace_back(folder, stored_in(source));
  }
  return stored;
}

InterfacePtr<IProfile> open_writer(int writer, const URL& file) {
  if (kAttached[writer].size() == 1) return open_specific_profile(file, kAttached[writer].front());
  auto profile = create_instance<IProfile>(kProfileBaseClsid);
  const auto source = create_instance<IProfileSrc>(kFileProfileSrcClsid);
  source->setPath(WString(file.content()));
  for (const GUID& id : kAttached[writer]) profile->init(source.get(), id);
  profile->load();
  return profile;
}

/// What the library answers to a step, then the tree it holds.
std::string act(InterfacePtr<IProfile>& profile, const Step& step, const URL& file) {
  std::string answer;
  const WString path = tsu::from_utf8(joined(step.path));
  const Value value(tsu::from_utf8(step.text));
  const Path view = view_of(step);
  const InterfacePtr<IProfileFolder> folder =
      view.empty() ? InterfacePtr<IProfileFolder>(profile) : profile->getFolder(tsu::from_utf8(view.front()));
  switch (step.kind) {
    case Kind::Set:
      profile->setValue(path, step.id, value);
      break;
    case Kind::Default:
      profile->setDefault(path, step.id, value);
      break;
    case Kind::Update:
      answer = profile->updateValue(path, value) ? "true" : "false";
      break;
    case Kind::Delete:
      profile->deleteValue(path);
      break;
    case Kind::Read: {
      WString text(u"<none>");
      profile->readValue(path, text);
      answer = utf8(text);
      break;
    }
    case Kind::CreateFolder:
      profile->createFolder(path, step.id);
      break;
    case Kind::DeleteFolder:
      profile->deleteFolder(path);
      break;
    case Kind::SetAt:
    case Kind::DeleteAt: {
      if (!folder || folder->getValueCount() == 0) break;
      const uint32_t index = step.pick % folder->getValueCount();
      WString name;
      folder->getValueNameAt(index, name);
      answer = utf8(name);
      if (step.kind == Kind::SetAt) {
        folder->setValueAt(index, value);
      } else {
        folder->deleteValueAt(index);
      }
      break;
    }
    case Kind::DeleteFolderAt: {
      if (!folder || folder->getFolderCount() == 0) break;
      const uint32_t index = step.pick % folder->getFolderCount();
      answer = utf8(folder->getFolderAt(index)->getName());
      folder->deleteFolderAt(index);
      break;
    }
    case Kind::Save:
      profile->save();
      break;
    case Kind::Reopen:
      // As releasing it does, but for what it throws.
      profile->unload();
      profile = open_writer(step.writer, file);
      break;
  }
  return answer + "\n" + shown(contents(*profile));
}

/// Requests to a writer besides the numbers of steps.
constexpr int64_t kOpen = -1;
constexpr int64_t kClose = -2;

/// What the library's writer answers to a request, then the tree that it holds; nothing for kOpen and kClose.
std::string serve(InterfacePtr<IProfile>& profile, int writer, const std::vector<Step>& steps, const URL& url,
                  int64_t request) {
  if (request == kOpen) profile = open_writer(writer, url);
  if (request == kClose) profile = nullptr;
  return request >= 0 ? act(profile, steps[request], url) : "";
}

/// One run: the seed of its steps, its number of writers, and the writer that works in a process of its own, if any.
struct Interleaving {
  uint32_t seed;
  int writers;
  int inChild;
};

class ProfileModelTest : public ProfileFileFixture {
 protected:
  /// Gives each writer of the library and of the model the same steps, comparing every answer and tree, and the file
  /// after every save.
  void interleave(const Interleaving& run) {
    std::filesystem::remove(folder.path("p.prf"));
    run_ = run;
    url_ = folder.url("p.prf");
    steps_ = plan(run.seed, run.writers, kSteps);
    child_.reset();
    if (run.inChild >= 0) {
      // Made before any profile is open here.
      child_ = std::make_unique<ChildProcess>([this, profile = InterfacePtr<IProfile>()](int64_t request) mutable {
        std::ofstream(folder.path("answers")) << serve(profile, run_.inChild, steps_, url_, request);
        return int64_t{0};
      });
    }
    profiles_.assign(run.writers, nullptr);
    Stored stored;
    std::vector<std::unique_ptr<ModelProfile>> models;
    for (int writer = 0; writer < run.writers; ++writer) {
      models.push_back(std::make_unique<ModelProfile>(kAttached[writer], stored));
      models.back()->load();
      ASSERT_EQ(answered(writer, kOpen), "");
    }
    const std::string where = "seed " + std::to_string(run.seed) + ", ";
    for (size_t index = 0; index < steps_.size(); ++index) {
      const Step& step = steps_[index];
      ASSERT_EQ(answered(step.writer, static_cast<int64_t>(index)), act(models[step.writer], step, stored))
          << where << "step " << index << ": " << shown(step);
      if (step.kind == Kind::Save || step.kind == Kind::Reopen) {
        ASSERT_EQ(shown(file()), shown(stored)) << where << "step " << index << ": " << shown(step);
      }
    }
    for (int writer = 0; writer < run.writers; ++writer) {
      ASSERT_EQ(answered(writer, kClose), "");
      models[writer]->save();
      ASSERT_EQ(shown(file()), shown(stored)) << where << "writer " << writer << " closed";
    }
  }

 private:
  static constexpr int kSteps = 400;

  std::string answered(int writer, int64_t request) {
    if (writer != run_.inChild) return serve(profiles_[writer], writer, steps_, url_, request);
    if (child_->ask(request) != 0) return "the child failed";
    std::ifstream in(folder.path("answers"));
    return {std::istreambuf_iterator<char>(in), {}};
  }

  /// What the file holds now.
  Stored file() const {
    const auto reader = source();
    reader->openRead();
    Stored stored = stored_in(*reader);
    reader->commit();
    return stored;
  }

  Interleaving run_{};
  URL url_;
  std::vector<Step> steps_;
  std::unique_ptr<ChildProcess> child_;
  std::vector<InterfacePtr<IProfile>> profiles_;
};

TEST_F(ProfileModelTest, WritersOfOneFileAnswerHoldAndSaveWhatAPlainModelDoes) {
  constexpr Interleaving kRuns[] = {{1, 1, -1}, {2, 2, -1}, {3, 3, -1}, {4, 2, 1}, {5, 3, 2},
                                    {6, 3, 0},  {7, 2, -1}, {8, 3, -1}, {9, 2, 0}, {10, 3, 1}};
  for (const Interleaving& run : kRuns) ASSERT_NO_FATAL_FAILURE(interleave(run)) << "seed " << run.seed;
}

TEST_F(ProfileModelTest, ANameThatAFileReadStraightInListsTwiceFindsItsLaterValueUntilThatGoes) {
  // Short folders are searched and long ones mapped: both must agree.
  for (const int count : {3, 12}) {
    std::filesystem::remove_all(folder.path("dir"));
    std::filesystem::create_directories(folder.path("dir"));
    const auto writer = source("dir/XXXX.prf");
    writer->openWrite();
    for (int index = 0; index < count; ++index)
      writer->putValue(tsu::from_utf8("v" + std::to_string(index)), Value(index), true);
    writer->putValue(u"v1", Value(100), true);
    writer->commit();

    const auto profile = create_instance<IProfile>(kProfileBaseClsid);
    const auto moving = source("dir/XXXX.prf");
    const WString path = WString(folder.url("dir/XXXX.prf").fullPathName());
    query<IProfileSrcPath>(moving)->setPlaceholders({{static_cast<uint32_t>(path.length() - 8), 4}});
    profile->init(moving.get(), kSource);
    profile->registerSourceKey(u"key", kSource);
    profile->relocateSources(u"key", Value(u"abcd"));

    EXPECT_EQ(profile->getValueCount(), static_cast<uint32_t>(count + 1)) << count;
    EXPECT_EQ(value(*profile, u"V1"), "100") << count;
    profile->deleteValue(u"v1");
    EXPECT_EQ(profile->getValueCount(), static_cast<uint32_t>(count)) << count;
    EXPECT_EQ(value(*profile, u"v1"), "<none>") << count;
    WString second;
    profile->getValueNameAt(1, second);
    EXPECT_EQ(utf8(second), "v1") << count;
    profile->setValue(u"v1", kSource, Value(7));
    EXPECT_EQ(profile->getValueCount(), static_cast<uint32_t>(count + 1)) << count;
    EXPECT_EQ(value(*profile, u"v1"), "7") << count;
    profile->detachSource(kSource);
  }
}

}  // namespace
}  // namespace vorn::test
