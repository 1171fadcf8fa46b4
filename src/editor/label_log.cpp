#include "editor/label_log.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include <vorn/base/io/failures.h>

#include "editor/block_sequence.h"

namespace vorn {
namespace {

using namespace label_log;

}  // namespace

LabelLog::Record LabelLog::readRecord(uint64_t offset) {
  if (offset >= state_.logEnd) {
    const uint64_t slot = slotOf(offset);
    if (slot >= state_.pending.size()) throw std::out_of_range("label log slot");
    const Record& record = state_.pending[slot];
    if (record.type < 0) throw_illegal_argument(u"The label log names no label there.");
    return record;
  }
  if (cachedOffset_ == offset) return cachedRecord_;
  clearCache();
  std::byte bytes[kRecordSize];
  if (document_->readData(kUntracked, key_, bytes, offset, kRecordSize) < kRecordSize)
    throw_illegal_state(u"The label log is cut short.");
  Record record = Record::read(bytes);
  if (record.type < 0) throw_illegal_argument(u"The label log names no label there.");
  const auto later = std::upper_bound(state_.shifts.begin(), state_.shifts.end(), offset,
                                      [](uint64_t at, const Shift& shift) { return at < shift.epoch; });
  for (auto it = later; it != state_.shifts.end(); ++it)
    if (it->first <= record.line) record.line += it->delta;
  cachedRecord_ = record;
  cachedOffset_ = offset;
  return record;
}

LabelLog::Records LabelLog::readRecords(uint64_t from, uint64_t to) {
  Records records;
  const uint64_t end = std::min(to, document_->getDataSize(kUntracked, key_));
  if (end <= from) return records;
  records.reserve((end - from) / kRecordSize);
  // A piece at a time, so that a long run of records is not held twice over.
  std::array<std::byte, 64 * kRecordSize> piece;
  for (uint64_t at = from; end - at >= kRecordSize;) {
    const uint64_t wanted = std::min<uint64_t>(piece.size(), (end - at) / kRecordSize * kRecordSize);
    const uint64_t got = document_->readData(kUntracked, key_, piece.data(), at, wanted);
    for (uint64_t i = 0; i + kRecordSize <= got; i += kRecordSize) records.push_back(Record::read(&piece[i]));
    if (got < wanted) break;
    at += wanted;
  }
  return records;
}

int32_t LabelLog::readColumn(uint64_t offset) {
  std::byte bytes[sizeof(int32_t)];
  if (document_->readData(kUntracked, key_, bytes, offset + kColumnAt, sizeof bytes) < sizeof bytes)
    throw_illegal_state(u"The label log is cut short.");
  return label_column(get<int32_t>(bytes));
}

uint64_t LabelLog::readHeader(uint64_t limit) {
  std::byte bytes[kHeaderSize];
  if (document_->readData(kUntracked, key_, bytes, 0, kHeaderSize) < kHeaderSize) return kHeaderSize;
  return std::clamp(get<uint64_t>(bytes), kHeaderSize, std::max(limit, kHeaderSize));
}

size_t LabelLog::takeSlot() {
  if (!state_.freeSlots.empty()) {
    const size_t slot = *state_.freeSlots.begin();
    state_.freeSlots.erase(state_.freeSlots.begin());
    state_.pending[slot] = {};
    return slot;
  }
  state_.pending.emplace_back();
  return state_.pending.size() - 1;
}

LabelLog::Record& LabelLog::pendingRecord(size_t slot) {
  if (slot >= state_.pending.size()) throw_illegal_state(u"The label log is out of step with its block.");
  return state_.pending[slot];
}

void LabelLog::releaseSlot(size_t slot) {
  // The copy of a moved label goes: the removal before it took the label away for good.
  if (pendingRecord(slot).type >= 0) unpair(slot);
  // A free slot that reaches the block carries nothing of the label that held it.
  state_.pending[slot] = {};
  state_.freeSlots.insert(slot);
  state_.removed.erase(pendingOffset(slot));
}

void LabelLog::unpair(size_t slot) noexcept {
  Records& pending = state_.pending;
  if (slot > 0 && slot < pending.size() && pending[slot - 1].movedRemoval()) pending[slot - 1].column = 0;
}

size_t LabelLog::takePair() {
  Records& pending = state_.pending;
  // The last slot, when it is free, and a new one after it; the free slots before it stay for single records.
  if (!pending.empty() && state_.freeSlots.contains(pending.size() - 1)) {
    state_.freeSlots.erase(pending.size() - 1);
    pending.back() = {};
  } else {
    pending.emplace_back();
  }
  try {
    pending.emplace_back();
  } catch (...) {
    releaseSlot(pending.size() - 1);
    throw;
  }
  return pending.size() - 2;
}

size_t LabelLog::addRemoval(uint64_t target, bool moved, const Record* label) {
  const size_t slot = moved ? takePair() : takeSlot();
  state_.pending[slot] = Record::removal(target, moved);
  keepRemoved(pendingOffset(slot), target, label);
  return slot;
}

const LabelLog::Removed* LabelLog::removedAt(uint64_t removal, uint64_t target) const noexcept {
  const auto found = state_.removed.find(removal);
  return found != state_.removed.end() && found->second.target == target ? &found->second : nullptr;
}

void LabelLog::keepRemoved(uint64_t removal, uint64_t target, const Record* label) noexcept {
  if (label) {
    try {
      state_.removed.insert_or_assign(removal, Removed{target, *label, state_.shifts.size()});
      return;
    } catch (const std::bad_alloc&) {
      // Undo then reads the label's line from its record and the shifts since.
    }
  }
  state_.removed.erase(removal);
}

void LabelLog::rewriteColumn(uint64_t offset, int32_t column) {
  std::byte bytes[sizeof(int32_t)];
  put(bytes, column);
  if (rewriting_.empty()) {
    // Room for the action's rewrites on either side of the history, so that its commit, undo and redo can't fail;
    // grown by half at a time, so that one action per keystroke does not copy the history each time.
    const size_t entries = undoable_.size() + redoable_.size() + 1;
    editor::reserve_room(undoable_, entries);
    editor::reserve_room(redoable_, entries);
  }
  rewriting_.insert(offset);
  document_->replaceData(kUntracked, key_, offset + kColumnAt, sizeof bytes, bytes, sizeof bytes);
  if (cachedOffset_ == offset) cachedRecord_.column = column;
}

LabelLog::Shift& LabelLog::addShift(Shift shift) {
  state_.shifts.push_back(std::move(shift));
  clearCache();
  return state_.shifts.back();
}

void LabelLog::dropLastShift() noexcept {
  state_.shifts.pop_back();
  clearCache();
}

void LabelLog::dropShiftsFrom(uint64_t epoch) noexcept {
  while (!state_.shifts.empty() && state_.shifts.back().epoch >= epoch) state_.shifts.pop_back();
  state_.loggedShifts = std::min(state_.loggedShifts, state_.shifts.size());
  clearCache();
}

void LabelLog::appendShiftRecords() {
  for (size_t i = state_.loggedShifts; i < state_.shifts.size(); ++i) {
    const Shift& shift = state_.shifts[i];
    state_.pending.push_back({kShift, {}, shift.first, shift.delta});
  }
  markShiftsLogged();
}

void LabelLog::open() {
  const uint64_t size = document_->getDataSize(kUntracked, key_);
  if (size != 0 && state_.lastActionStart == state_.logEnd) return;
  std::byte header[kHeaderSize];
  put(header, state_.logEnd);
  // A block cut shorter than its header is replaced whole.
  document_->replaceData(kUntracked, key_, 0, std::min(size, kHeaderSize), header, kHeaderSize);
  state_.lastActionStart = state_.logEnd;
}

void LabelLog::close() {
  Records& pending = state_.pending;
  while (!pending.empty() && pending.back().type == kFreeSlot) {
    state_.freeSlots.erase(pending.size() - 1);
    pending.pop_back();
  }
  // Pending labels carry their places already; shifts not yet in the log follow them.
  const size_t shifts = state_.shifts.size() - state_.loggedShifts;
  appendShiftRecords();
  if (pending.empty()) return;
  // A log made while the action was already open never saw it open, and its block has no header yet.
  if (document_->getDataSize(kUntracked, key_) == 0) open();
  halvo::Vector<std::byte> bytes(kRecordSize * pending.size());
  for (size_t i = 0; i < pending.size(); ++i) pending[i].write(&bytes[kRecordSize * i]);
  document_->replaceData(kUntracked, key_, state_.logEnd, 0, bytes.data(), bytes.size());
  // The pending records are in the block now, at the offsets that named them. They are kept until the action is
  // committed: a commit that fails cancels it.
  closedBase_ = state_.logEnd;
  closed_ = std::move(pending);
  closedShifts_ = shifts;
  state_.logEnd += bytes.size();
  pending.clear();
  state_.freeSlots.clear();
  clearCache();
}

void LabelLog::reopen() {
  if (closed_.empty()) return;
  document_->replaceData(kUntracked, key_, closedBase_, kRecordSize * closed_.size(), nullptr, 0);
  state_.logEnd = closedBase_;
  state_.pending = std::exchange(closed_, {});
  state_.pending.resize(state_.pending.size() - closedShifts_);
  state_.loggedShifts -= closedShifts_;
  for (size_t slot = 0; slot < state_.pending.size(); ++slot)
    if (state_.pending[slot].type == kFreeSlot) state_.freeSlots.insert(slot);
  clearCache();
}

void LabelLog::dropPending() noexcept {
  markShiftsLogged();
  state_.pending.clear();
  state_.freeSlots.clear();
}

void LabelLog::committed() {
  // A commit without undo leaves nothing before it to undo.
  const bool undoable = document_->isActionOpen() || document_->undo(true);
  closed_.clear();
  // What is pending now was changed after the close, by a sink that heard of the commit first: it waits for the
  // next action, as any change between actions.
  stepped_ = nullptr;
  redoable_.clear();
  if (!undoable) {
    forgetRemoved();
    step_ = 0;
    undoable_.clear();
    rewriting_.clear();
    return;
  }
  ++step_;
  // What was undone before this action can't be redone now, and its removals' offsets name new records.
  state_.removed.erase(state_.removed.lower_bound(state_.logEnd), state_.removed.end());
  // rewriteColumn() made room.
  if (!rewriting_.empty()) undoable_.push_back({step_, std::exchange(rewriting_, {})});
}

void LabelLog::undone() {
  const uint64_t header = state_.lastActionStart <= kHeaderSize ? kHeaderSize : readHeader(state_.lastActionStart);
  state_.logEnd = state_.lastActionStart;
  state_.lastActionStart = header;
  clearCache();
  stepped_ = nullptr;
  if (!undoable_.empty() && undoable_.back().step == step_) {
    redoable_.push_back(std::move(undoable_.back()));
    undoable_.pop_back();
    stepped_ = &redoable_.back();
  }
  --step_;
}

std::pair<uint64_t, uint64_t> LabelLog::redone() {
  const uint64_t from = state_.logEnd;
  state_.lastActionStart = from;
  state_.logEnd = std::max(document_->getDataSize(kUntracked, key_), kHeaderSize);
  clearCache();
  stepped_ = nullptr;
  ++step_;
  if (!redoable_.empty() && redoable_.back().step == step_) {
    undoable_.push_back(std::move(redoable_.back()));
    redoable_.pop_back();
    stepped_ = &undoable_.back();
  }
  return {from, state_.logEnd};
}

const halvo::Set<uint64_t>& LabelLog::steppedRewrites() const noexcept {
  static const halvo::Set<uint64_t> kNone;
  return stepped_ ? stepped_->offsets : kNone;
}

void LabelLog::cancelled() {
  rewriting_.clear();
  stepped_ = nullptr;
  adopt();
}

bool LabelLog::blockInStep() const {
  const uint64_t size = document_->getDataSize(kUntracked, key_);
  return size == state_.logEnd || (size == 0 && state_.logEnd == kHeaderSize);
}

void LabelLog::adopt() {
  const uint64_t size = document_->getDataSize(kUntracked, key_);
  state_.logEnd = std::max(size, kHeaderSize);
  // The last action starts within the block, whatever its header says.
  state_.lastActionStart = readHeader(state_.logEnd);
  clearCache();
}

LabelLog::State LabelLog::setAside() noexcept {
  clearCache();
  return std::exchange(state_, {});
}

void LabelLog::restart() {
  std::byte header[kHeaderSize];
  put(header, kHeaderSize);
  document_->setData(kUntracked, key_, header, kHeaderSize);
}

void LabelLog::restore(State state) noexcept {
  state_ = std::move(state);
  clearCache();
}

}  // namespace vorn
