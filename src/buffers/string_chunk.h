#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

namespace vorn {

/// A block of memory of fixed capacity whose start holds a piece of text. Callers see to it that what they add fits.
class StringChunk {
 public:
  /// The common capacities come from the buffer pools.
  explicit StringChunk(size_t capacity);
  StringChunk(StringChunk&& other) noexcept { swap(other); }
  StringChunk& operator=(StringChunk&& other) noexcept {
    swap(other);
    return *this;
  }
  ~StringChunk();

  size_t used() const noexcept { return used_; }
  size_t capacity() const noexcept { return capacity_; }
  size_t room() const noexcept { return capacity_ - used_; }
  std::u16string_view text() const noexcept { return {data_, used_}; }
  char16_t& operator[](size_t offset) noexcept { return data_[offset]; }

  /// Where the next units go; commit() makes them part of the text.
  char16_t* space() noexcept { return data_ + used_; }
  void commit(size_t count) noexcept { used_ += count; }

  /// Appends what fits of `units` and returns the rest.
  std::u16string_view fillFrom(std::u16string_view units) noexcept {
    const size_t count = std::min(units.size(), room());
    insert(used_, units.substr(0, count));
    return units.substr(count);
  }

  void insert(size_t offset, std::u16string_view units) noexcept {
    std::copy_backward(data_ + offset, space(), space() + units.size());
    std::copy(units.begin(), units.end(), data_ + offset);
    used_ += units.size();
  }

  /// Removes up to `count` units and returns their number.
  size_t erase(size_t offset, size_t count) noexcept {
    count = std::min(count, used_ - offset);
    std::char_traits<char16_t>::move(data_ + offset, data_ + offset + count, used_ - offset - count);
    used_ -= count;
    return count;
  }

  void cut(size_t offset) noexcept { used_ = offset; }

 private:
  size_t bytes() const noexcept { return capacity_ * sizeof(char16_t); }

  void swap(StringChunk& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(used_, other.used_);
    std::swap(capacity_, other.capacity_);
  }

  char16_t* data_ = nullptr;
  size_t used_ = 0;
  size_t capacity_ = 0;
};

}  // namespace vorn
