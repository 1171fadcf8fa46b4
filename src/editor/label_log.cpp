#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <vorn/base/io/failures.h>

#include "editor/label_log_format.h"
#include "editor/label_store.h"

// The undo log of the labels that come and go with undo and redo, and the document's events that read it back.

namespace vorn {
namespace {

using namespace label_log;
using Change = IRichDocumentSink::Change;
using Event = IRichDocumentSink::Event;

}  // namespace

LabelStore::Record LabelStore::readRecord(uint64_t offset) {
  if (offset >= labels_.logEnd) {
    const uint64_t slot = (offset - labels_.logEnd) / kRecordSize;
    if (slot >= labels_.pending.size()) throw std::out_of_range("label log slot");
    const Record& record = labels_.pending[slot];
    if (record.type < 0) throw_illegal_argument(u"The label log names no label there.");
    return record;
  }
  if (cachedOffset_ == offset) return cachedRecord_;
  clearCache();
  std::byte bytes[kRecordSize];
  if (document_->readData(kUntracked, logKey_, bytes, offset, kRecordSize) < kRecordSize)
    throw_illegal_state(u"The label log is cut short.");
  Record record = Record::read(bytes);
  if (record.type < 0) throw_illegal_argument(u"The label log names no label there.");
  const auto later = std::upper_bound(labels_.shifts.begin(), labels_.shifts.end(), offset,
                                      [](uint64_t at, const Shift& shift) { return at < shift.epoch; });
  for (auto it = later; it != labels_.shifts.end(); ++it)
    if (it->first <= record.line) record.line = static_cast<uint64_t>(static_cast<int64_t>(record.line) + it->delta);
  cachedRecord_ = record;
  cachedOffset_ = offset;
  return record;
}

size_t LabelStore::takeSlot() {
  if (!labels_.freeSlots.empty()) {
    const size_t slot = *labels_.freeSlots.begin();
    labels_.freeSlots.erase(labels_.freeSlots.begin());
    labels_.pending[slot] = {};
    return slot;
  }
  labels_.pending.emplace_back();
  return labels_.pending.size() - 1;
}

void LabelStore::releaseSlot(size_t slot) {
  labels_.pending[slot].type = kFreeSlot;
  labels_.freeSlots.insert(slot);
}

void LabelStore::appendShiftRecords() {
  for (size_t i = labels_.loggedShifts; i < labels_.shifts.size(); ++i) {
    const Shift& shift = labels_.shifts[i];
    labels_.pending.push_back({kShift, {}, shift.first, shift.delta});
  }
  labels_.loggedShifts = labels_.shifts.size();
}

LabelStore::Records LabelStore::readRecords(uint64_t from, uint64_t to) {
  Records records;
  if (to <= from) return records;
  halvo::Vector<std::byte> bytes(to - from);
  bytes.resize(document_->readData(kUntracked, logKey_, bytes.data(), from, bytes.size()));
  for (size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) records.push_back(Record::read(&bytes[at]));
  return records;
}

void LabelStore::rollBack(const Records& records, uint64_t base) {
  halvo::Vector<Entry*> restored;
  for (size_t i = records.size(); i-- > 0;) {
    const Record& record = records[i];
    if (record.type >= 0) {
      const auto found = labels_.logged.find(base + kRecordSize * i);
      if (found == labels_.logged.end()) continue;
      auto label = eraseLabel(found->second, true);
      if (i == 0 || !records[i - 1].movedRemoval()) notify(1, false, *label);
    } else if (record.type == kRemoval) {
      if (labels_.logged.contains(record.line)) continue;
      Entry* const label = index(entryOf(readRecord(record.line), record.line));
      restored.push_back(label);
      if (!record.movedRemoval()) notify(1, true, *label);
    }
  }
  // The labels brought back weren't there for every shift taken back: they go where their records now put them.
  std::sort(restored.begin(), restored.end());
  bool shifted = false;
  for (size_t i = records.size(); i-- > 0 && records[i].type == kShift && !labels_.shifts.empty();) {
    applyShift(labels_.shifts.back(), true, restored);
    labels_.shifts.pop_back();
    shifted = true;
  }
  clearCache();
  if (!shifted) return;
  for (Entry* label : restored) place(*label, readRecord(label->offset).line, label->column);
}

void LabelStore::replay(const Records& records, uint64_t base) {
  size_t run = records.size();
  while (run > 0 && records[run - 1].type == kShift) --run;
  for (size_t i = run; i < records.size(); ++i) {
    labels_.shifts.push_back({base, records[i].line, records[i].column});
    applyShift(labels_.shifts.back(), false, {});
  }
  labels_.loggedShifts = labels_.shifts.size();
  clearCache();
  bool suppressed = false;
  for (size_t i = 0; i < run; ++i) {
    const Record& record = records[i];
    const uint64_t offset = base + kRecordSize * i;
    if (record.type >= 0) {
      if (labels_.logged.contains(offset)) continue;
      Entry* const label = index(entryOf(record, offset));
      if (!std::exchange(suppressed, false)) notify(1, true, *label);
    } else if (record.type == kRemoval) {
      suppressed = record.movedRemoval();
      const auto found = labels_.logged.find(record.line);
      if (found == labels_.logged.end()) continue;
      auto label = eraseLabel(found->second, true);
      if (!suppressed) notify(1, false, *label);
    }
  }
}

void LabelStore::discardPending() {
  appendShiftRecords();
  const Records pending = labels_.pending;  // the rollback reads the slots as well
  rollBack(pending, labels_.logEnd);
  labels_.loggedShifts = labels_.shifts.size();
  labels_.pending.clear();
  labels_.freeSlots.clear();
}

void LabelStore::refreshLogged() {
  clearCache();
  halvo::Vector<Entry*> stale;
  for (const auto& [offset, entry] : labels_.logged)
    if (offset < labels_.logEnd) stale.push_back(entry);
  for (Entry* entry : stale) {
    const Record record = readRecord(entry->offset);
    place(*entry, record.line, record.column);
  }
}

void LabelStore::applyShift(Shift& shift, bool back, const halvo::Vector<Entry*>& skipped) {
  const auto recorded = [&](const Entry& entry) { return entry.offset != kUnlogged && entry.offset < shift.epoch; };
  const int64_t delta = back ? -int64_t{shift.delta} : shift.delta;
  // Taken back, the shift moves the labels from where it put them.
  const uint64_t from = shift.first + static_cast<uint64_t>(back ? int64_t{shift.delta} : 0);
  if (!back && shift.delta < 0) {
    halvo::Vector<uint64_t> stayed;
    for (auto it = labels_.byLine.from(from + static_cast<uint64_t>(delta));
         it != labels_.byLine.end() && (*it)->line < from; ++it)
      if (recorded(**it)) stayed.push_back((*it)->offset);
    std::sort(stayed.begin(), stayed.end());
    shift.stayed = std::move(stayed);
  }
  const bool keepStayers = back && shift.delta < 0;
  const auto moves = [&](Entry* entry) {
    return recorded(*entry) && !std::binary_search(skipped.begin(), skipped.end(), entry) &&
           !(keepStayers && std::binary_search(shift.stayed.begin(), shift.stayed.end(), entry->offset));
  };
  const auto first = labels_.byLine.from(from);
  // Mostly every label from the first line on moves, onto lines that no other holds: then they move in place.
  const bool clear = labels_.byLine.from(from + static_cast<uint64_t>(std::min<int64_t>(delta, 0))) == first;
  // Without exceptions, the labels that move are the logged ones, which the groups count.
  const bool plain = skipped.empty() && !keepStayers && labels_.logged.lower_bound(shift.epoch) == labels_.logged.end();
  if (clear && (plain ? !labels_.byLine.uncountedFrom(first) : std::all_of(first, labels_.byLine.end(), moves))) {
    labels_.byLine.shiftFrom(first, delta);
    clearCache();
    return;
  }
  halvo::Vector<LineIterator> moving;
  labels_.byLine.gatherCounted(first, moving);
  std::erase_if(moving, [&](LineIterator it) { return !moves(*it); });
  // In order, each after the labels already on its line, so that the moved ones keep their order.
  for (LineIndex::node_type& node : extractLines(moving)) {
    Entry& entry = *node.value();
    entry.line = entry.line + static_cast<uint64_t>(delta);
    labels_.byLine.insert(std::move(node));
  }
  clearCache();
}

void LabelStore::refreshColumns() {
  clearCache();
  for (const uint64_t offset : labels_.rewritten) {
    const auto found = labels_.logged.find(offset);
    if (offset >= labels_.logEnd || found == labels_.logged.end()) continue;
    std::byte bytes[sizeof(int32_t)];
    if (document_->readData(kUntracked, logKey_, bytes, offset + kColumnAt, sizeof bytes) < sizeof bytes)
      throw_illegal_state(u"The label log is cut short.");
    found->second->column = get<int32_t>(bytes);
  }
}

uint64_t LabelStore::readHeader() {
  std::byte bytes[kHeaderSize];
  if (document_->readData(kUntracked, logKey_, bytes, 0, kHeaderSize) < kHeaderSize)
    throw_illegal_state(u"The label log is cut short.");
  return std::max(get<uint64_t>(bytes), kHeaderSize);
}

void LabelStore::onDocumentEvent(Event event, const Change* changes, uint64_t count) {
  switch (event) {
    case Event::ActionOpened:
      onActionOpened();
      break;
    case Event::Changed:
      notices_.clear();
      applyChanges(changes, count, false);
      flushNotices();
      break;
    case Event::UndoStarting:
      notices_.clear();
      discardPending();
      rollBack(readRecords(labels_.lastActionStart, labels_.logEnd), labels_.lastActionStart);
      labels_.loggedShifts = labels_.shifts.size();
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
      closed_.clear();
      labels_.loggedShifts = labels_.shifts.size();
      snapshot_.reset();
      labels_.pending.clear();
      labels_.freeSlots.clear();
      break;
    case Event::ActionCancelled:
      onActionCancelled(changes, count);
      break;
    default:
      break;
  }
}

void LabelStore::onActionOpened() {
  const uint64_t size = document_->getDataSize(kUntracked, logKey_);
  if (size != 0 && labels_.lastActionStart == labels_.logEnd) return;
  std::byte header[kHeaderSize];
  put(header, labels_.logEnd);
  document_->replaceData(kUntracked, logKey_, 0, size != 0 ? kHeaderSize : 0, header, kHeaderSize);
  labels_.lastActionStart = labels_.logEnd;
}

void LabelStore::onUndone(const Change* changes, uint64_t count) {
  const uint64_t header = labels_.lastActionStart <= kHeaderSize ? kHeaderSize : readHeader();
  labels_.logEnd = labels_.lastActionStart;
  labels_.lastActionStart = header;
  // The block is back as it was, columns rewritten in place included.
  refreshColumns();
  applyChanges(changes, count, true);
  flushNotices();
}

void LabelStore::onRedone(const Change* changes, uint64_t count) {
  notices_.clear();
  discardPending();
  const uint64_t from = labels_.logEnd;
  labels_.lastActionStart = from;
  labels_.logEnd = std::max(document_->getDataSize(kUntracked, logKey_), kHeaderSize);
  clearCache();
  replay(readRecords(from, labels_.logEnd), from);
  refreshColumns();
  applyChanges(changes, count, true);
  flushNotices();
}

void LabelStore::onActionClosing() {
  while (!labels_.pending.empty() && labels_.pending.back().type == kFreeSlot) {
    labels_.freeSlots.erase(labels_.pending.size() - 1);
    labels_.pending.pop_back();
  }
  // Pending labels carry their places already; shifts not yet in the log follow them.
  appendShiftRecords();
  if (labels_.pending.empty()) return;
  halvo::Vector<std::byte> bytes(kRecordSize * labels_.pending.size());
  for (size_t i = 0; i < labels_.pending.size(); ++i) labels_.pending[i].write(&bytes[kRecordSize * i]);
  document_->replaceData(kUntracked, logKey_, labels_.logEnd, 0, bytes.data(), bytes.size());
  // The pending records are in the block now, at the offsets that named them. They are kept until the action is
  // committed: a commit that fails cancels it.
  closedBase_ = labels_.logEnd;
  closed_ = std::move(labels_.pending);
  labels_.logEnd += bytes.size();
  labels_.pending.clear();
  labels_.freeSlots.clear();
  clearCache();
}

void LabelStore::onActionCancelled(const Change* changes, uint64_t count) {
  clearCache();
  notices_.clear();
  if (!closed_.empty()) rollBack(std::exchange(closed_, {}), closedBase_);
  discardPending();
  if (snapshot_) {
    labels_ = std::move(*snapshot_);
    snapshot_.reset();
    // What was pending before the reload belongs to the cancelled action as well.
    discardPending();
  } else {
    labels_.loggedShifts = labels_.shifts.size();
    applyChanges(changes, count, true);
  }
  const uint64_t size = document_->getDataSize(kUntracked, logKey_);
  labels_.logEnd = std::max(size, kHeaderSize);
  labels_.lastActionStart = size != 0 ? readHeader() : kHeaderSize;
  refreshLogged();
  flushNotices();
}

void LabelStore::beginReload() {
  if (!document_->isActionOpen() || snapshot_) return;
  snapshot_ = std::make_unique<Labels>(std::move(labels_));
  labels_ = Labels{};
  labels_.loggedShifts = 0;
  clearCache();
  std::byte header[kHeaderSize];
  put(header, kHeaderSize);
  document_->setData(kUntracked, logKey_, header, kHeaderSize);
}

}  // namespace vorn
