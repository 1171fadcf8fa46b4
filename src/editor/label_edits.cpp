#include <algorithm>
#include <span>

#include <vorn/editor/text_manager.h>

#include "editor/label_store.h"

// How an edit of the text moves the labels.

namespace vorn {
namespace {

using Change = IRichDocumentSink::Change;
using ChangeKind = IRichDocumentSink::ChangeKind;

}  // namespace

void LabelStore::applyChanges(const Change* changes, uint64_t count, bool replay) {
  ChangePass pass;
  pass.replay = replay;
  for (const Change& change : std::span(changes, count)) {
    switch (change.kind) {
      case ChangeKind::LineSplit:
        splitLine(pass, change);
        break;
      case ChangeKind::LinesJoined:
        joinLines(pass, change);
        break;
      case ChangeKind::TextReplaced:
        replaceInLine(pass, change);
        break;
      case ChangeKind::LinesReplaced:
        replaceLines(pass, change);
        break;
    }
  }
  settle(pass);
}

halvo::Vector<LabelStore::Entry*> LabelStore::affected(const ChangePass& pass, uint64_t line,
                                                       int32_t fromColumn) const {
  halvo::Vector<Entry*> labels;
  const auto [first, last] = onLine(line);
  std::copy_if(first, last, std::back_inserter(labels),
               [&](const Entry* entry) { return pass.moves(*entry) && entry->column >= fromColumn; });
  return labels;
}

void LabelStore::splitLine(ChangePass& pass, const Change& change) {
  const auto column = static_cast<int32_t>(change.arg1);
  halvo::Vector<Entry*> labels = affected(pass, change.line, column);
  shiftLines(change.line + 1, 1, pass.replay);
  for (Entry* entry : labels) moveLabel(*entry, change.line + 1, entry->column - column);
}

void LabelStore::joinLines(ChangePass& pass, const Change& change) {
  const auto column = static_cast<int32_t>(change.arg1);
  for (Entry* entry : affected(pass, change.line, 0)) moveLabel(*entry, change.line, entry->column + column);
  shiftLines(change.line, -1, pass.replay);
}

void LabelStore::replaceInLine(ChangePass& pass, const Change& change) {
  const uint64_t line = change.line;
  const auto start = static_cast<int32_t>(change.arg1);
  const auto end = static_cast<int32_t>(change.arg2);
  const auto newEnd = static_cast<int32_t>(change.arg3);
  for (Entry* entry : affected(pass, line, start)) {
    if (entry->column >= end) {
      moveLabel(*entry, line, entry->column + newEnd - end);
      continue;
    }
    std::optional<Backward> back;
    if (start > 0) {
      back = Backward{line, start - 1};
    } else if (line > 0) {
      back = Backward{line - 1, entry->column, true};
    }
    displace(pass, entry, back, line, newEnd);
  }
}

void LabelStore::replaceLines(ChangePass& pass, const Change& change) {
  const uint64_t line = change.line;
  const uint64_t oldEnd = change.arg1;
  const uint64_t newEnd = change.arg2;
  halvo::Vector<Entry*> labels;
  for (auto it = labels_.byLine.from(line); it != labels_.byLine.end() && (*it)->line < oldEnd; ++it)
    if (pass.moves(**it)) labels.push_back(*it);
  shiftLines(oldEnd, static_cast<int64_t>(newEnd) - static_cast<int64_t>(oldEnd), pass.replay);
  for (Entry* entry : labels) {
    const auto back = line > 0 ? std::optional(Backward{line - 1, entry->column, entry->column >= 0}) : std::nullopt;
    displace(pass, entry, back, newEnd, entry->column < 0 ? -1 : 0);
  }
}

void LabelStore::displace(ChangePass& pass, Entry* entry, const std::optional<Backward>& back, uint64_t line,
                          int32_t column) {
  const uint32_t flags = directionOf(entry->type);
  const bool backward = (flags & TextManager::kMovesBackward) != 0;
  const bool forward = !backward && (flags & TextManager::kMovesForward) != 0;
  if (backward && back) {
    moveLabel(*entry, back->line, back->column);
    if (back->toLineEnd) pass.endOfLine.push_back(entry);
  } else if (forward) {
    moveLabel(*entry, line, column);
    pass.check.push_back(entry);
  } else {
    pass.removed.push_back(removeWithNotice(entry));
  }
}

void LabelStore::settle(ChangePass& pass) {
  if (pass.endOfLine.empty() && pass.check.empty()) return;
  const uint64_t lines = document_->getLineCount();
  const auto ordered = [&](halvo::Vector<Entry*>& set) {
    halvo::Set<const Entry*> seen;
    std::erase_if(set,
                  [&](const Entry* entry) { return !seen.insert(entry).second || !labels_.entries.contains(entry); });
    std::stable_sort(set.begin(), set.end(), [](const Entry* a, const Entry* b) { return a->offset < b->offset; });
  };
  ordered(pass.endOfLine);
  for (Entry* entry : pass.endOfLine) {
    if (!labels_.entries.contains(entry)) continue;
    uint64_t content = 0;
    if (entry->line < lines) document_->getLineLength(entry->line, &content);
    moveLabel(*entry, entry->line, static_cast<int32_t>(content));
  }
  ordered(pass.check);
  for (Entry* entry : pass.check) {
    if (!labels_.entries.contains(entry)) continue;
    const bool kept = entry->line < lines && (entry->column < 0 || document_->getLineLength(entry->line, nullptr) >
                                                                       static_cast<uint64_t>(entry->column));
    if (!kept) pass.removed.push_back(removeWithNotice(entry));
  }
}

void LabelStore::shiftLines(uint64_t from, int64_t delta, bool replay) {
  if (delta == 0) return;
  halvo::Vector<uint64_t> stayed;
  if (shiftTail(from, delta, replay, stayed)) {
    labels_.shifts.push_back({labels_.logEnd, from, static_cast<int32_t>(delta), std::move(stayed)});
    clearCache();
  }
}

bool LabelStore::shiftTail(uint64_t from, int64_t delta, bool replay, halvo::Vector<uint64_t>& stayed) {
  // A replay moves only the unlogged labels.
  if (replay && !labels_.byLine.uncountedFrom(labels_.byLine.from(from))) return false;
  // The labels that stay, on the lines that others move onto, go in front of those: the labels on the lines that a
  // deletion brings the later ones down onto, and in a replay the logged labels, which the log puts in place.
  halvo::Vector<LineIterator> stay;
  if (delta < 0) {
    const auto first = labels_.byLine.from(from);
    for (auto it = labels_.byLine.from(from + static_cast<uint64_t>(delta)); it != first; ++it) {
      stay.push_back(it);
      if (!replay && (*it)->offset < labels_.logEnd) stayed.push_back((*it)->offset);
    }
    std::sort(stayed.begin(), stayed.end());
  }
  if (replay) labels_.byLine.gatherCounted(labels_.byLine.from(from), stay);
  halvo::Vector<LineIndex::node_type> staying = extractLines(stay);

  // In a replay no label that moves is logged.
  const size_t pendingMoved = replay ? 0 : shiftPending(from, delta);
  const size_t logged = labels_.byLine.shiftFrom(labels_.byLine.from(from), delta);
  // The last first, each in front of the labels on its line, so that they keep their order.
  for (auto node = staying.rbegin(); node != staying.rend(); ++node) {
    const auto hint = labels_.byLine.from(node->value()->line);
    labels_.byLine.insert(hint, std::move(*node));
  }
  return logged > pendingMoved;
}

size_t LabelStore::shiftPending(uint64_t from, int64_t delta) noexcept {
  size_t moved = 0;
  for (size_t slot = 0; slot < labels_.pending.size(); ++slot) {
    Record& record = labels_.pending[slot];
    if (record.type < 0) continue;  // a freed slot
    const auto found = labels_.logged.find(pendingOffset(slot));
    if (found == labels_.logged.end() || found->second->line < from) continue;
    record.line = found->second->line + static_cast<uint64_t>(delta);
    ++moved;
  }
  return moved;
}

}  // namespace vorn
