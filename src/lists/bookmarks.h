#pragma once

#include <cstdint>

#include <halvo/map.h>
#include <vorn/base/com/implements.h>
#include <vorn/lists/value_list.h>

namespace vorn {

class BookmarkMap;

/// A list's bookmark of one item ID. It doesn't keep its list alive: the list detaches it when it goes.
class ListBookmark final : public Implements<ListBookmark, IValueListBookmark, IOxBookmark> {
 public:
  ListBookmark(BookmarkMap& map, int32_t id) noexcept : map_(&map), id_(id) {}
  ~ListBookmark();

  int64_t index() override;
  int32_t id() override { return id_; }
  InterfacePtr<IValueListBookmarks> source() override;

  /// Leaves the list for good, with the ID `id`.
  void detach(int32_t id) noexcept {
    map_ = nullptr;
    id_ = id;
  }

  BookmarkMap* map() const noexcept { return map_; }

 private:
  BookmarkMap* map_;
  int32_t id_;
};

/// The bookmarks of a list by ID, which the map doesn't count.
class BookmarkMap {
 public:
  explicit BookmarkMap(IValueListBookmarks& source) noexcept : source_(source) {}
  BookmarkMap(const BookmarkMap&) = delete;
  BookmarkMap& operator=(const BookmarkMap&) = delete;
  ~BookmarkMap() { detachAll(); }

  IValueListBookmarks& source() const noexcept { return source_; }
  bool empty() const noexcept { return bookmarks_.empty(); }

  /// The bookmark of `id`, made when there is none.
  InterfacePtr<ListBookmark> bookmarkFor(int32_t id);

  /// Takes the bookmark of `id` out of the map and detaches it; its ID becomes 0.
  void detach(int32_t id) noexcept;

  /// Detaches every bookmark, which keeps its ID.
  void detachAll() noexcept;

  /// Called by a bookmark that is destroyed.
  void forget(int32_t id, const ListBookmark* bookmark) noexcept;

 private:
  IValueListBookmarks& source_;
  halvo::Map<int32_t, ListBookmark*> bookmarks_;
};

}  // namespace vorn
