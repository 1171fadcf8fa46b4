#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include <halvo/unordered_map.h>

#include "patterns/like_pattern.h"

// The ways to search a text for a run that stands between two "%".

namespace vorn {

/// Whether `run` matches the units at `text`, of which there are enough.
template <LikeCase Case>
bool run_matches(std::span<const LikePosition> run, const char16_t* text) {
  for (const LikePosition& position : run) {
    if (!position.accepts(like_fold(*text++, Case))) return false;
  }
  return true;
}

/// The searcher of one run, which is borrowed and not empty.
class LikeSegment : public halvo::Allocated {
 public:
  static constexpr size_t kNotFound = std::u16string_view::npos;

  explicit LikeSegment(std::span<const LikePosition> run) : run_(run) {}
  virtual ~LikeSegment() = default;

  /// The leftmost place of the run in `text`.
  virtual size_t find(std::u16string_view text) = 0;

  size_t length() const { return run_.size(); }

 protected:
  std::span<const LikePosition> run_;
};

/// Tries every place: so few literals don't repay a table.
template <LikeCase Case>
class ShortRunSegment final : public LikeSegment {
 public:
  static constexpr size_t kMaxLength = 3;

  using LikeSegment::LikeSegment;

  size_t find(std::u16string_view text) override {
    for (size_t start = 0; start + length() <= text.size(); ++start) {
      if (run_matches<Case>(run_, &text[start])) return start;
    }
    return kNotFound;
  }
};

/// Finds literals by the bad-character rule of Boyer and Moore.
template <LikeCase Case>
class LongRunSegment final : public LikeSegment {
 public:
  explicit LongRunSegment(std::span<const LikePosition> run) : LikeSegment(run), pages_(1) {
    for (size_t i = 0; i < length(); ++i) {
      uint16_t& page = pageOf_[run[i].literal / kPageSize];
      if (page == kBlankPage) {
        page = static_cast<uint16_t>(pages_.size());
        pages_.emplace_back();
      }
      pages_[page][run[i].literal % kPageSize] = static_cast<uint32_t>(i + 1);
    }
  }

  size_t find(std::u16string_view text) override {
    for (size_t start = 0; start + length() <= text.size();) {
      size_t unmatched = length();
      char16_t unit;
      while ((unit = like_fold(text[start + unmatched - 1], Case)) == run_[unmatched - 1].literal) {
        if (--unmatched == 0) return start;
      }
      const size_t occurrenceEnd = lastOccurrenceEnd(unit);
      start += occurrenceEnd < unmatched ? unmatched - occurrenceEnd : 1;
    }
    return kNotFound;
  }

 private:
  static constexpr size_t kPageSize = 256;

  /// Stands in for every page of which the run has no unit.
  static constexpr uint16_t kBlankPage = 0;

  /// The index behind the last `unit` in the run; 0 if there is none.
  size_t lastOccurrenceEnd(char16_t unit) const { return pages_[pageOf_[unit / kPageSize]][unit % kPageSize]; }

  std::array<uint16_t, kPageSize> pageOf_{};
  halvo::Vector<std::array<uint32_t, kPageSize>> pages_;
};

/// Finds a run with sets by Horspool's shifts. Sets can't be enumerated, so a unit's shift is learnt when it is met.
template <LikeCase Case>
class PatternRunSegment final : public LikeSegment {
 public:
  using LikeSegment::LikeSegment;

  size_t find(std::u16string_view text) override {
    for (size_t start = 0; start + length() <= text.size();) {
      if (run_matches<Case>(run_, &text[start])) return start;
      start += shiftFor(like_fold(text[start + length() - 1], Case));
    }
    return kNotFound;
  }

 private:
  /// How far the run must move for an earlier position to accept `unit`, which is now under its last.
  size_t shiftFor(char16_t unit) {
    if (const auto known = shifts_.find(unit); known != shifts_.end()) return known->second;
    size_t shift = 1;
    while (shift < length() && !run_[length() - 1 - shift].accepts(unit)) ++shift;
    shifts_.emplace(unit, shift);
    return shift;
  }

  halvo::UnorderedMap<char16_t, size_t, std::hash<char16_t>, std::equal_to<>> shifts_;
};

template <LikeCase Case>
std::unique_ptr<LikeSegment> make_run_segment(const LikeRun& run) {
  const auto isSet = [](const LikePosition& position) { return position.set != nullptr; };
  if (std::ranges::any_of(run, isSet)) return std::make_unique<PatternRunSegment<Case>>(run);
  if (run.size() > ShortRunSegment<Case>::kMaxLength) return std::make_unique<LongRunSegment<Case>>(run);
  return std::make_unique<ShortRunSegment<Case>>(run);
}

}  // namespace vorn
