#pragma once

#include <string_view>

#include <vorn/text/characters.h>

namespace vorn {

/// Walks a zero-terminated text from its first unit that is not white space. A step that fails takes nothing.
template <class Ch>
class Scanner {
 public:
  explicit Scanner(const Ch* text) noexcept : next_(text) {
    while (is_space(*next_)) ++next_;
  }

  const Ch* position() const noexcept { return next_; }
  bool atEnd() const noexcept { return *next_ == 0; }
  bool atEndOfWord() const noexcept { return atEnd() || is_space(*next_); }

  bool take(Ch expected) noexcept {
    if (*next_ != expected) return false;
    ++next_;
    return true;
  }

  /// Takes exactly `digits` digits, of any script.
  bool take(int digits, int& number) noexcept {
    int value = 0;
    for (int i = 0; i < digits; ++i) {
      const int next = digit(next_[i]);
      if (next < 0) return false;
      value = value * 10 + next;
    }
    next_ += digits;
    number = value;
    return true;
  }

  /// Takes a sign, if there is one, and tells whether it was a minus.
  bool takeSign() noexcept { return !take('+') && take('-'); }

  /// Takes all the ASCII digits that follow.
  std::basic_string_view<Ch> takeDigits() noexcept {
    const Ch* const first = next_;
    while (is_ascii_digit(*next_)) ++next_;
    return {first, next_};
  }

 private:
  const Ch* next_;
};

}  // namespace vorn
