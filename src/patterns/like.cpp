/*
 * Matches texts against LIKE patterns, either through a mask that keeps the compiled pattern or in
 * one call that compiles it and discards it. Construction splits the pattern into runs at "%" and
 * gives each inner run a searcher. A match then checks the first run, the last run and, in what is
 * left between them, the inner runs from left to right. Sets and searchers remember what they
 * learn, so matching changes the state of the mask.
 */
#include <vorn/patterns/like.h>

#include "patterns/like_segment.h"

namespace vorn {
namespace {

/// The first run belongs at the start of a text and the last at its end. Each of the others is taken at its leftmost
/// place, which leaves the most room for the rest, so no choice is ever undone.
template <LikeCase Case>
class BasicLikeMask final : public ILikeMask {
 public:
  BasicLikeMask(std::u16string_view pattern, char16_t escape, const Collator& collator)
      : runs_(compile_like_pattern(pattern, escape, collator, Case)) {
    // Each position takes exactly one unit, so the sum is the length of the shortest text that can
    // match. For "ab%ba" it is 4, which rejects "aba", where the two ends would overlap.
    for (const LikeRun& run : runs_) minLength_ += run.size();
    for (size_t i = 1; i + 1 < runs_.size(); ++i) segments_.push_back(make_run_segment<Case>(runs_[i]));
  }

  bool match(std::u16string_view text) override {
    const LikeRun& prefix = runs_.front();
    if (text.size() < minLength_ || !run_matches<Case>(prefix, text.data())) return false;
    text.remove_prefix(prefix.size());
    // Without a "%" nothing may follow the only run.
    if (runs_.size() == 1) return text.empty();

    const LikeRun& suffix = runs_.back();
    // This can't underflow, because minLength_ counts the first and the last run together.
    const size_t suffixStart = text.size() - suffix.size();
    return run_matches<Case>(suffix, text.data() + suffixStart) && findSegments(text.substr(0, suffixStart));
  }

 private:
  bool findSegments(std::u16string_view text) {
    for (const auto& segment : segments_) {
      const size_t place = segment->find(text);
      if (place == LikeSegment::kNotFound) return false;
      // Cutting behind the place found keeps the next run from overlapping this one.
      text.remove_prefix(place + segment->length());
    }
    return true;
  }

  // The segments hold spans into these runs, so the runs are declared first and must not change
  // after construction.
  halvo::Vector<LikeRun> runs_;
  halvo::Vector<std::unique_ptr<LikeSegment>> segments_;
  size_t minLength_ = 0;
};

using LikeMask = BasicLikeMask<LikeCase::Exact>;
using LikeMaskNocase = BasicLikeMask<LikeCase::Ignored>;

}  // namespace

std::shared_ptr<ILikeMask> create_like_mask(std::u16string_view pattern, char16_t escape, const Collator& collator) {
  return std::allocate_shared<LikeMask>(halvo::Allocator<LikeMask>(), pattern, escape, collator);
}

std::shared_ptr<ILikeMask> create_like_mask_nocase(std::u16string_view pattern, char16_t escape,
                                                   const Collator& collator) {
  return std::allocate_shared<LikeMaskNocase>(halvo::Allocator<LikeMaskNocase>(), pattern, escape, collator);
}

bool compare_like(std::u16string_view text, std::u16string_view pattern, char16_t escape, const Collator& collator) {
  return LikeMask(pattern, escape, collator).match(text);
}

bool compare_nocase_like(std::u16string_view text, std::u16string_view pattern, char16_t escape,
                         const Collator& collator) {
  return LikeMaskNocase(pattern, escape, collator).match(text);
}

bool compare_like(std::u16string_view text, std::u16string_view pattern, char16_t escape) {
  return compare_like(text, pattern, escape, Collator(Locale()));
}

bool compare_nocase_like(std::u16string_view text, std::u16string_view pattern, char16_t escape) {
  return compare_nocase_like(text, pattern, escape, Collator(Locale()));
}

}  // namespace vorn
