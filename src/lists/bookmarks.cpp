/*
 * Keeps at most one bookmark for each item ID and unties it when either side goes. The map holds
 * plain pointers, so a dying bookmark removes itself through forget(), and a detached one answers
 * index -1 and no source.
 */
#include "lists/bookmarks.h"

namespace vorn {

ListBookmark::~ListBookmark() {
  if (map_) map_->forget(id_, this);
}

int64_t ListBookmark::index() {
  int64_t index = -1;
  if (!map_ || !map_->source().indexOf(this, index)) return -1;
  return index;
}

InterfacePtr<IValueListBookmarks> ListBookmark::source() {
  return map_ ? InterfacePtr<IValueListBookmarks>(&map_->source()) : nullptr;
}

InterfacePtr<ListBookmark> BookmarkMap::bookmarkFor(int32_t id) {
  const auto [place, added] = bookmarks_.try_emplace(id, nullptr);
  if (!added) return InterfacePtr<ListBookmark>(place->second);
  try {
    InterfacePtr<ListBookmark> bookmark = make<ListBookmark>(*this, id);
    place->second = bookmark.get();
    return bookmark;
  } catch (...) {
    // A null pointer left in the map would be called through by a later detach() or handed out as
    // the bookmark.
    bookmarks_.erase(place);
    throw;
  }
}

void BookmarkMap::detach(int32_t id) noexcept {
  const auto place = bookmarks_.find(id);
  if (place == bookmarks_.end()) return;
  place->second->detach(0);
  bookmarks_.erase(place);
}

void BookmarkMap::detachAll() noexcept {
  for (const auto& [id, bookmark] : bookmarks_) bookmark->detach(id);
  bookmarks_.clear();
}

void BookmarkMap::forget(int32_t id, const ListBookmark* bookmark) noexcept {
  const auto place = bookmarks_.find(id);
  // The entry goes only if it is this very bookmark's.
  if (place != bookmarks_.end() && place->second == bookmark) bookmarks_.erase(place);
}

}  // namespace vorn
