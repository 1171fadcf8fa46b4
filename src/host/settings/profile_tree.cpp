#include "host/settings/profile_tree.h"

#include <algorithm>

#include <vorn/base/io/persistence.h>
#include <vorn/errors/exception_object.h>
#include <vorn/scom/instances.h>
#include <vorn/storage/compound_persistence.h>
#include <vorn/streams/memory_file.h>
#include <vorn/values/interfaces.h>

namespace vorn::profile {

bool FolderNode::hasSourceId(const GUID& id) const noexcept {
  return std::ranges::find(sourceIds, id) != sourceIds.end();
}

bool FolderNode::addSourceId(const GUID& id) {
  if (hasSourceId(id)) return false;
  sourceIds.push_back(id);
  return true;
}

void FolderNode::markModifiedUp() noexcept {
  FolderNode* folder = this;
  for (; folder->parent; folder = folder->parent) folder->state = State::Modified;
  folder->state = State::Modified;
  folder->edits.fetch_add(1, std::memory_order_relaxed);
}

void FolderNode::noteEdit() noexcept {
  FolderNode* root = this;
  while (root->parent) root = root->parent;
  root->edits.fetch_add(1, std::memory_order_relaxed);
}

void FolderNode::retire() noexcept {
  // The folder lists taken out of detached nodes, each with the place of its next folder. Their number is the depth of
  // the tree, so a wide tree is never copied into one long list; and each is let go in its order, which is the order in
  // which its folders were made, so that the memory comes back as it was taken.
  struct Taken {
    NamedList<FolderNode>::Items folders;
    size_t next = 0;
  };
  halvo::Vector<Taken> pending;
  const auto detach = [&pending](FolderNode& node) {
    node.state = State::Dead;
    node.parent = nullptr;
    // Each entry is let go while it is at hand, in the one pass over them.
    for (EntryPtr& entry : node.values.takeAll()) {
      entry->owner = nullptr;
      entry.reset();
    }
    if (!node.folders.empty()) pending.push_back({node.folders.takeAll()});
  };
  detach(*this);
  // A child is emptied before its last owner goes, so no destructor recurses.
  while (!pending.empty()) {
    Taken& top = pending.back();
    if (top.next == top.folders.size()) {
      pending.pop_back();
      continue;
    }
    const FolderPtr child = std::move(top.folders[top.next++]);
    detach(*child);
  }
}

void FolderNode::removeValue(ValueEntry* entry) {
  values.remove(entry, [](ValueEntry* gone) { gone->owner = nullptr; });
}

void FolderNode::removeFolder(FolderNode* folder) {
  folders.remove(folder, [](FolderNode* gone) { gone->retire(); });
}

FolderNode* find_parent(FolderNode* folder, std::u16string_view path, std::u16string_view& last) {
  PathNames names{path};
  last = names.next();
  while (!names.rest.empty()) {
    folder = folder->folders.find(last);
    if (!folder) return nullptr;
    last = names.next();
  }
  return folder;
}

FolderNode* make_parent(FolderNode* folder, std::u16string_view path, const GUID& sourceId, std::u16string_view& last) {
  PathNames names{path};
  last = names.next();
  while (!names.rest.empty()) {
    FolderNode* child = folder->folders.find(last);
    if (!child) {
      // A name deleted earlier comes back as a change, so that the save writes it again. The name stays deleted, so
      // that the folder holds only what is put in it from now on: what the source held under the name went with the
      // deletion, and a merge doesn't bring it into the new folder.
      const bool wasDeleted = folder->deletedFolders.contains(last);
      FolderPtr made = FolderPtr::make(WString(last), wasDeleted ? State::Modified : State::Transient, folder);
      made->sourceIds.push_back(sourceId);
      child = made.get();
      folder->folders.append(std::move(made));
      if (wasDeleted) folder->noteEdit();
    } else {
      // Another ID may have the folder written where it wasn't.
      const bool edited = child->addSourceId(sourceId) || child->state == State::Clean;
      if (child->state == State::Clean) child->state = State::Modified;
      if (edited) folder->noteEdit();
    }
    folder = child;
    last = names.next();
  }
  return folder;
}

namespace {

/// Passes an object through the compound stored form: `write` puts it into a storage in memory, and `read` makes the
/// copy from that storage. Null when the storages aren't there.
InterfacePtr<IValue> copy_through_storage(auto write, auto read) {
  const InterfacePtr<IFileEx> file = create_memory_file();
  const auto out = create_instance<ICompoundStreamAdapter>(kCompoundOutPersistenceStorageClsid);
  const auto in = create_instance<ICompoundStreamAdapter>(kCompoundInPersistenceStorageClsid);
  if (!file || !out || !in) return nullptr;
  out->open(file.get());
  write(query<IOutPersistenceStorage>(out).get());
  out->close();
  file->seek(0, SeekOrigin::Begin);
  in->open(file.get());
  InterfacePtr<IValue> copy = read(query<IInPersistenceStorage>(in).get());
  in->close();
  return copy;
}

}  // namespace

bool copy_profile_value(const GenericValue& source, GenericValue& target) {
  const InterfacePtr<IValue> value = source.getIValue();
  IType* type = value->getIType();
  if (!type) return false;
  switch (type->getTypeCode()) {
    case TypeCode::Undefined:
    case TypeCode::Null:
    case TypeCode::Boolean:
    case TypeCode::Number:
    case TypeCode::String:
    case TypeCode::Date:
    case TypeCode::Type:
      // Immutable, so shared.
      target.setIValue(value.get());
      return true;
    case TypeCode::Object:
      if (const auto copyable = query<ICopyableValue>(value)) {
        target.assign(copyable->copy());
        return true;
      }
      if (const auto serializable = query<ISerializableValue>(value)) {
        const auto deserializer = query<IValueDeserializer>(type);
        if (!deserializer) return false;
        const InterfacePtr<IValue> copy =
            copy_through_storage([&](IOutPersistenceStorage* storage) { serializable->serialize(storage); },
                                 [&](IInPersistenceStorage* storage) { return deserializer->deserialize(storage); });
        if (!copy) return false;
        target.setIValue(copy.get());
        return true;
      }
      if (const auto persistent = query<IPersistentObject>(value)) {
        const InterfacePtr<IPersistentObject> made = create_persistent_object(persistent->clsid());
        if (!made) return false;
        const InterfacePtr<IValue> copy =
            copy_through_storage([&](IOutPersistenceStorage* storage) { persistent->write(storage); },
                                 [&](IInPersistenceStorage* storage) {
                                   made->read(storage);
                                   return query<IValue>(made);
                                 });
        if (copy) {
          target.setIValue(copy.get());
        } else {
          target.assign(Value());
        }
        return true;
      }
      return false;
  }
  return false;
}

}  // namespace vorn::profile
