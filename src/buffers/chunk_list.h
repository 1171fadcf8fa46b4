#pragma once

#include <cstring>

#include <halvo/vector.h>

#include "buffers/string_buffer_base.h"
#include "buffers/string_chunk.h"

namespace vorn {

/// A text spread over chunks, any of which may be empty or partly filled. Callers check the positions.
class ChunkList {
 public:
  /// A place in the text. One that an edit has outdated is still safe to read from.
  struct Place {
    size_t chunk = 0;
    size_t offset = 0;
  };

  /// How an insertion that doesn't fit into its chunk is arranged. The text is the same; the capacity may differ.
  enum class Split {
    /// Uses up the room at the end of the text, and leaves a chunk whole when the insertion is at its start.
    Sparing,
    /// Moves all that follows the position behind the new units.
    Always,
  };

  size_t length() const noexcept { return length_; }
  size_t capacity() const noexcept { return capacity_; }

  void reserve(size_t n);
  void compact();

  void append(std::u16string_view units) {
    if (current_ < chunks_.size() && !units.empty() && units.size() <= chunks_[current_].room()) [[likely]] {
      StringChunk& chunk = chunks_[current_];
      char16_t* const space = chunk.space();
      chunk.commit(units.size());
      length_ += units.size();
      std::memcpy(space, units.data(), units.size() * sizeof(char16_t));
    } else {
      appendAcrossChunks(units);
    }
  }

  /// Appends up to `n` units that `fill(out, count)` writes piece by piece. It returns how many it wrote, and ends the
  /// text by writing fewer than `count`.
  template <class Fill>
  size_t appendFrom(size_t n, Fill fill) {
    size_t done = 0;
    while (done < n) {
      StringChunk& chunk = writableChunk();
      const size_t wanted = std::min(n - done, chunk.room());
      const size_t written = fill(chunk.space(), wanted);
      chunk.commit(written);
      length_ += written;
      done += written;
      if (written < wanted) break;
    }
    return done;
  }

  void insert(size_t pos, std::u16string_view units, Split split);
  void insert(size_t pos, char16_t unit);

  /// These keep the memory.
  void clear() noexcept;
  void cut(size_t pos) noexcept;
  void erase(size_t pos, size_t n) noexcept;

  void setAt(size_t pos, char16_t unit) noexcept;

  /// The place of the unit at `pos`; past the last chunk when there is none.
  Place locate(size_t pos) const noexcept;

  /// The units from `place` to the end of their chunk; empty at the end of the text. Moves `place` past chunks that
  /// have no more.
  std::u16string_view pieceAt(Place& place) const noexcept {
    for (; place.chunk < chunks_.size(); place = {place.chunk + 1, 0}) {
      const StringChunk& chunk = chunks_[place.chunk];
      if (place.offset < chunk.used()) return chunk.text().substr(place.offset);
    }
    return {};
  }

  /// Moves `place` to the unit before it, if there is one.
  void stepBack(Place& place) const noexcept;

  /// Offers up to `n` units from `place` to `take`, piece by piece. It returns how many it took, and ends the walk by
  /// leaving some. `place` moves past the units taken, and their number is returned.
  template <class Take>
  size_t walk(Place& place, size_t n, Take take) const {
    size_t done = 0;
    while (done < n) {
      const std::u16string_view piece = pieceAt(place).substr(0, n - done);
      if (piece.empty()) break;
      const size_t taken = take(piece);
      place.offset += taken;
      done += taken;
      if (taken < piece.size()) break;
    }
    return done;
  }

  size_t read(Place& place, StopUnit stop, char16_t* out, size_t n) const;
  size_t copyTo(Place& place, StopUnit stop, IStringBuffer& target, size_t n) const;

 private:
  using Chunks = halvo::Vector<StringChunk>;

  void appendAcrossChunks(std::u16string_view units);
  StringChunk& writableChunk();
  void addChunk(size_t capacity);
  void addChunksAt(size_t index, Chunks chunks);
  Place insertionPlace(size_t pos);
  void insertSplitting(Place place, std::u16string_view units, Split split);

  Chunks chunks_;
  /// Where the search for room starts. No later chunk holds text.
  size_t current_ = 0;
  size_t length_ = 0;
  size_t capacity_ = 0;
};

}  // namespace vorn
