#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tsu {

/// Rules out many start positions at once, by testing the first, middle and last unit of a pattern against each.
template <class Ch>
class PatternProbe {
 public:
  /// The number of start positions that one call of `mayMatchAt` covers.
  static constexpr size_t kStride = 64 / sizeof(Ch);

  /// `pattern` must not be empty.
  explicit PatternProbe(std::basic_string_view<Ch> pattern)
      : middleOffset_(pattern.size() / 2),
        lastOffset_(pattern.size() - 1),
        first_(repeat(pattern.front())),
        middle_(repeat(pattern[middleOffset_])),
        last_(repeat(pattern.back())) {}

  /// The text must have room for a whole pattern at each of the `kStride` positions from `text` on.
  bool mayMatchAt(const Ch* text) const {
    const auto hits = hitsAt(text) | hitsAt(text + kLanes) | hitsAt(text + 2 * kLanes) | hitsAt(text + 3 * kLanes);
    const auto words = std::bit_cast<std::array<uint64_t, 2>>(hits);
    return (words[0] | words[1]) != 0;
  }

 private:
  using Unit = std::make_unsigned_t<Ch>;
  using Lanes [[gnu::vector_size(16)]] = Unit;
  static constexpr size_t kLanes = kStride / 4;

  static Lanes repeat(Ch unit) { return Lanes{} + static_cast<Unit>(unit); }

  static Lanes load(const Ch* text) {
    Lanes lanes;
    std::memcpy(&lanes, text, sizeof lanes);
    return lanes;
  }

  auto hitsAt(const Ch* text) const {
    return (load(text) == first_) & (load(text + middleOffset_) == middle_) & (load(text + lastOffset_) == last_);
  }

  size_t middleOffset_;
  size_t lastOffset_;
  Lanes first_;
  Lanes middle_;
  Lanes last_;
};

/// The position of the first unit from `pos` on that is `a` or `b`; the size of the text if there is none.
inline size_t find_either(std::u16string_view text, size_t pos, char16_t a, char16_t b) {
  using Units [[gnu::vector_size(16)]] = uint16_t;
  constexpr size_t kStep = sizeof(Units) / sizeof(char16_t);
  for (Units units; pos + kStep <= text.size(); pos += kStep) {
    std::memcpy(&units, text.data() + pos, sizeof units);
    const auto hits = std::bit_cast<std::array<uint64_t, 2>>((units == uint16_t{a}) | (units == uint16_t{b}));
    if ((hits[0] | hits[1]) == 0) continue;
    const int bit = hits[0] != 0 ? std::countr_zero(hits[0]) : 64 + std::countr_zero(hits[1]);
    return pos + static_cast<size_t>(bit) / 16;
  }
  while (pos < text.size() && text[pos] != a && text[pos] != b) ++pos;
  return pos;
}

/// The same answer as `text.find(pattern, pos)`, sooner.
template <class Ch>
size_t find_text(std::basic_string_view<Ch> text, std::basic_string_view<Ch> pattern, size_t pos) {
  if (!pattern.empty() && pos <= text.size()) {
    const PatternProbe<Ch> probe(pattern);
    const size_t window = probe.kStride + pattern.size() - 1;
    for (; text.size() - pos >= window; pos += probe.kStride) {
      if (!probe.mayMatchAt(text.data() + pos)) continue;
      if (const size_t found = text.substr(0, pos + window).find(pattern, pos); found != text.npos) return found;
    }
  }
  return text.find(pattern, pos);
}

}  // namespace tsu
