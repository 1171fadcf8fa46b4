#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include <halvo/unordered_map.h>

#include "formatted/fmt_text.h"

namespace vorn::fmt {

inline constexpr size_t kNoRun = SIZE_MAX;

/// The span between two positions in either order, each limited to the length of the text. With `from`, the span
/// starts in that run or a later one.
Span span_of(const FmtText& text, uint64_t a, uint64_t b, size_t from = kNoRun);
FmtBounds bounds_of(const FmtText& text, const Span& span);

/// Cuts the text into pieces [from, to) of its runs, each wholly inside or outside `inside`: ranges of positions in
/// ascending order that neither overlap nor touch. Empty pieces are left out.
template <class Visit>
void walk_pieces(const FmtText& text, std::span<const FmtBounds> inside, Visit&& visit) {
  size_t next = 0;
  for (const FmtRun& run : text.runs) {
    const uint64_t end = run.start + run.length;
    for (uint64_t at = run.start; at < end;) {
      while (next < inside.size() && inside[next].end <= at) ++next;
      if (next == inside.size() || inside[next].start >= end) {
        visit(run, at - run.start, run.length, false);
        break;
      }
      if (inside[next].start > at) {
        visit(run, at - run.start, inside[next].start - run.start, false);
        at = inside[next].start;
      }
      const uint64_t to = std::min(inside[next].end, end);
      if (to > at) visit(run, at - run.start, to - run.start, true);
      at = to;
    }
  }
}

/// Builds a new text from pieces of others. Pieces of one source record share one record in the new text, and the
/// new text's links are those its runs use, in the order of first use.
class TextBuilder {
 public:
  TextBuilder() : text_(make<FmtText>()) {}

  /// Appends [from, to) of `run` with `record`, whose link is looked up in `linksOf`, unless `linkOverride` is given:
  /// then that is the link, and an empty one means none.
  void append(const FmtRun& run, uint64_t from, uint64_t to, const Record& record, const FmtText& linksOf,
              const WString* linkOverride = nullptr);
  InterfacePtr<FmtText> finish();

 private:
  using Key = std::pair<const FmtAttributes*, int64_t>;
  struct KeyHash {
    size_t operator()(const Key& key) const noexcept;
  };

  InterfacePtr<FmtText> text_;
  halvo::UnorderedMap<Key, Record, KeyHash, std::equal_to<>> derived_;
  halvo::UnorderedMap<WString, int64_t, std::hash<WString>, std::equal_to<>> linkIndexes_;
};

/// What applyAttributes() changes; null for what stays.
struct AttributeChange {
  const Font* font = nullptr;
  const Color* textColor = nullptr;
  const Color* backColor = nullptr;
  const WString* link = nullptr;
  /// Negative to keep it.
  int32_t quoteLevel = -1;
};

/// A new text with the change made in the pieces inside `inside`, ranges as in walk_pieces().
InterfacePtr<FmtText> apply_attributes(const FmtText& text, std::span<const FmtBounds> inside,
                                       const AttributeChange& change);

}  // namespace vorn::fmt
