#include "editor/label_edits.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>

#include <halvo/set.h>
#include <vorn/editor/text_manager.h>

namespace vorn {
namespace {

using ChangeKind = IRichDocumentSink::ChangeKind;

/// A line of the document as the labels count it; a document has fewer lines than a signed count names.
int64_t line_of(uint64_t line) noexcept { return static_cast<int64_t>(line); }

/// A column moved right by `delta`. A label may lie far past the end of its line; it goes no further than the
/// largest column that a position names, counted from 1, and so stays a column label.
int32_t moved_column(int32_t column, int64_t delta) noexcept {
  return static_cast<int32_t>(std::min<int64_t>(int64_t{column} + delta, std::numeric_limits<int32_t>::max() - 1));
}

}  // namespace

void LabelEdits::apply(const Change* changes, uint64_t count) {
  for (const Change& change : std::span(changes, count)) {
    // A change counts as followed once its labels began to move, so that a cancel takes it back from them too; one
    // that failed before leaves them where they were, and a cancel passes it over.
    const LabelIndex::Version before = index_.version();
    try {
      follow(change, &change == changes + count - 1);
    } catch (...) {
      if (index_.version() != before) ++followed_;
      throw;
    }
    ++followed_;
  }
  settle();
}

void LabelEdits::follow(const Change& change, bool last) {
  switch (change.kind) {
    case ChangeKind::LineSplit:
      splitLine(change);
      break;
    case ChangeKind::LinesJoined:
      joinLines(change);
      break;
    case ChangeKind::TextReplaced:
      replaceInLine(change);
      break;
    case ChangeKind::LinesReplaced:
      replaceLines(change, last);
      break;
  }
}

halvo::Vector<LabelEdits::Entry*> LabelEdits::affected(int64_t line, int32_t fromColumn) const {
  // By column on each side that the pass moves, so that the labels before the column aren't looked at; then in the
  // line index's order, in which the pass moves them.
  halvo::Vector<Entry*> labels;
  for (const size_t side : {LabelIndex::kUnloggedSide, LabelIndex::kLoggedSide}) {
    if (side == LabelIndex::kLoggedSide && replay_) continue;
    const auto [first, last] = index_.onLineFrom(side, line, fromColumn);
    labels.insert(labels.end(), first, last);
  }
  std::sort(labels.begin(), labels.end(), LabelIndex::lineOrder);
  return labels;
}

void LabelEdits::splitLine(const Change& change) {
  const int64_t line = line_of(change.line);
  const auto column = static_cast<int32_t>(change.arg1);
  halvo::Vector<Entry*> labels = affected(line, column);
  shiftLines(line + 1, 1);
  for (Entry* entry : labels) store_.moveLabel(*entry, line + 1, entry->column - column);
}

void LabelEdits::joinLines(const Change& change) {
  const int64_t line = line_of(change.line);
  const auto column = static_cast<int32_t>(change.arg1);
  for (Entry* entry : affected(line, 0)) store_.moveLabel(*entry, line, moved_column(entry->column, column));
  shiftLines(line, -1);
}

void LabelEdits::replaceInLine(const Change& change) {
  const int64_t line = line_of(change.line);
  const auto start = static_cast<int32_t>(change.arg1);
  const auto end = static_cast<int32_t>(change.arg2);
  const auto newEnd = static_cast<int32_t>(change.arg3);
  for (Entry* entry : affected(line, start)) {
    if (entry->column >= end) {
      store_.moveLabel(*entry, line, moved_column(entry->column, int64_t{newEnd} - end));
      continue;
    }
    std::optional<Backward> back;
    if (start > 0) {
      back = Backward{line, start - 1};
    } else if (line > 0) {
      back = Backward{line - 1, entry->column, true};
    }
    displace(entry, back, line, newEnd);
  }
}

halvo::Vector<LabelEdits::Entry*> LabelEdits::replaced(int64_t first, int64_t end, int64_t target, bool last) const {
  using Place = LabelIndex::ByColumn::Place;
  constexpr int64_t kSmallest = std::numeric_limits<int64_t>::min();
  // The labels at the start of the target line that move forward would go where they are, and stay there when the
  // line is there, and holds a character for a column label: when nothing comes after, they aren't looked at, so
  // that lines deleted one at a time above a growing crowd of them cost no more each.
  std::array<Place, 6> edges{Place{first, kSmallest}};
  size_t count = 1;
  if (last && target >= first && target < end && static_cast<uint64_t>(target) < document_.getLineCount()) {
    const bool columns = document_.getLineLength(static_cast<uint64_t>(target), nullptr) > 0;
    for (const Place& edge :
         {Place{target, -1, 0}, Place{target, -1, 1}, Place{target, 0, 0}, Place{target, 0, columns ? 1 : 0}})
      edges[count++] = edge;
  }
  edges[count++] = {end, kSmallest};
  // Each side that the pass moves by column, then all in the line index's order, in which the pass moves them.
  halvo::Vector<Entry*> labels;
  for (const size_t side : {LabelIndex::kUnloggedSide, LabelIndex::kLoggedSide}) {
    if (side == LabelIndex::kLoggedSide && replay_) continue;
    for (size_t edge = 0; edge < count; edge += 2) {
      const auto [from, to] = index_.between(side, edges[edge], edges[edge + 1]);
      labels.insert(labels.end(), from, to);
    }
  }
  std::sort(labels.begin(), labels.end(), LabelIndex::lineOrder);
  return labels;
}

void LabelEdits::replaceLines(const Change& change, bool last) {
  const int64_t line = line_of(change.line);
  const int64_t oldEnd = line_of(change.arg1);
  const int64_t newEnd = line_of(change.arg2);
  halvo::Vector<Entry*> labels = replaced(line, oldEnd, newEnd, last);
  shiftLines(oldEnd, newEnd - oldEnd);
  for (Entry* entry : labels) {
    const auto back = line > 0 ? std::optional(Backward{line - 1, entry->column, entry->column >= 0}) : std::nullopt;
    displace(entry, back, newEnd, entry->column < 0 ? -1 : 0);
  }
}

void LabelEdits::displace(Entry* entry, const std::optional<Backward>& back, int64_t line, int32_t column) {
  const uint32_t flags = TextManager::getLabelDirection(static_cast<MarkType>(entry->type));
  const bool backward = (flags & TextManager::kMovesBackward) != 0;
  const bool forward = !backward && (flags & TextManager::kMovesForward) != 0;
  if (backward && back) {
    store_.moveLabel(*entry, back->line, back->column);
    if (back->toLineEnd) endOfLine_.push_back(entry);
  } else if (forward) {
    store_.moveLabel(*entry, line, column);
    check_.push_back(entry);
  } else {
    removed_.push_back(store_.removeWithNotice(entry));
  }
}

void LabelEdits::settle() {
  if (endOfLine_.empty() && check_.empty()) return;
  const uint64_t lines = document_.getLineCount();
  const auto inText = [lines](int64_t line) { return line >= 0 && static_cast<uint64_t>(line) < lines; };
  const auto ordered = [&](halvo::Vector<Entry*>& set) {
    halvo::Set<const Entry*> seen;
    std::erase_if(set, [&](const Entry* entry) { return !seen.insert(entry).second || !index_.contains(entry); });
    std::stable_sort(set.begin(), set.end(), [](const Entry* a, const Entry* b) { return a->offset < b->offset; });
  };
  ordered(endOfLine_);
  for (Entry* entry : endOfLine_) {
    if (!index_.contains(entry)) continue;
    uint64_t content = 0;
    if (inText(entry->line)) document_.getLineLength(static_cast<uint64_t>(entry->line), &content);
    store_.moveLabel(*entry, entry->line, static_cast<int32_t>(content));
  }
  ordered(check_);
  for (Entry* entry : check_) {
    if (!index_.contains(entry)) continue;
    const bool kept = inText(entry->line) &&
                      (entry->column < 0 || document_.getLineLength(static_cast<uint64_t>(entry->line), nullptr) >
                                                static_cast<uint64_t>(entry->column));
    if (!kept) removed_.push_back(store_.removeWithNotice(entry));
  }
}

void LabelEdits::shiftLines(int64_t from, int64_t delta) {
  if (delta == 0) return;
  halvo::Vector<uint64_t> listed;
  bool arrivals = false;
  if (shiftTail(from, delta, listed, arrivals))
    log_.addShift({log_.logEnd(), from, static_cast<int32_t>(delta), std::move(listed), arrivals});
}

bool LabelEdits::shiftTail(int64_t from, int64_t delta, halvo::Vector<uint64_t>& listed, bool& arrivals) {
  // A replay moves only the unlogged labels: the log puts the others in place.
  const std::array<bool, 2> moving{true, !replay_};
  LabelIndex::Shifted shifted = index_.shiftOver(moving, from, delta, {});
  listed = std::move(shifted.listed);
  arrivals = shifted.arrivals;
  return shifted.counted > 0;
}

}  // namespace vorn
