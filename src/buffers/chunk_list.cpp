/*
 * Stores a text as a sequence of chunks. Methods that take a position turn it into a chunk and an
 * offset by walking the chunks from the first, while appending starts at current_, after which no
 * chunk holds text. Erasing leaves emptied chunks in the list for later use, so the other methods
 * must cope with empty chunks. length_ and capacity_ are totals that have to be updated along with
 * the chunks.
 */
#include "buffers/chunk_list.h"

#include <iterator>

namespace vorn {
namespace {

constexpr size_t kSmallestChunk = 256;
constexpr size_t kFirstAppendedChunk = 512;
constexpr size_t kLargestChunk = 8192;

}  // namespace

// A small lack is met by one more chunk like the last, a medium one by a chunk of `n` units, a
// large one by chunks of kLargestChunk. With a single chunk of 512, reserving 600 adds 512, 1500
// adds 1500 and 20000 adds three chunks of 8192.
void ChunkList::reserve(size_t n) {
  if (n <= capacity_) return;
  const size_t missing = n - capacity_;
  if (!chunks_.empty() && missing <= chunks_.back().capacity()) {
    addChunk(chunks_.back().capacity());
  } else if (missing < kLargestChunk) {
    addChunk(std::max(n, kSmallestChunk));
  } else {
    const size_t count = (n - 1) / kLargestChunk + 1;
    chunks_.reserve(chunks_.size() + count);
    for (size_t i = 0; i < count; ++i) addChunk(kLargestChunk);
  }
}

void ChunkList::compact() {
  if (length_ == 0) {
    *this = ChunkList();
    return;
  }
  // Each chunk is topped up from the next, which then drops what it gave. With 300 and 400 units
  // in two chunks of 512, 212 move and 188 stay; the last chunk then shrinks to 256, and capacity_
  // falls from 1024 to 768.
  for (size_t i = 1; i < chunks_.size(); ++i) {
    StringChunk& chunk = chunks_[i];
    const size_t left = chunks_[i - 1].fillFrom(chunk.text()).size();
    chunk.erase(0, chunk.used() - left);
  }

  StringChunk& last = chunks_.back();
  if (last.used() == 0) {
    capacity_ -= last.capacity();
    chunks_.pop_back();
  } else if (last.room() != 0) {
    StringChunk fitted(std::max(last.used(), kSmallestChunk));
    fitted.fillFrom(last.text());
    capacity_ -= last.capacity() - fitted.capacity();
    last = std::move(fitted);
  }
  current_ = chunks_.size() - 1;
}

void ChunkList::insert(size_t pos, std::u16string_view units, Split split) {
  if (units.empty()) return;
  const Place place = insertionPlace(pos);
  if (units.size() <= chunks_[place.chunk].room()) {
    chunks_[place.chunk].insert(place.offset, units);
  } else {
    insertSplitting(place, units, split);
  }
  length_ += units.size();
}

void ChunkList::insert(size_t pos, char16_t unit) {
  const Place place = insertionPlace(pos);
  // At the end of the text insertionPlace() gives a chunk with room, so a full one is met only
  // further in. Full with 512 units and offset 200, it passes 312 to a new chunk and takes the
  // unit as its 201st.
  if (const StringChunk& full = chunks_[place.chunk]; full.room() == 0) {
    Chunks tail;
    tail.emplace_back(full.capacity()).fillFrom(full.text().substr(place.offset));
    addChunksAt(place.chunk + 1, std::move(tail));
    chunks_[place.chunk].cut(place.offset);
  }
  chunks_[place.chunk].insert(place.offset, {&unit, 1});
  ++length_;
}

void ChunkList::clear() noexcept {
  for (StringChunk& chunk : chunks_) chunk.cut(0);
  current_ = 0;
  length_ = 0;
}

void ChunkList::cut(size_t pos) noexcept {
  const Place place = locate(pos);
  chunks_[place.chunk].cut(place.offset);
  for (size_t i = place.chunk + 1; i < chunks_.size(); ++i) chunks_[i].cut(0);
  current_ = place.chunk;
  length_ = pos;
}

void ChunkList::erase(size_t pos, size_t n) noexcept {
  if (n == length_) {
    clear();
  } else if (pos + n == length_) {
    cut(pos);
    // Lets later appends use the room in the chunk before. There is one, because `pos` is not 0
    // here: erasing the whole text went to clear().
    if (chunks_[current_].used() == 0) --current_;
  } else {
    length_ -= n;
    for (Place place = locate(pos); n != 0; place = {place.chunk + 1, 0}) {
      n -= chunks_[place.chunk].erase(place.offset, n);
    }
  }
}

void ChunkList::setAt(size_t pos, char16_t unit) noexcept {
  const Place place = locate(pos);
  chunks_[place.chunk][place.offset] = unit;
}

// With 5, 0 and 4 units in three chunks, position 5 is {2, 0}, as the empty chunk is passed over.
ChunkList::Place ChunkList::locate(size_t pos) const noexcept {
  Place place{0, pos};
  for (const StringChunk& chunk : chunks_) {
    if (place.offset < chunk.used()) break;
    place = {place.chunk + 1, place.offset - chunk.used()};
  }
  return place;
}

void ChunkList::stepBack(Place& place) const noexcept {
  while (place.offset == 0) {
    if (place.chunk == 0) return;
    --place.chunk;
    place.offset = place.chunk < chunks_.size() ? chunks_[place.chunk].used() : 0;
  }
  --place.offset;
}

size_t ChunkList::read(Place& place, StopUnit stop, char16_t* out, size_t n) const {
  return walk(place, n, [&](std::u16string_view piece) {
    const size_t count = before_stop(piece, stop).copy(out, piece.size());
    out += count;
    return count;
  });
}

size_t ChunkList::copyTo(Place& place, StopUnit stop, IStringBuffer& target, size_t n) const {
  return walk(place, n, [&](std::u16string_view piece) {
    return stop ? target.append(*stop, piece.data(), piece.size()) : target.append(piece);
  });
}

void ChunkList::appendAcrossChunks(std::u16string_view units) {
  appendFrom(units.size(), [&](char16_t* out, size_t count) {
    units.remove_prefix(units.copy(out, count));
    return count;
  });
}

// The chunk returned has room for at least one unit. Adding one may move the others, so references
// to chunks taken before the call must not be used after it.
StringChunk& ChunkList::writableChunk() {
  size_t index = current_;
  while (index < chunks_.size() && chunks_[index].room() == 0) ++index;
  if (index == chunks_.size()) {
    addChunk(chunks_.empty() ? kFirstAppendedChunk : std::min(2 * chunks_.back().capacity(), kLargestChunk));
  }
  current_ = index;
  return chunks_[index];
}

void ChunkList::addChunk(size_t capacity) {
  chunks_.emplace_back(capacity);
  capacity_ += capacity;
}

void ChunkList::addChunksAt(size_t index, Chunks chunks) {
  chunks_.insert(chunks_.begin() + static_cast<ptrdiff_t>(index), std::make_move_iterator(chunks.begin()),
                 std::make_move_iterator(chunks.end()));
  for (size_t i = 0; i < chunks.size(); ++i) capacity_ += chunks_[index + i].capacity();
  // Right whether the new chunks come before current_ or directly after it: in both cases no chunk
  // after the new current_ holds text.
  current_ += chunks.size();
}

ChunkList::Place ChunkList::insertionPlace(size_t pos) {
  if (pos < length_) return locate(pos);
  const size_t offset = writableChunk().used();
  return {current_, offset};
}

void ChunkList::insertSplitting(Place place, std::u16string_view units, Split split) {
  const StringChunk& chunk = chunks_[place.chunk];
  const bool atEnd = split == Split::Sparing && place.offset == chunk.used();
  const bool before = split == Split::Sparing && place.offset == 0 && !atEnd;
  const std::u16string_view head = units.substr(0, atEnd ? chunk.room() : 0);
  const size_t capacity = units.size() > chunk.capacity() ? std::min(units.size(), kLargestChunk) : chunk.capacity();

  // The old chunk is changed last, so that running out of memory leaves the text as it was.
  Chunks added;
  for (std::u16string_view rest = units.substr(head.size()); !rest.empty();) {
    rest = added.emplace_back(capacity).fillFrom(rest);
  }
  if (before) {
    addChunksAt(place.chunk, std::move(added));
    return;
  }
  const std::u16string_view tail = chunk.text().substr(place.offset);
  // added.back() exists, since insert() comes here only when the units outnumber the room, which
  // leaves some for the loop above.
  if (tail.size() > added.back().room()) added.emplace_back(chunk.capacity());
  added.back().fillFrom(tail);
  addChunksAt(place.chunk + 1, std::move(added));
  // Looked up again, because `chunk` may dangle now that the list has grown.
  chunks_[place.chunk].cut(place.offset);
  chunks_[place.chunk].fillFrom(head);
}

}  // namespace vorn
