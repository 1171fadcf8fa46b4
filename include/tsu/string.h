#pragma once

#include <atomic>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include <tsu/export.h>

namespace tsu {

/// A zero-terminated, copy-on-write string of code units, three words in size.
///
/// Up to `kInlineCapacity` units live inside the object. A longer text lives in a counted block from the memory
/// manager, which copies share until one of them writes. One object belongs to one thread at a time; objects that
/// share a block may belong to different threads.
///
/// Every non-const accessor (`data`, `begin`, `at`, `[]`, ...) first makes the block private, so read through a const
/// string or `view()`. Stop writing through such a pointer once the string has been copied.
///
/// Where a `const Ch*` is taken alone, null counts as the empty text. A source text may lie inside the string that it
/// is given to. A position past the end throws `std::out_of_range`. An operation that fails leaves the text as it was.
template <class Ch>
class VORN_API BasicString {
 public:
  using View = std::basic_string_view<Ch>;
  using value_type = Ch;
  using size_type = size_t;
  using difference_type = ptrdiff_t;
  using iterator = Ch*;
  using const_iterator = const Ch*;

  /// "Not found" as a result, "up to the end" as a count.
  static constexpr size_t npos = View::npos;
  static constexpr size_t kInlineCapacity = 3 * sizeof(size_t) / sizeof(Ch) - 1;

  constexpr BasicString() noexcept = default;
  BasicString(const Ch* text) : BasicString(viewOf(text)) {}
  BasicString(const Ch* units, size_t count) {
    if (count > kInlineCapacity) {
      Traits::copy(allocate(count, count), units, count);
    } else {
      copyShort(initialize(count), units, count);
    }
  }
  BasicString(const Ch* first, const Ch* last) : BasicString(first, static_cast<size_t>(last - first)) {}
  BasicString(size_t count, Ch unit) { Traits::assign(initialize(count), count, unit); }
  explicit BasicString(View text) : BasicString(text.data(), text.size()) {}
  BasicString(const BasicString& other) noexcept : rep_(other.rep_) { other.share(); }
  BasicString(BasicString&& other) noexcept : rep_(other.rep_) { other.rep_ = Rep(); }
  ~BasicString() { adopt(Rep()); }

  BasicString& operator=(const BasicString& other) noexcept { return *this = BasicString(other); }
  BasicString& operator=(BasicString&& other) noexcept {
    adopt(std::exchange(other.rep_, Rep()));
    return *this;
  }
  BasicString& operator=(const Ch* text) { return assign(viewOf(text)); }
  BasicString& operator=(View text) { return assign(text); }
  BasicString& operator=(Ch unit) { return assign(1, unit); }

  BasicString& assign(const BasicString& other) noexcept { return *this = other; }
  BasicString& assign(View text) { return *this = BasicString(text); }
  BasicString& assign(const Ch* text) { return assign(viewOf(text)); }
  BasicString& assign(const Ch* units, size_t count) { return assign(View(units, count)); }
  BasicString& assign(const Ch* first, const Ch* last) { return assign(View(first, last)); }
  BasicString& assign(size_t count, Ch unit) { return *this = BasicString(count, unit); }

  void swap(BasicString& other) noexcept { std::swap(rep_, other.rep_); }
  friend void swap(BasicString& a, BasicString& b) noexcept { a.swap(b); }

  size_t length() const noexcept { return onHeap() ? rep_.heap.length : kInlineCapacity - tag(); }
  size_t size() const noexcept { return length(); }
  bool empty() const noexcept { return length() == 0; }
  /// The terminator is not counted.
  size_t capacity() const noexcept { return onHeap() ? rep_.heap.markedCapacity & ~kHeapMark : kInlineCapacity; }

  const Ch* c_str() const noexcept { return onHeap() ? rep_.heap.block->units() : rep_.units; }
  View view() const noexcept { return View(c_str(), length()); }
  operator View() const noexcept { return view(); }

  const Ch* data() const noexcept { return c_str(); }
  const Ch* begin() const noexcept { return c_str(); }
  const Ch* end() const noexcept { return c_str() + length(); }
  const Ch* cbegin() const noexcept { return begin(); }
  const Ch* cend() const noexcept { return end(); }
  const Ch& operator[](size_t index) const noexcept { return c_str()[index]; }
  const Ch& at(size_t index) const;
  Ch front() const noexcept { return *begin(); }
  Ch back() const noexcept { return end()[-1]; }

  /// Makes a shared block private, keeping its capacity.
  void detach() {
    if (isShared()) reallocate(capacity());
  }
  Ch* data() {
    detach();
    return buffer();
  }
  Ch* begin() { return data(); }
  Ch* end() { return data() + length(); }
  Ch& operator[](size_t index) { return data()[index]; }
  Ch& at(size_t index);

  /// Grows the capacity to exactly `count`, if it is less.
  void reserve(size_t count);
  /// Cuts the text or pads it with `fill`. The capacity grows as in `reserve`.
  void resize(size_t count, Ch fill = Ch());
  /// Empties the string. A private block is kept for reuse.
  void clear() noexcept;

  /// Lengthens the string by `count` units and returns them for the caller to fill. When there is no room, the capacity
  /// becomes one and a half times the new length.
  Ch* append_space(size_t count) {
    const size_t oldLength = length();
    // One test of the form serves each branch, which it can't across the atomic read of the count.
    if (onHeap()) {
      Block* const block = rep_.heap.block;
      if (count <= capacity() - oldLength && !block->isShared()) [[likely]] {
        setHeapLength(block, oldLength + count);
        return block->units() + oldLength;
      }
    } else if (count <= tag()) {
      setInlineLength(oldLength + count);
      return rep_.units + oldLength;
    }
    return insert_gap(oldLength, count);
  }
  void push_back(Ch unit) { *append_space(1) = unit; }
  /// The string must not be empty.
  void pop_back() { resize(length() - 1); }

  BasicString& append(View text);
  BasicString& append(const Ch* text) { return append(viewOf(text)); }
  BasicString& append(const Ch* units, size_t count) { return append(View(units, count)); }
  BasicString& append(const Ch* first, const Ch* last) { return append(View(first, last)); }
  BasicString& append(View text, size_t pos, size_t count);
  BasicString& append(size_t count, Ch unit);
  BasicString& operator+=(View text) { return append(text); }
  BasicString& operator+=(const Ch* text) { return append(text); }
  BasicString& operator+=(Ch unit) {
    push_back(unit);
    return *this;
  }

  /// Opens `count` units at `pos` and returns them for the caller to fill. Grows as `append_space` does.
  Ch* insert_gap(size_t pos, size_t count);
  BasicString& insert(size_t pos, View text);
  BasicString& insert(size_t pos, const Ch* units, size_t count) { return insert(pos, View(units, count)); }
  BasicString& insert(size_t pos, View text, size_t textPos, size_t textCount);
  BasicString& insert(size_t pos, size_t count, Ch unit);

  /// Keeps the capacity of a private block; from a shared one only what remains is copied out.
  BasicString& erase(size_t pos = 0, size_t count = npos);

  BasicString& replace(size_t pos, size_t count, View text);
  BasicString& replace(size_t pos, size_t count, const Ch* units, size_t unitCount) {
    return replace(pos, count, View(units, unitCount));
  }
  BasicString& replace(size_t pos, size_t count, View text, size_t textPos, size_t textCount);

  BasicString substr(size_t pos = 0, size_t count = npos) const;

  /// The searches answer as those of `std::basic_string_view` do.
  size_t find(View text, size_t pos = 0) const noexcept;
  size_t find(Ch unit, size_t pos = 0) const noexcept { return view().find(unit, pos); }
  size_t rfind(View text, size_t pos = npos) const noexcept { return view().rfind(text, pos); }
  size_t rfind(const Ch* units, size_t pos, size_t count) const noexcept { return rfind(View(units, count), pos); }
  size_t rfind(Ch unit, size_t pos = npos) const noexcept { return view().rfind(unit, pos); }
  size_t find_first_of(View set, size_t pos = 0) const noexcept { return view().find_first_of(set, pos); }
  size_t find_first_of(const Ch* set, size_t pos, size_t count) const noexcept {
    return find_first_of(View(set, count), pos);
  }
  size_t find_last_of(View set, size_t pos = npos) const noexcept { return view().find_last_of(set, pos); }
  size_t find_first_not_of(View set, size_t pos = 0) const noexcept { return view().find_first_not_of(set, pos); }
  size_t find_last_not_of(View set, size_t pos = npos) const noexcept { return view().find_last_not_of(set, pos); }
  bool starts_with(View text) const noexcept { return view().starts_with(text); }
  bool starts_with(Ch unit) const noexcept { return view().starts_with(unit); }
  bool ends_with(View text) const noexcept { return view().ends_with(text); }
  bool ends_with(Ch unit) const noexcept { return view().ends_with(unit); }

  /// The difference of the first unequal units, taken as unsigned; if there are none, the difference of the lengths.
  int compare(View text) const noexcept;
  int compare(const Ch* text) const noexcept { return compare(viewOf(text)); }
  /// Compares a part of this string with `text` and returns -1, 0 or 1.
  int compare(size_t pos, size_t count, View text) const;

  friend bool operator==(const BasicString& a, const BasicString& b) noexcept { return a.equals(b); }
  friend bool operator==(const BasicString& a, const Ch* b) noexcept { return a.equals(viewOf(b)); }
  friend bool operator==(const BasicString& a, View b) noexcept { return a.equals(b); }
  friend auto operator<=>(const BasicString& a, const BasicString& b) noexcept { return a.view() <=> b.view(); }
  friend auto operator<=>(const BasicString& a, const Ch* b) noexcept { return a.view() <=> viewOf(b); }
  friend auto operator<=>(const BasicString& a, View b) noexcept { return a.view() <=> b; }

  /// A sum reuses an expiring left operand; otherwise it reserves half as much again as it needs, for the next addend.
  /// Added to a string or a zero-terminated text, an expiring right operand is left empty.
  friend BasicString operator+(const BasicString& a, const BasicString& b) { return concatenate(a, b); }
  friend BasicString operator+(const BasicString& a, BasicString&& b) { return spending(b, concatenate(a, b)); }
  friend BasicString operator+(const BasicString& a, const Ch* b) { return concatenate(a, viewOf(b)); }
  friend BasicString operator+(const BasicString& a, View b) { return concatenate(a, b); }
  friend BasicString operator+(const BasicString& a, Ch b) { return concatenate(a, View(&b, 1)); }
  friend BasicString operator+(const Ch* a, const BasicString& b) { return concatenate(viewOf(a), b); }
  friend BasicString operator+(const Ch* a, BasicString&& b) { return spending(b, concatenate(viewOf(a), b)); }
  friend BasicString operator+(View a, const BasicString& b) { return concatenate(a, b); }
  friend BasicString operator+(Ch a, const BasicString& b) { return concatenate(View(&a, 1), b); }
  friend BasicString operator+(BasicString&& a, const BasicString& b) { return std::move(a.append(b)); }
  friend BasicString operator+(BasicString&& a, BasicString&& b) { return spending(b, std::move(a.append(b))); }
  friend BasicString operator+(BasicString&& a, const Ch* b) { return std::move(a.append(b)); }
  friend BasicString operator+(BasicString&& a, View b) { return std::move(a.append(b)); }
  friend BasicString operator+(BasicString&& a, Ch b) { return std::move(a += b); }

  /// The view of a zero-terminated text; empty for null.
  static constexpr View viewOf(const Ch* text) noexcept { return text ? View(text) : View(); }

 private:
  using Traits = std::char_traits<Ch>;

  /// The head of a heap block. The units and a terminator follow it.
  struct Block {
    std::atomic<uint32_t> references{1};

    bool isShared() const noexcept { return references.load(std::memory_order_acquire) > 1; }
    Ch* units() noexcept { return reinterpret_cast<Ch*>(this + 1); }
  };

  struct HeapForm {
    Block* block;
    size_t length;
    size_t markedCapacity;
  };

  /// The last inline unit, the tag, holds the unused capacity, so in a full string it doubles as the terminator. Its
  /// top bit overlays `kHeapMark` and tells the two forms apart.
  union Rep {
    constexpr Rep() noexcept : units{} { units[kInlineCapacity] = static_cast<Ch>(kInlineCapacity); }

    Ch units[kInlineCapacity + 1];
    HeapForm heap;
  };
  static_assert(std::endian::native == std::endian::little, "the tag must overlay the top of the capacity");

  static constexpr size_t kHeapMark = ~(~size_t{0} >> 1);

  size_t tag() const noexcept { return static_cast<std::make_unsigned_t<Ch>>(rep_.units[kInlineCapacity]); }
  bool onHeap() const noexcept { return static_cast<std::make_signed_t<Ch>>(rep_.units[kInlineCapacity]) < 0; }
  bool isShared() const noexcept { return onHeap() && rep_.heap.block->isShared(); }
  Ch* buffer() noexcept { return onHeap() ? rep_.heap.block->units() : rep_.units; }

  void setLength(size_t count) noexcept { onHeap() ? setHeapLength(rep_.heap.block, count) : setInlineLength(count); }
  void setHeapLength(Block* block, size_t count) noexcept {
    rep_.heap.length = count;
    block->units()[count] = Ch();
  }
  void setInlineLength(size_t count) noexcept {
    rep_.units[kInlineCapacity] = static_cast<Ch>(kInlineCapacity - count);
    rep_.units[count] = Ch();
  }

  /// Copies up to `kInlineCapacity` units in a few overlapping moves, which costs less than a call of `memcpy`.
  template <size_t kStep = 16 / sizeof(Ch)>
  static void copyShort(Ch* to, const Ch* from, size_t count) noexcept {
    if (count >= kStep) {
// g++ knows the size of a literal but not always its length, and then warns of the steps that are never taken.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
      __builtin_memcpy(to, from, kStep * sizeof(Ch));
      __builtin_memcpy(to + count - kStep, from + count - kStep, kStep * sizeof(Ch));
#pragma GCC diagnostic pop
    } else if constexpr (kStep > 1) {
      copyShort<kStep / 2>(to, from, count);
    }
  }

  /// Gives a new, empty string `count` units to fill and no spare capacity.
  Ch* initialize(size_t count) {
    if (count > kInlineCapacity) return allocate(count, count);
    rep_.units[kInlineCapacity] = static_cast<Ch>(kInlineCapacity - count);
    return rep_.units;
  }

  void share() const noexcept {
    if (onHeap()) rep_.heap.block->references.fetch_add(1, std::memory_order_relaxed);
  }

  /// Lets go of the present text and takes over `rep` with the reference that it holds.
  void adopt(const Rep& rep) noexcept {
    if (onHeap() && rep_.heap.block->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      deallocate(rep_.heap.block, capacity());
    }
    rep_ = rep;
  }

  bool equals(View text) const noexcept {
    return length() == text.size() &&
           (text.empty() || __builtin_memcmp(c_str(), text.data(), text.size() * sizeof(Ch)) == 0);
  }

  /// Empties the expiring right operand of a finished `sum`.
  static BasicString spending(BasicString& operand, BasicString sum) noexcept {
    operand.adopt(Rep());
    return sum;
  }

  Ch* allocate(size_t count, size_t newCapacity);
  static void deallocate(Block* block, size_t blockCapacity) noexcept;
  void reallocate(size_t newCapacity);
  Ch* rebuild(size_t newCapacity, size_t pos, size_t removed, size_t added);
  Ch* spliceInPlace(size_t pos, size_t removed, size_t added) noexcept;
  bool holds(View text) const noexcept;
  static BasicString concatenate(View left, View right);

  Rep rep_;
};

extern template class BasicString<char>;
extern template class BasicString<char16_t>;

/// Bytes: ASCII, UTF-8 or a code page. The class gives them no meaning.
using CString = BasicString<char>;
/// UTF-16, the form of nearly all text.
using WString = BasicString<char16_t>;

}  // namespace tsu

/// Transparent: with `std::equal_to<>`, a table keyed by strings can be searched by a view.
template <class Ch>
struct std::hash<tsu::BasicString<Ch>> : std::hash<std::basic_string_view<Ch>> {
  using is_transparent = void;
};
