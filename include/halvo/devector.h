#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include <halvo/memory.h>

namespace halvo {

/// A contiguous array, indexed in constant time, with room kept at the front as well as at the back: adding or
/// removing at either end takes amortised constant time, and inserting or erasing inside moves the elements on the
/// shorter side. Its blocks count against the thread's memory limits.
///
///     Devector<int> numbers{};
///     numbers.push_front(2);
///     numbers.insert(numbers.begin(), 1);  // 1, 2
///
/// Elements must move without throwing. Every operation that can run out of memory throws `std::bad_alloc` (or
/// `std::length_error` past `max_size()`) before it changes anything, and so does one whose copy of an element throws.
/// Iterators are pointers; any insertion, and erasing, may invalidate them.
template <class T>
class Devector {
  static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>);

 public:
  using value_type = T;
  using size_type = size_t;
  using difference_type = ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = T*;
  using const_iterator = const T*;

  Devector() noexcept = default;
  Devector(const Devector& other) { assignCopies(other); }
  Devector(Devector&& other) noexcept { swap(other); }
  Devector& operator=(const Devector& other) {
    if (this != &other) Devector(other).swap(*this);
    return *this;
  }
  Devector& operator=(Devector&& other) noexcept {
    Devector(std::move(other)).swap(*this);
    return *this;
  }
  ~Devector() { release(); }

  void swap(Devector& other) noexcept {
    std::swap(block_, other.block_);
    std::swap(first_, other.first_);
    std::swap(last_, other.last_);
    std::swap(end_, other.end_);
  }
  friend void swap(Devector& a, Devector& b) noexcept { a.swap(b); }

  iterator begin() noexcept { return first_; }
  const_iterator begin() const noexcept { return first_; }
  iterator end() noexcept { return last_; }
  const_iterator end() const noexcept { return last_; }

  size_t size() const noexcept { return static_cast<size_t>(last_ - first_); }
  bool empty() const noexcept { return first_ == last_; }
  static constexpr size_t max_size() noexcept { return std::numeric_limits<ptrdiff_t>::max() / sizeof(T); }
  /// The size plus the room at the back: how many elements `push_back` takes in before it needs a new block.
  size_t capacity() const noexcept { return static_cast<size_t>(end_ - first_); }

  T& operator[](size_t index) noexcept { return first_[index]; }
  const T& operator[](size_t index) const noexcept { return first_[index]; }
  T& front() noexcept { return *first_; }
  const T& front() const noexcept { return *first_; }
  T& back() noexcept { return last_[-1]; }
  const T& back() const noexcept { return last_[-1]; }
  T* data() noexcept { return first_; }
  const T* data() const noexcept { return first_; }

  /// Makes `capacity()` at least `count`, keeping the room at the front.
  void reserve(size_t count) {
    if (count > capacity()) makeRoom(Side::kBack, count - size());
  }

  /// Makes room for `count` elements inserted at `position`, so that inserting them there allocates nothing.
  void reserve_at(const_iterator position, size_t count = 1) {
    const Side side = sideOf(position);
    if (room(side) < count) makeRoom(side, count);
  }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (last_ == end_) {
      T value(std::forward<Args>(args)...);
      makeRoom(Side::kBack, 1);
      ::new (static_cast<void*>(last_)) T(std::move(value));
    } else {
      ::new (static_cast<void*>(last_)) T(std::forward<Args>(args)...);
    }
    return *last_++;
  }

  template <class... Args>
  T& emplace_front(Args&&... args) {
    if (first_ == block_) {
      T value(std::forward<Args>(args)...);
      makeRoom(Side::kFront, 1);
      ::new (static_cast<void*>(first_ - 1)) T(std::move(value));
    } else {
      ::new (static_cast<void*>(first_ - 1)) T(std::forward<Args>(args)...);
    }
    return *--first_;
  }

  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }
  void push_front(const T& value) { emplace_front(value); }
  void push_front(T&& value) { emplace_front(std::move(value)); }

  void pop_back() noexcept { std::destroy_at(--last_); }
  void pop_front() noexcept { std::destroy_at(first_++); }

  /// Moves the elements between `position` and the nearer end by one.
  template <class... Args>
  iterator emplace(const_iterator position, Args&&... args) {
    const auto index = static_cast<size_t>(position - first_);
    T value(std::forward<Args>(args)...);
    const Side side = sideOf(position);
    if (room(side) == 0) makeRoom(side, 1);
    if (side == Side::kFront && index == 0) {
      ::new (static_cast<void*>(first_ - 1)) T(std::move(value));
      return --first_;
    }
    if (side == Side::kFront) {
      ::new (static_cast<void*>(first_ - 1)) T(std::move(*first_));
      --first_;
      std::move(first_ + 2, first_ + index + 1, first_ + 1);
    } else if (index < size()) {
      ::new (static_cast<void*>(last_)) T(std::move(last_[-1]));
      ++last_;
      std::move_backward(first_ + index, last_ - 2, last_ - 1);
    } else {
      ::new (static_cast<void*>(last_)) T(std::move(value));
      return last_++;
    }
    first_[index] = std::move(value);
    return first_ + index;
  }

  iterator insert(const_iterator position, const T& value) { return emplace(position, value); }
  iterator insert(const_iterator position, T&& value) { return emplace(position, std::move(value)); }

  /// Moves the elements on the shorter side of the erased ones. Gives the place of the element that followed them.
  iterator erase(const_iterator from, const_iterator to) noexcept {
    const auto at = const_cast<iterator>(from);
    const auto past = const_cast<iterator>(to);
    const ptrdiff_t count = past - at;
    if (count == 0) return at;
    if (at - first_ < last_ - past) {
      std::move_backward(first_, at, past);
      std::destroy(first_, first_ + count);
      first_ += count;
      return past;
    }
    std::move(past, last_, at);
    std::destroy(last_ - count, last_);
    last_ -= count;
    return at;
  }

  iterator erase(const_iterator position) noexcept { return erase(position, position + 1); }

  void clear() noexcept {
    std::destroy(first_, last_);
    last_ = first_;
  }

  /// Removes elements from the back, or appends new ones, value-initialised or copies of `value`.
  void resize(size_t count) {
    resizeWith(count, [](T* place) { ::new (static_cast<void*>(place)) T(); });
  }
  void resize(size_t count, const T& value) {
    // The value may be an element, which a new block would move.
    if (count > capacity()) {
      const T kept(value);
      resizeWith(count, [&kept](T* place) { ::new (static_cast<void*>(place)) T(kept); });
    } else {
      resizeWith(count, [&value](T* place) { ::new (static_cast<void*>(place)) T(value); });
    }
  }

 private:
  enum class Side { kFront, kBack };

  /// The least number of elements a block holds.
  static constexpr size_t kLeastCapacity = 4;

  /// The side whose elements an insertion at `position` moves: the front when fewer of them lie before it.
  Side sideOf(const_iterator position) const noexcept {
    return position - first_ < last_ - position ? Side::kFront : Side::kBack;
  }

  size_t room(Side side) const noexcept {
    return static_cast<size_t>(side == Side::kFront ? first_ - block_ : end_ - last_);
  }

  /// Gives `side` room for `count` more elements. The elements are moved within the block when its free room is at
  /// least half of them more than `count`, and the room left is then shared between the ends; otherwise they go to a
  /// block of about twice their number, where the other end keeps the room it had, up to half of the new room. Either
  /// way the move buys room in proportion to the elements moved.
  void makeRoom(Side side, size_t count) {
    const size_t size = this->size();
    const auto total = static_cast<size_t>(end_ - block_);
    if (total - size >= count && total - size - count >= size / 2) {
      const size_t spare = total - size - count;
      place(block_, total, side == Side::kFront ? count + (spare + 1) / 2 : spare / 2);
      return;
    }
    if (count > max_size() - size) throw std::length_error("Devector is too long");
    const size_t grown = std::max({size + count, size <= max_size() / 2 ? 2 * size : max_size(), kLeastCapacity});
    const size_t spare = grown - size - count;
    const size_t otherRoom = std::min(room(side == Side::kFront ? Side::kBack : Side::kFront), spare / 2);
    place(Allocator<T>().allocate(grown), grown, side == Side::kFront ? grown - size - otherRoom : otherRoom);
  }

  /// Puts the elements at `offset` in `block`, of `capacity` elements: a new block or the one in use.
  void place(T* block, size_t capacity, size_t offset) noexcept {
    T* const first = block + offset;
    const size_t size = this->size();
    if (block != block_) {
      std::uninitialized_move(first_, last_, first);
      release();
    } else if (first < first_) {
      // Element by element, since the old and the new places may overlap.
      for (size_t i = 0; i < size; ++i) relocate(first_ + i, first + i);
    } else if (first > first_) {
      for (size_t i = size; i-- > 0;) relocate(first_ + i, first + i);
    }
    block_ = block;
    first_ = first;
    last_ = first + size;
    end_ = block + capacity;
  }

  static void relocate(T* from, T* to) noexcept {
    ::new (static_cast<void*>(to)) T(std::move(*from));
    std::destroy_at(from);
  }

  void release() noexcept {
    std::destroy(first_, last_);
    if (block_) Allocator<T>().deallocate(block_, static_cast<size_t>(end_ - block_));
    block_ = first_ = last_ = end_ = nullptr;
  }

  void assignCopies(const Devector& other) {
    if (other.empty()) return;
    T* const block = Allocator<T>().allocate(other.size());
    try {
      std::uninitialized_copy(other.first_, other.last_, block);
    } catch (...) {
      Allocator<T>().deallocate(block, other.size());
      throw;
    }
    block_ = first_ = block;
    last_ = end_ = block + other.size();
  }

  void resizeWith(size_t count, auto construct) {
    if (count <= size()) {
      std::destroy(first_ + count, last_);
      last_ = first_ + count;
      return;
    }
    if (count > max_size()) throw std::length_error("Devector is too long");
    reserve(count);
    T* const old = last_;
    try {
      for (; last_ != first_ + count; ++last_) construct(last_);
    } catch (...) {
      std::destroy(old, last_);
      last_ = old;
      throw;
    }
  }

  T* block_ = nullptr;
  T* first_ = nullptr;
  T* last_ = nullptr;
  T* end_ = nullptr;
};

}  // namespace halvo
