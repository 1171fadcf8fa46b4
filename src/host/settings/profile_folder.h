#pragma once

#include <concepts>

#include <vorn/base/sync/lock_guards.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/calendar/date.h>
#include <vorn/host/settings/profile.h>
#include <vorn/numeric/numeric.h>

#include "host/settings/profile_tree.h"

namespace vorn::profile {

/// A view of `folder` that locks `mutex`.
InterfacePtr<IProfileFolder> make_folder_view(FolderNode* folder, IMutex* mutex);

/// The folder operations on one folder of a profile, for the profile itself and for its views. Each holds the profile's
/// mutex object while it works on the tree; that of a profile which doesn't serialise access does nothing.
template <class Interface>
class FolderOperations : public Interface {
 public:
  FolderOperations(FolderPtr folder, InterfacePtr<IMutex> mutex)
      : folder_(std::move(folder)), mutex_(std::move(mutex)) {}

  WString getName() override {
    const ExclusiveLock lock(*mutex_);
    return folder_->alive() ? folder_->name : WString();
  }

  void setDefault(const WString& path, const GUID& sourceId, const GenericValue& value) override {
    store(path, sourceId, value, true);
  }
  void setValue(const WString& path, const GUID& sourceId, const GenericValue& value) override {
    store(path, sourceId, value, false);
  }

  bool readValue(const WString& path, int32_t& out) override { return readByPath(path, out); }
  bool readValue(const WString& path, uint32_t& out) override { return readByPath(path, out); }
  bool readValue(const WString& path, int16_t& out) override { return readByPath(path, out); }
  bool readValue(const WString& path, uint16_t& out) override { return readByPath(path, out); }
  bool readValue(const WString& path, bool& out) override { return readByPath(path, out); }
  bool readValue(const WString& path, Date& out) override { return readByPath(path, out); }
  bool readValue(const WString& path, Numeric& out) override { return readByPath(path, out); }
  bool readValue(const WString& path, WString& out) override { return readByPath(path, out); }
  bool readValue(const WString& path, GenericValue& out) override {
    return copyOut([&] { return findEntry(path); }, out);
  }

  bool updateValue(const WString& path, const GenericValue& value) override {
    return replace([&] { return findEntry(path); }, value, false);
  }

  void deleteValue(const WString& path) override {
    const ExclusiveLock lock(*mutex_);
    if (ValueEntry* entry = findEntry(path)) deleteEntry(entry);
  }

  uint32_t getValueCount() override {
    const ExclusiveLock lock(*mutex_);
    return folder_->values.size();
  }

  void readValueAt(uint32_t index, int32_t& out) override { readByIndex(index, out); }
  void readValueAt(uint32_t index, uint32_t& out) override { readByIndex(index, out); }
  void readValueAt(uint32_t index, int16_t& out) override { readByIndex(index, out); }
  void readValueAt(uint32_t index, uint16_t& out) override { readByIndex(index, out); }
  bool readValueAt(uint32_t index, bool& out) override { return readByIndex(index, out); }
  bool readValueAt(uint32_t index, Date& out) override { return readByIndex(index, out); }
  bool readValueAt(uint32_t index, Numeric& out) override { return readByIndex(index, out); }
  bool readValueAt(uint32_t index, WString& out) override { return readByIndex(index, out); }
  bool readValueAt(uint32_t index, GenericValue& out) override {
    return copyOut([&] { return folder_->values.at(index); }, out);
  }

  bool getValueNameAt(uint32_t index, WString& out) override {
    const ExclusiveLock lock(*mutex_);
    const ValueEntry* entry = folder_->values.at(index);
    if (!entry) return false;
    out = entry->name;
    return true;
  }

  bool setValueAt(uint32_t index, const GenericValue& value) override {
    return replace([&] { return folder_->values.at(index); }, value, true);
  }

  bool deleteValueAt(uint32_t index) override {
    const ExclusiveLock lock(*mutex_);
    ValueEntry* entry = folder_->values.at(index);
    if (!entry) return false;
    deleteEntry(entry);
    return true;
  }

  void createFolder(const WString& path, const GUID& sourceId) override {
    const ExclusiveLock lock(*mutex_);
    if (path.empty() || !folder_->alive()) return;
    FolderNode* folder = folder_.get();
    PathNames names{path};
    do {
      const std::u16string_view name = names.next();
      FolderNode* child = folder->folders.find(name);
      if (!child) {
        // A name deleted earlier stays deleted: see make_parent().
        FolderPtr made = FolderPtr::make(WString(name), State::Transient, folder);
        made->sourceIds.push_back(sourceId);
        child = made.get();
        folder->folders.append(std::move(made));
      } else if (child->addSourceId(sourceId)) {
        // Another ID may have the folder written where it wasn't.
        child->noteEdit();
      }
      folder = child;
    } while (!names.rest.empty());
  }

  InterfacePtr<IProfileFolder> getFolder(const WString& path) override {
    const ExclusiveLock lock(*mutex_);
    if (!folder_->alive()) return nullptr;
    if (path.empty()) return make_folder_view(folder_.get(), mutex_.get());
    FolderNode* folder = findFolder(path);
    return folder ? make_folder_view(folder, mutex_.get()) : nullptr;
  }

  void deleteFolder(const WString& path) override {
    const ExclusiveLock lock(*mutex_);
    if (path.empty() || !folder_->alive()) return;
    if (FolderNode* folder = findFolder(path)) deleteChild(folder, true);
  }

  uint32_t getFolderCount() override {
    const ExclusiveLock lock(*mutex_);
    return folder_->folders.size();
  }

  InterfacePtr<IProfileFolder> getFolderAt(uint32_t index) override {
    const ExclusiveLock lock(*mutex_);
    FolderNode* folder = folder_->folders.at(index);
    return folder ? make_folder_view(folder, mutex_.get()) : nullptr;
  }

  bool deleteFolderAt(uint32_t index) override {
    const ExclusiveLock lock(*mutex_);
    FolderNode* folder = folder_->folders.at(index);
    if (!folder) return false;
    deleteChild(folder, false);
    return true;
  }

 protected:
  FolderPtr folder_;
  InterfacePtr<IMutex> mutex_;

 private:
  /// Under the lock. Null for a dead folder, an empty path or a missing value.
  ValueEntry* findEntry(std::u16string_view path) const {
    if (path.empty() || !folder_->alive()) return nullptr;
    std::u16string_view last;
    FolderNode* parent = find_parent(folder_.get(), path, last);
    return parent ? parent->values.find(last) : nullptr;
  }

  /// Under the lock, on a live folder and a path that isn't empty.
  FolderNode* findFolder(std::u16string_view path) const {
    std::u16string_view last;
    FolderNode* parent = find_parent(folder_.get(), path, last);
    return parent ? parent->folders.find(last) : nullptr;
  }

  static void deleteEntry(ValueEntry* entry) {
    FolderNode* folder = entry->owner;
    if (entry->state != State::Transient) {
      folder->deletedValues.insert(entry->name);
      folder->markModifiedUp();
    }
    folder->removeValue(entry);
  }

  static void deleteChild(FolderNode* folder, bool changesStates) {
    FolderNode* parent = folder->parent;
    if (folder->state != State::Transient) {
      parent->deletedFolders.insert(folder->name);
      parent->noteEdit();
    }
    if (changesStates) parent->markModifiedUp();
    parent->removeFolder(folder);
  }

  /// Copies out the value of the entry that `find` gives under the lock; false when there is none. The copy may
  /// serialise an object, which mustn't happen under the lock.
  bool copyOut(auto find, GenericValue& out) {
    Value held;
    {
      const ExclusiveLock lock(*mutex_);
      const ValueEntry* entry = find();
      if (!entry) return false;
      held = entry->value;
    }
    copy_profile_value(held, out);
    return true;
  }

  /// Stores a copy of `value` in the entry that `find` gives under the lock; false when there is none. A default that
  /// keeps its state stays a default.
  bool replace(auto find, const GenericValue& value, bool keepsDefault) {
    EntryPtr entry;
    {
      const ExclusiveLock lock(*mutex_);
      entry = EntryPtr(find());
      if (!entry) return false;
    }
    Value copy;
    copy_profile_value(value, copy);
    const ExclusiveLock lock(*mutex_);
    if (entry->owner) {
      entry->value = std::move(copy);
      if (!keepsDefault || entry->state == State::Clean) entry->state = State::Modified;
      entry->owner->markModifiedUp();
    }
    return true;
  }

  /// A default goes only into an entry that holds one: one that this call makes, unless it makes it for a name
  /// deleted earlier, which comes back changed and Undefined.
  void store(const WString& path, const GUID& sourceId, const GenericValue& value, bool isDefault) {
    if (path.empty()) return;
    EntryPtr entry;
    {
      const ExclusiveLock lock(*mutex_);
      if (!folder_->alive()) return;
      std::u16string_view last;
      FolderNode* parent = make_parent(folder_.get(), path, sourceId, last);
      entry = EntryPtr(parent->values.find(last));
      if (!entry) {
        const bool wasDeleted = parent->deletedValues.take(last);
        entry = EntryPtr::make(WString(last), sourceId, wasDeleted ? State::Modified : State::Transient, parent);
        parent->values.append(entry);
        if (wasDeleted) parent->noteEdit();
      }
      if (isDefault && entry->state != State::Transient) return;
    }
    Value copy;
    copy_profile_value(value, copy);
    const ExclusiveLock lock(*mutex_);
    if (!entry->owner || (isDefault && entry->state != State::Transient)) return;
    entry->value = std::move(copy);
    if (!isDefault) {
      entry->state = State::Modified;
      entry->owner->markModifiedUp();
    } else if (entry->sourceId == kProfileSrcNull) {
      // Such a default is written.
      entry->owner->noteEdit();
    }
  }

  template <class T>
  static bool convert(const Value& value, T& out) {
    if constexpr (std::integral<T> && !std::same_as<T, bool>) {
      Numeric number;
      if (!value.getNumeric(number)) return false;
      out = static_cast<T>(number);
      return true;
    } else {
      T converted{};
      bool ok = false;
      if constexpr (std::same_as<T, bool>) ok = value.getBoolean(converted);
      if constexpr (std::same_as<T, Date>) ok = value.getDate(converted);
      if constexpr (std::same_as<T, Numeric>) ok = value.getNumeric(converted);
      if constexpr (std::same_as<T, WString>) ok = (value.getString(converted), true);
      if (ok) out = std::move(converted);
      return ok;
    }
  }

  template <class T>
  bool readByPath(const WString& path, T& out) {
    const ExclusiveLock lock(*mutex_);
    const ValueEntry* entry = findEntry(path);
    return entry && convert(entry->value, out);
  }

  /// The integer forms give 0 for a value that isn't a number; the others are true whatever the conversion says.
  template <class T>
  bool readByIndex(uint32_t index, T& out) {
    const ExclusiveLock lock(*mutex_);
    const ValueEntry* entry = folder_->values.at(index);
    if (!entry) return false;
    if (!convert(entry->value, out)) out = T{};
    return true;
  }
};

}  // namespace vorn::profile
