/*
 * Implements a copy-on-write string whose text lies either inline or in a heap block that several
 * strings can share. Edits rest on two primitives: `rebuild` makes a private copy with a gap in
 * it, and `spliceInPlace` shifts the tail within private storage. Editing methods check positions
 * first, then deal with text that is part of the string itself, and write last, once the storage
 * is private.
 */
#include <algorithm>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>

#include <halvo/memory.h>
#include <tsu/errors.h>
#include <tsu/string.h>

#include "tsu/text_search.h"

namespace tsu {
namespace {

// In the heap form the three words are the block, the length and the marked capacity.
static_assert(sizeof(CString) == 3 * sizeof(size_t) && sizeof(WString) == 3 * sizeof(size_t));

// Sizes saturate at this value, which the memory manager refuses, so an overflow ends as "out of memory".
constexpr size_t kTooLarge = std::numeric_limits<size_t>::max();

// Compares by subtraction, which can't wrap as the sum could.
size_t saturating_add(size_t a, size_t b) { return a > kTooLarge - b ? kTooLarge : a + b; }

// Half as much again, so that repeated growth copies less often: 100 units get room for 150.
size_t with_headroom(size_t length) { return saturating_add(length, length / 2); }

template <class Ch>
size_t block_size(size_t headSize, size_t capacity) {
  // At a quarter of the range, even two-byte units plus the head can't overflow the product. The
  // extra unit is for the terminator: ten `char16_t` take 22 bytes after the head.
  constexpr size_t kMaxCapacity = kTooLarge / 4;
  return capacity > kMaxCapacity ? kTooLarge : headSize + (capacity + 1) * sizeof(Ch);
}

[[noreturn]] void throw_out_of_range(const char* message, std::source_location where) {
  throw std::out_of_range(located_message("tsu/string", message, where));
}

void require(bool inRange, const char* message, std::source_location where = std::source_location::current()) {
  if (!inRange) throw_out_of_range(message, where);
}

}  // namespace

template <class Ch>
const Ch& BasicString<Ch>::at(size_t index) const {
  require(index < length(), "String character position out of range");
  return c_str()[index];
}

template <class Ch>
Ch& BasicString<Ch>::at(size_t index) {
  // The const overload checks the index, so a bad one throws before writable storage is asked for.
  std::as_const(*this).at(index);
  return data()[index];
}

template <class Ch>
void BasicString<Ch>::reserve(size_t count) {
  // A count within the capacity changes nothing: this neither shrinks the string nor ends sharing.
  if (count > capacity()) reallocate(count);
}

template <class Ch>
void BasicString<Ch>::resize(size_t count, Ch fill) {
  if (count > length()) {
    reserve(count);
    append(count - length(), fill);
  } else {
    // Other strings may share the block and must not see the cut.
    detach();
    setLength(count);
  }
}

template <class Ch>
void BasicString<Ch>::clear() noexcept {
  if (isShared()) {
    // A shared block is let go rather than copied, while private storage is kept for reuse.
    adopt(Rep());
  } else {
    setLength(0);
  }
}

template <class Ch>
BasicString<Ch>& BasicString<Ch>::append(View text) {
  if (holds(text)) {
    // Growth may move the source, but it keeps its offset.
    const ptrdiff_t offset = text.data() - c_str();
    Ch* const space = append_space(text.size());
    Traits::copy(space, c_str() + offset, text.size());
  } else {
    Traits::copy(append_space(text.size()), text.data(), text.size());
  }
  return *this;
}

template <class Ch>
BasicString<Ch>& BasicString<Ch>::append(View text, size_t pos, size_t count) {
  require(pos <= text.size(), "Bad index for append()");
  return append(text.substr(pos, count));
}

template <class Ch>
BasicString<Ch>& BasicString<Ch>::append(size_t count, Ch unit) {
  Traits::assign(append_space(count), count, unit);
  return *this;
}

// Opens `count` units at `pos` for the caller to fill. With length 10 and capacity 12, inserting 3
// needs 13 and so rebuilds with room for 19. A shared block with enough room is rebuilt at the
// same capacity.
template <class Ch>
Ch* BasicString<Ch>::insert_gap(size_t pos, size_t count) {
  require(pos <= length(), "Bad index for insert()");
  const size_t newLength = saturating_add(length(), count);
  if (newLength > capacity()) return rebuild(with_headroom(newLength), pos, 0, count);
  return isShared() ? rebuild(capacity(), pos, 0, count) : spliceInPlace(pos, 0, count);
}

template <class Ch>
BasicString<Ch>& BasicString<Ch>::insert(size_t pos, View text) {
  // Opening the gap would shift or free the source, so a copy is inserted instead.
  if (holds(text)) return insert(pos, BasicString(text));
  Traits::copy(insert_gap(pos, text.size()), text.data(), text.size());
  return *this;
}

template <class Ch>
BasicString<Ch>& BasicString<Ch>::insert(size_t pos, View text, size_t textPos, size_t textCount) {
  require(textPos <= text.size(), "Bad index for insert()");
  return insert(pos, text.substr(textPos, textCount));
}

template <class Ch>
BasicString<Ch>& BasicString<Ch>::insert(size_t pos, size_t count, Ch unit) {
  Traits::assign(insert_gap(pos, count), count, unit);
  return *this;
}

template <class Ch>
BasicString<Ch>& BasicString<Ch>::erase(size_t pos, size_t count) {
  require(pos <= length(), "Bad index for erase()");
  // A count beyond the end is cut: at length 10, erasing 99 from position 7 removes 3.
  const size_t removed = std::min(count, length() - pos);
  if (isShared()) {
    rebuild(with_headroom(length() - removed), pos, removed, 0);
  } else {
    spliceInPlace(pos, removed, 0);
  }
  return *this;
}

template <class Ch>
BasicString<Ch>& BasicString<Ch>::replace(size_t pos, size_t count, View text) {
  require(pos <= length(), "Bad substring for replace()");
  if (holds(text)) return replace(pos, count, BasicString(text));
  const size_t removed = std::min(count, length() - pos);
  // Only the difference in length is opened or closed. Replacing 2 units by 5 opens a gap of 3,
  // and the copy below then covers the gap and the 2 old units.
  if (text.size() > removed) {
    insert_gap(pos, text.size() - removed);
  } else if (text.size() < removed) {
    erase(pos, removed - text.size());
  }
  Traits::copy(data() + pos, text.data(), text.size());
  return *this;
}

template <class Ch>
BasicString<Ch>& BasicString<Ch>::replace(size_t pos, size_t count, View text, size_t textPos, size_t textCount) {
  require(pos <= length(), "Bad position for replace()");
  require(textPos <= text.size(), "Bad substring for replace()");
  return replace(pos, count, text.substr(textPos, textCount));
}

template <class Ch>
BasicString<Ch> BasicString<Ch>::substr(size_t pos, size_t count) const {
  require(pos <= length(), "Bad position for substr()");
  return BasicString(view().substr(pos, count));
}

template <class Ch>
size_t BasicString<Ch>::find(View text, size_t pos) const noexcept {
  return find_text(view(), text, pos);
}

template <class Ch>
int BasicString<Ch>::compare(View text) const noexcept {
  using Unit = std::make_unsigned_t<Ch>;
  const View own = view();
  if (own.data() != text.data()) {
    const auto [left, right] = std::ranges::mismatch(own, text);
    // Units compare as unsigned, so a `char` of 0xE9 sorts after "z". The result is their
    // difference, not just -1, 0 or 1.
    if (left != own.end() && right != text.end()) return static_cast<Unit>(*left) - static_cast<Unit>(*right);
  }
  // One text is a prefix of the other, so length decides: "ab" against "abcd" gives -2.
  return static_cast<int>(own.size() - text.size());
}

template <class Ch>
int BasicString<Ch>::compare(size_t pos, size_t count, View text) const {
  require(pos <= length(), "Bad substring for compare()");
  return std::clamp(view().substr(pos, count).compare(text), -1, 1);
}

/// Puts a string that holds no block into the heap form, with `count` units to fill.
template <class Ch>
Ch* BasicString<Ch>::allocate(size_t count, size_t newCapacity) {
  auto* const block = new (halvo_new(block_size<Ch>(sizeof(Block), newCapacity))) Block;
  // `count` must not exceed the capacity; the terminator then fits, at the latest in the unit that
  // `block_size` adds.
  rep_.heap = {block, count, newCapacity | kHeapMark};
  block->units()[count] = Ch();
  return block->units();
}

template <class Ch>
void BasicString<Ch>::deallocate(Block* block, size_t blockCapacity) noexcept {
  // Needs the capacity given to `allocate`, without the mark, to arrive at the same block size.
  halvo_delete_size(block, block_size<Ch>(sizeof(Block), blockCapacity));
}

template <class Ch>
void BasicString<Ch>::reallocate(size_t newCapacity) {
  // An empty splice at the end just moves the text.
  rebuild(newCapacity, length(), 0, 0);
}

/// Moves the text to private storage of the given capacity. On the way, `removed` units at `pos` give place to `added`
/// unfilled ones, which are returned.
template <class Ch>
Ch* BasicString<Ch>::rebuild(size_t newCapacity, size_t pos, size_t removed, size_t added) {
  const View head = view().substr(0, pos);
  const View tail = view().substr(pos + removed);
  const size_t newLength = head.size() + added + tail.size();

  // The old storage stays untouched until the swap, which keeps both views valid and leaves the
  // string unchanged if allocation fails. Afterwards `rebuilt` holds the old storage and lets go
  // of it.
  BasicString rebuilt;
  Ch* const units =
      newCapacity > kInlineCapacity ? rebuilt.allocate(newLength, newCapacity) : rebuilt.initialize(newLength);
  Traits::copy(units, head.data(), head.size());
  Traits::copy(units + pos + added, tail.data(), tail.size());
  swap(rebuilt);
  // Asked for anew, because inline units move with the swap and `units` would point into
  // `rebuilt`.
  return buffer() + pos;
}

/// As `rebuild`, where the present storage is private and large enough.
template <class Ch>
Ch* BasicString<Ch>::spliceInPlace(size_t pos, size_t removed, size_t added) noexcept {
  const size_t tailLength = length() - pos - removed;
  Ch* const gap = buffer() + pos;
  // Source and target can overlap, which `copy` doesn't allow. Removing 2 units at position 3 of
  // 10 moves a tail of 5 and leaves length 8.
  Traits::move(gap + added, gap + removed, tailLength);
  setLength(pos + added + tailLength);
  return gap;
}

template <class Ch>
bool BasicString<Ch>::holds(View text) const noexcept {
  // The function objects order unrelated pointers too, where the plain operators promise no
  // result. An empty string holds nothing.
  return std::less_equal<>()(begin(), text.data()) && std::less<>()(text.data(), end());
}

template <class Ch>
BasicString<Ch> BasicString<Ch>::concatenate(View left, View right) {
  BasicString sum;
  // Reserving once spares both appends a move: 10 and 6 units get room for 24.
  sum.reserve(with_headroom(saturating_add(left.size(), right.size())));
  sum.append(left).append(right);
  return sum;
}

// The templates are defined in this source, so other code can link only against these two
// instantiations.
template class BasicString<char>;
template class BasicString<char16_t>;

}  // namespace tsu
