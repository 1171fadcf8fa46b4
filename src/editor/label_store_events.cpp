#include <algorithm>
#include <array>
#include <optional>

#include <halvo/map.h>
#include <halvo/set.h>

#include "editor/label_store.h"

// The document's events: undo, redo and a cancel move the logged labels as the log's records say, and every edit
// moves the labels with the text.

namespace vorn {
namespace {

using label_log::kRemoval;
using label_log::kShift;
using Change = IRichDocumentSink::Change;
using Event = IRichDocumentSink::Event;

}  // namespace

void LabelStore::rollBack(const Records& records, uint64_t base) {
  halvo::Vector<Restored> restored = takeBack(records, base);
  size_t shifts = 0;
  for (size_t i = records.size(); i-- > 0 && records[i].type == kShift && shifts < log_.shifts().size();) ++shifts;
  bringBack(restored, shifts);
}

halvo::Vector<LabelStore::Restored> LabelStore::takeBack(const Records& records, uint64_t base) {
  halvo::Vector<Restored> restored;
  halvo::Set<uint64_t> restoring;
  // Taking back a move that made the record of a label that the step has brought back brings the label back under
  // the record it had before, where its notice follows it.
  const halvo::Map<uint64_t, size_t> broughtBack = noticesOfBroughtBack();
  notices_.reserve(notices_.size() + records.size());  // one at most for each record
  for (size_t i = records.size(); i-- > 0;) {
    const Record& record = records[i];
    if (record.type >= 0) {
      const uint64_t offset = base + kRecordSize * i;
      Entry* const found = index_.loggedAt(offset);
      if (!found) continue;
      auto label = eraseLabel(found, true);
      if (i == 0 || !records[i - 1].movedRemoval()) {
        notify(1, false, *label);
      } else if (const auto notice = broughtBack.find(offset); notice != broughtBack.end()) {
        notices_[notice->second].offset = records[i - 1].target();
      }
    } else if (record.type == kRemoval) {
      if (index_.loggedAt(record.target()) || !restoring.insert(record.target()).second) continue;
      std::optional<size_t> notice;
      if (!record.movedRemoval()) {
        notice = notices_.size();
        notify(1, true, {});
      }
      restored.push_back({record.target(), notice, log_.removedAt(base + kRecordSize * i, record.target())});
    }
  }
  return restored;
}

halvo::Map<uint64_t, size_t> LabelStore::noticesOfBroughtBack() const {
  halvo::Map<uint64_t, size_t> broughtBack;
  for (size_t n = 0; n < notices_.size(); ++n)
    if (notices_[n].added && !notices_[n].withText && notices_[n].offset != kUnlogged)
      broughtBack.emplace(notices_[n].offset, n);
  return broughtBack;
}

void LabelStore::bringBack(halvo::Vector<Restored>& restored, size_t shifts) {
  // A label whose removal the log kept stands where it went while the shifts are those that stood then; one that
  // went after some of the shifts taken back enters as soon as the others are, so that taking back those moves it.
  const size_t standing = log_.shifts().size() - shifts;
  halvo::Vector<Restored*> early;
  for (Restored& label : restored) {
    if (label.kept && (label.kept->shifts < standing || label.kept->shifts > log_.shifts().size()))
      label.kept = nullptr;
    if (label.kept && label.kept->shifts > standing) early.push_back(&label);
  }
  std::stable_sort(early.begin(), early.end(),
                   [](const Restored* a, const Restored* b) { return a->kept->shifts > b->kept->shifts; });
  auto next = early.begin();
  const auto enterEarly = [&] {
    for (; next != early.end() && (*next)->kept->shifts == log_.shifts().size(); ++next)
      (*next)->entry = index(entryOf((*next)->kept->label, (*next)->offset));
  };
  enterEarly();
  for (; shifts > 0; --shifts) {
    applyShift(log_.lastShift(), true);
    log_.dropLastShift();
    enterEarly();
  }
  log_.clearCache();
  // Every label enters again in turn once the shifts are back, as one without a kept place does.
  for (const Restored& label : restored) {
    Record record;
    if (label.entry) {
      record = recordOf(*index_.remove(label.entry));
    } else {
      record = label.kept ? label.kept->label : log_.readRecord(label.offset);
    }
    const Entry* const entered = index(entryOf(record, label.offset));
    if (label.notice) notices_[*label.notice].take(*entered);
  }
}

void LabelStore::replay(const Records& records, uint64_t base) {
  size_t run = records.size();
  while (run > 0 && records[run - 1].type == kShift) --run;
  for (size_t i = run; i < records.size(); ++i)
    applyShift(log_.addShift({base, records[i].line, records[i].column}), false);
  log_.markShiftsLogged();
  log_.clearCache();
  notices_.reserve(notices_.size() + run);  // one at most for each record
  // Replaying a move of a label that the step has brought back (a pending removal of it, discarded) takes it on to
  // the copy that follows the move's removal, where its notice follows it.
  halvo::Map<uint64_t, size_t> broughtBack = noticesOfBroughtBack();
  bool suppressed = false;
  for (size_t i = 0; i < run; ++i) {
    const Record& record = records[i];
    const uint64_t offset = base + kRecordSize * i;
    if (record.type >= 0) {
      if (index_.loggedAt(offset)) continue;
      Entry* const label = index(entryOf(record, offset));
      if (!std::exchange(suppressed, false)) {
        notify(1, true, *label);
        broughtBack.insert_or_assign(offset, notices_.size() - 1);
      }
    } else if (record.type == kRemoval) {
      suppressed = record.movedRemoval();
      Entry* const found = index_.loggedAt(record.target());
      // Where the label stands now that the action's shifts are all in place.
      const Record kept = found ? recordOf(*found) : Record{};
      log_.keepRemoved(offset, record.target(), found ? &kept : nullptr);
      if (!found) continue;
      auto label = eraseLabel(found, true);
      if (!suppressed) {
        notify(1, false, *label);
      } else if (const auto notice = broughtBack.find(record.target()); notice != broughtBack.end()) {
        const size_t n = notice->second;
        broughtBack.erase(notice);
        notices_[n].offset = offset + kRecordSize;
        broughtBack.insert_or_assign(notices_[n].offset, n);
      }
    }
  }
}

void LabelStore::discardPending() {
  log_.appendShiftRecords();
  const Records pending = log_.pending();  // the rollback reads the slots as well
  rollBack(pending, log_.logEnd());
  log_.dropPending();
}

void LabelStore::refreshLogged() {
  log_.clearCache();
  halvo::Vector<Entry*> stale;
  for (const auto& [offset, entry] : index_.logged())
    if (offset < log_.logEnd()) stale.push_back(entry);
  for (Entry* entry : stale) {
    const Record record = log_.readRecord(entry->offset);
    place(*entry, record.line, record.column);
  }
}

void LabelStore::applyShift(Shift& shift, bool back) {
  const int64_t delta = back ? -int64_t{shift.delta} : shift.delta;
  // Taken back, the shift moves the labels from where it put them.
  const int64_t from = shift.first + (back ? int64_t{shift.delta} : 0);
  // The labels whose records came after the shift stay, and so do, as a shift back is taken back, those that it
  // found on the lines that the later ones came down onto: those listed, or those that it didn't bring down.
  const bool arrivals = back && shift.delta < 0 && shift.arrivals;
  halvo::Vector<Entry*> kept, arrived;
  for (auto it = index_.logged().lower_bound(shift.epoch); it != index_.logged().end(); ++it)
    kept.push_back(it->second);
  if (back && shift.delta < 0) {
    for (const uint64_t offset : shift.stayed)
      if (Entry* const listed = index_.loggedAt(offset)) (arrivals ? arrived : kept).push_back(listed);
  }
  std::sort(kept.begin(), kept.end());
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  std::erase_if(kept, [&](const Entry* entry) { return entry->line < from; });
  std::erase_if(arrived, [&](const Entry* entry) { return std::binary_search(kept.begin(), kept.end(), entry); });
  constexpr std::array<bool, 2> kLogged{false, true};
  if (arrivals) {
    index_.unshift(kLogged, shift.first, shift.delta, arrived, kept);
  } else {
    LabelIndex::Shifted shifted = index_.shiftOver(kLogged, from, delta, kept);
    if (!back && shift.delta < 0) {
      shift.stayed = std::move(shifted.listed);
      shift.arrivals = shifted.arrivals;
    }
  }
  log_.clearCache();
}

void LabelStore::refreshColumns(const halvo::Set<uint64_t>& offsets) {
  log_.clearCache();
  for (const uint64_t offset : offsets) {
    if (offset >= log_.logEnd()) continue;
    Entry* const found = index_.loggedAt(offset);
    if (found) index_.setColumn(*found, log_.readColumn(offset));
  }
}

void LabelStore::onDocumentEvent(Event event, const Change* changes, uint64_t count) {
  if (takenBack_ && event != Event::Undone) restoreTakenBack();
  // A sink that heard of a commit before the store acted on the document at once, with a new action, an undo or a
  // redo: the store takes the commit first, and the notice of it that comes after is one that it has heard.
  const bool ends = event == Event::ActionClosed || event == Event::ActionCancelled;
  if (closing_ && !ends && (event == Event::ActionOpened || !document_->isActionOpen())) {
    onActionClosed();
    ++closesHeard_;
  }
  switch (event) {
    case Event::ActionOpened:
      followed_ = unfollowed_ = 0;
      heardOpening_ = true;
      keepInStep();
      log_.open();
      break;
    case Event::Changed:
      joinAction([&] {
        notices_.clear();
        applyChanges(changes, count, false);
        flushNotices();
      });
      break;
    case Event::UndoStarting:
      onUndoStarting();
      break;
    case Event::Undone:
      onUndone(changes, count);
      break;
    case Event::Redone:
      onRedone(changes, count);
      break;
    case Event::ActionClosing:
      onActionClosing();
      break;
    case Event::ActionClosed:
      if (!closing_ && closesHeard_ > 0) {
        --closesHeard_;
        break;
      }
      onActionClosed();
      break;
    case Event::ActionCancelled:
      onActionCancelled(changes, count);
      break;
    default:
      break;
  }
}

void LabelStore::onUndoStarting() {
  notices_.clear();
  try {
    discardPending();
    TakenBack action{log_.readRecords(log_.lastActionStart(), log_.logEnd()), log_.lastActionStart()};
    rollBack(action.records, action.base);
    takenBack_ = std::move(action);
  } catch (...) {
    // The document doesn't undo: the labels go back to what its block holds.
    recover();
    throw;
  }
  log_.markShiftsLogged();
}

void LabelStore::onActionClosed() {
  closing_ = false;
  followed_ = unfollowed_ = 0;
  log_.committed();
  snapshot_.reset();
  unsettled_ = false;
}

void LabelStore::restoreTakenBack() {
  const TakenBack action = std::move(*takenBack_);
  takenBack_.reset();
  try {
    replay(action.records, action.base);
  } catch (...) {
    recover();
    throw;
  }
  notices_.clear();
}

void LabelStore::undoRefused() {
  if (takenBack_) restoreTakenBack();
}

void LabelStore::onUndone(const Change* changes, uint64_t count) {
  takenBack_.reset();
  // Changes made since the undo started, by other sinks, would name records past the block as it now ends.
  try {
    discardPending();
  } catch (...) {
    log_.undone();
    recover();
    throw;
  }
  log_.undone();
  // The block is back as it was, columns rewritten in place included.
  if (!keepInStep()) refreshColumns(log_.steppedRewrites());
  applyChanges(changes, count, true);
  flushNotices();
}

void LabelStore::onRedone(const Change* changes, uint64_t count) {
  notices_.clear();
  bool stepped = false;
  try {
    discardPending();
    const auto [from, to] = log_.redone();
    stepped = true;
    replay(log_.readRecords(from, to), from);
    if (!keepInStep()) refreshColumns(log_.steppedRewrites());
  } catch (...) {
    if (!stepped) log_.redone();
    recover();
    throw;
  }
  applyChanges(changes, count, true);
  flushNotices();
}

void LabelStore::onActionCancelled(const Change* changes, uint64_t count) {
  closing_ = false;
  // The inverted records come last first: those of an edit that the labels didn't follow lead.
  const uint64_t followed = std::exchange(followed_, 0);
  const uint64_t unfollowed = std::exchange(unfollowed_, 0);
  const uint64_t skipped = std::min(count, heardOpening_ ? count - std::min(followed, count) : unfollowed);
  log_.clearCache();
  notices_.clear();
  const auto restoreSnapshot = [&] {
    index_ = std::move(snapshot_->index);
    log_.restore(std::move(snapshot_->log));
    snapshot_.reset();
  };
  bool counted = false;
  try {
    if (auto [records, base] = log_.takeClosed(); !records.empty()) rollBack(records, base);
    discardPending();
    if (snapshot_) {
      restoreSnapshot();
      // What was pending before the reload belongs to the cancelled action as well.
      discardPending();
    } else {
      log_.markShiftsLogged();
      applyChanges(changes + skipped, count - skipped, true);
    }
    // The labels are where they were before the action, unless an edit failed partway; otherwise only the columns
    // that it rewrote in the block come back.
    refreshColumns(log_.openRewrites());
    log_.cancelled();
    counted = true;
    if (!keepInStep() && unsettled_) refreshLogged();
    unsettled_ = false;
  } catch (...) {
    if (snapshot_) restoreSnapshot();
    if (!counted) log_.cancelled();
    unsettled_ = false;
    recover();
    throw;
  }
  flushNotices();
}

void LabelStore::resync() {
  static_cast<void>(log_.takeClosed());
  log_.dropPending();
  log_.forgetRemoved();
  const uint64_t start = log_.lastActionStart();
  const uint64_t end = log_.logEnd();
  const Records records = log_.readRecords(LabelLog::kHeaderSize, end);
  const auto offsetOf = [](size_t i) { return LabelLog::kHeaderSize + kRecordSize * i; };
  // The records of the last action end in the shifts that it made.
  size_t run = records.size();
  while (run > 0 && records[run - 1].type == kShift && offsetOf(run - 1) >= start) --run;
  halvo::Set<uint64_t> removed;
  for (const Record& record : records)
    if (record.type == kRemoval) removed.insert(record.target());
  halvo::Vector<uint64_t> live;
  for (size_t i = 0; i < run; ++i)
    if (records[i].type >= 0 && !removed.contains(offsetOf(i))) live.push_back(offsetOf(i));
  // The shifts of the last action come again, with the labels that they found on the lines that a shift back brought
  // the others onto; those of the actions that are gone go.
  log_.dropShiftsFrom(start);
  for (size_t i = run; i < records.size(); ++i) {
    Shift shift{start, records[i].line, records[i].column, {}};
    for (const uint64_t offset : live) {
      if (shift.delta >= 0 || offset >= start) break;
      const int64_t line = log_.readRecord(offset).line;
      if (line >= shift.first + shift.delta && line < shift.first) shift.stayed.push_back(offset);
    }
    log_.addShift(std::move(shift));
  }
  log_.markShiftsLogged();
  halvo::Vector<Entry*> logged;
  for (const auto& [offset, entry] : index_.logged()) logged.push_back(entry);
  for (Entry* entry : logged) index_.remove(entry);
  for (const uint64_t offset : live) index(entryOf(log_.readRecord(offset), offset));
}

void LabelStore::recover() {
  notices_.clear();
  resync();
}

bool LabelStore::keepInStep() {
  const auto& logged = index_.logged();
  if (log_.blockInStep() && logged.lower_bound(log_.pendingOffset(log_.pending().size())) == logged.end()) return false;
  log_.adopt();
  recover();
  return true;
}

void LabelStore::onActionClosing() {
  halvo::Vector<Entry*> appended;
  // The pending labels stand in the order of their slots among the logged ones, from the first slot's offset on.
  const auto& logged = index_.logged();
  auto next = logged.lower_bound(log_.pendingOffset(0));
  for (size_t slot = 0; slot < log_.pending().size() && next != logged.end(); ++slot) {
    const uint64_t offset = log_.pendingOffset(slot);
    while (next != logged.end() && next->first < offset) ++next;
    Record& record = log_.pendingRecord(slot);
    if (next == logged.end() || next->first != offset || record.type < 0) continue;
    record.line = next->second->line;
    appended.push_back(next->second);
  }
  log_.close();
  for (Entry* label : appended) index_.appended(*label);
  closing_ = true;
}

void LabelStore::beginReload() {
  if (!document_->isActionOpen() || snapshot_) return;
  snapshot_ = std::make_unique<SetAside>();
  snapshot_->index = std::exchange(index_, {});
  snapshot_->log = log_.setAside();
  log_.restart();
}

}  // namespace vorn
