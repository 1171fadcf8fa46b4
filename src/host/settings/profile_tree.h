#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include <boost/container/small_vector.hpp>

#include <halvo/vector.h>
#include <vorn/base/com/guid.h>
#include <vorn/base/com/refcount.h>
#include <vorn/values/value.h>

#include "host/settings/named_list.h"
#include "host/settings/removed_names.h"

namespace vorn::profile {

/// What a save does with a folder or a value.
enum class State : uint32_t {
  Clean = 0,      ///< as read from a source or as last written
  Transient = 1,  ///< made in memory and not written: a default, a folder made to hold something
  Modified = 2,   ///< written at the next save
  Dead = 3,       ///< a folder that has left the tree
};

struct FolderNode;

struct ValueEntry : Refcountable<ValueEntry> {
  ValueEntry(WString name, const GUID& sourceId, State state, FolderNode* owner)
      : name(std::move(name)), sourceId(sourceId), state(state), owner(owner) {}

  const WString name;
  Value value;
  GUID sourceId;
  State state;
  bool merge = false;
  /// Where its folder's list of values keeps it; that list's own.
  uint32_t place = 0;
  /// Null once the entry has left its folder.
  FolderNode* owner;
};

struct FolderNode : Refcountable<FolderNode> {
  FolderNode(WString name, State state, FolderNode* parent) : name(std::move(name)), parent(parent), state(state) {}
  FolderNode(const FolderNode&) = delete;
  FolderNode& operator=(const FolderNode&) = delete;
  ~FolderNode() { retire(); }

  bool alive() const noexcept { return state != State::Dead; }
  bool empty() const noexcept { return values.empty() && folders.empty(); }

  bool hasSourceId(const GUID& id) const noexcept;
  /// False when the folder has the ID already.
  bool addSourceId(const GUID& id);

  /// This folder and every ancestor become Modified; the edit is noted.
  void markModifiedUp() noexcept;
  /// Counts a change of what a save writes in the root's `edits`.
  void noteEdit() noexcept;

  /// Empties the subtree, without recursion, cutting every link into it: its nodes become Dead and its entries lose
  /// their owner.
  void retire() noexcept;

  void removeValue(ValueEntry* entry);
  void removeFolder(FolderNode* folder);

  const WString name;
  /// Nearly always one.
  boost::container::small_vector<GUID, 1, halvo::Allocator<GUID>> sourceIds;
  NamedList<ValueEntry> values;
  NamedList<FolderNode> folders;
  /// Names removed here, which a merge doesn't bring back.
  RemovedNames deletedValues;
  RemovedNames deletedFolders;
  /// Null for the root, and once the folder has left the tree.
  FolderNode* parent;
  State state;
  bool merge = false;
  /// Where its parent's list of folders keeps it; that list's own.
  uint32_t place = 0;
  /// Of the root: the changes of what a save writes, made by the folder operations. A save that finds the count as it
  /// left it has nothing of its own to write, even where the merge has taken the change out of sight, such as a
  /// deletion that empties a folder. Counted under the profile's mutex object, and read by a save, which takes none.
  std::atomic<uint64_t> edits = 0;
};

using FolderPtr = SharedPtr<FolderNode>;
using EntryPtr = SharedPtr<ValueEntry>;

/// Splits off the first name of a path. `rest` empties once the last name is taken; a trailing '/' is ignored.
struct PathNames {
  std::u16string_view rest;

  std::u16string_view next() noexcept {
    const size_t slash = rest.find(u'/');
    const std::u16string_view name = rest.substr(0, slash);
    rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash + 1);
    return name;
  }
};

/// The folder that holds the last name of `path`, which goes to `last`; null when a folder on the way is missing.
FolderNode* find_parent(FolderNode* folder, std::u16string_view path, std::u16string_view& last);

/// The same, making what is missing for a value of `sourceId` to be stored (the creating walk).
FolderNode* make_parent(FolderNode* folder, std::u16string_view path, const GUID& sourceId, std::u16string_view& last);

/// Stores a copy of `source` in `target` that shares nothing that either side could change. Returns false, leaving
/// `target` alone, for a value that can't be copied.
bool copy_profile_value(const GenericValue& source, GenericValue& target);

}  // namespace vorn::profile
