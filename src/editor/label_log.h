#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include <halvo/map.h>
#include <halvo/memory.h>
#include <halvo/set.h>
#include <halvo/vector.h>
#include <vorn/base/com/guid.h>
#include <vorn/editor/rich_document.h>

#include "editor/label_log_format.h"

namespace vorn {

/// The undo log of the labels that come and go with undo and redo, and its data block in the document
/// (docs/formats/code_editor.md): the header's offsets, the records made since the last action closed ("pending",
/// appended when the document closes its action, at the offsets that named them), their free slots, the line shifts
/// and how many of them have records, the records whose columns each action rewrote in the block, the records that
/// the closing action appended, and the record last read. An offset below logEnd() names a record of the block, one at
/// or above it a pending record. It knows nothing of the labels. Used by one thread.
class LabelLog {
 public:
  static constexpr uint64_t kHeaderSize = 8;
  static constexpr uint64_t kRecordSize = label_log::kRecordSize;

  using Record = label_log::Record;
  using Records = halvo::Vector<Record>;

  /// A line shift of the labels whose records lie before `epoch`.
  struct Shift {
    uint64_t epoch = 0;
    int64_t first = 0;
    int32_t delta = 0;
    /// For a shift back, the offsets, in order, of the labels with records before `epoch` that stayed on the lines
    /// that the later ones came down onto: only they tell the labels that moved from those that didn't. With
    /// `arrivals`, the offsets of those that came down onto the lines instead, where they are fewer.
    halvo::Vector<uint64_t> stayed;
    bool arrivals = false;
  };

  /// A label of the block as a removal took it away: its record then, with the line that the first `shifts` shifts
  /// gave it. While those shifts stand, that is the label's line, so undoing the removal puts the label back there
  /// once the later shifts are taken back; the shifts taken back after that move it as they move the labels that were
  /// there through them.
  struct Removed {
    uint64_t target = 0;
    Record label;
    size_t shifts = 0;
  };

  /// What a reload sets aside and a cancel brings back.
  struct State {
    /// In the order made; their epochs never decrease.
    halvo::Vector<Shift> shifts;
    /// How many shifts at the head of `shifts` have their records in the block.
    size_t loggedShifts = 0;
    uint64_t lastActionStart = kHeaderSize;
    uint64_t logEnd = kHeaderSize;
    Records pending;
    halvo::Set<size_t> freeSlots;
    /// By the offsets of the removals, of the block or pending.
    halvo::Map<uint64_t, Removed> removed;
  };

  /// Set once the owner has its document; `key` names the block.
  void attach(IRichDocument* document, const GUID& key) noexcept {
    document_ = document;
    key_ = key;
  }

  uint64_t logEnd() const noexcept { return state_.logEnd; }
  uint64_t lastActionStart() const noexcept { return state_.lastActionStart; }

  /// The record at `offset`, a block record with the shifts since applied. Raises std::out_of_range for a pending
  /// slot that isn't there, IllegalArgumentException for a record that is no label's, and IllegalStateException for
  /// a block cut short.
  Record readRecord(uint64_t offset);
  /// The whole records of the block from `from` to `to`, as they are stored.
  Records readRecords(uint64_t from, uint64_t to);
  /// The column stored in the block record at `offset`; raises IllegalStateException for a block cut short.
  int32_t readColumn(uint64_t offset);

  /// The lowest free pending slot, or a new one, zeroed.
  size_t takeSlot();
  void releaseSlot(size_t slot);
  /// The label of the pending record in `slot` is no longer the copy of the label that a move removed, if it was one
  /// (it changed its storage, and is another label to the owner): the removal before it becomes a plain one.
  void unpair(size_t slot) noexcept;
  /// A pending removal of the block record at `target`; its slot. With `label`, the label as the removal takes it,
  /// the log keeps where it stands now (see Removed), as far as memory allows. A `moved` removal is followed by the
  /// label's copy, in the next slot, which the log keeps for it (a free record until the caller fills it): undo and
  /// redo tell a move from a removal and an addition by that pairing alone. A copy released again leaves a plain
  /// removal behind, since the label is then gone.
  size_t addRemoval(uint64_t target, bool moved, const Record* label);
  /// What the log kept of the label that the removal at `removal` took from the block record at `target`, or null.
  const Removed* removedAt(uint64_t removal, uint64_t target) const noexcept;
  /// Keeps `label` for the removal at `removal` of the block record at `target`, with the shifts as they stand now,
  /// or forgets the removal when `label` is null or memory runs out.
  void keepRemoved(uint64_t removal, uint64_t target, const Record* label) noexcept;
  /// Forgets every removal kept.
  void forgetRemoved() noexcept { state_.removed.clear(); }
  /// Raises IllegalStateException for a slot that isn't there: the label that names it has a record past the end of
  /// a block that changed under the log.
  Record& pendingRecord(size_t slot);
  const Records& pending() const noexcept { return state_.pending; }
  uint64_t pendingOffset(size_t slot) const noexcept { return state_.logEnd + kRecordSize * slot; }
  /// The slot of an offset at logEnd() or more.
  size_t slotOf(uint64_t offset) const noexcept { return (offset - state_.logEnd) / kRecordSize; }
  /// Writes `column` into the block record at `offset`, in an open action; undo and redo of the action bring the
  /// column back and forth.
  void rewriteColumn(uint64_t offset, int32_t column);

  const halvo::Vector<Shift>& shifts() const noexcept { return state_.shifts; }
  Shift& addShift(Shift shift);
  Shift& lastShift() noexcept { return state_.shifts.back(); }
  void dropLastShift() noexcept;
  /// Drops the shifts from `epoch` on.
  void dropShiftsFrom(uint64_t epoch) noexcept;
  /// Appends pending shift records for the shifts that have none.
  void appendShiftRecords();
  /// Counts every shift as logged.
  void markShiftsLogged() noexcept { state_.loggedShifts = state_.shifts.size(); }

  /// Writes the header at the start of an action, unless the block holds it already.
  void open();
  /// Appends the pending records to the block as the action closes; they are kept until the action is committed.
  void close();
  /// Takes back what close() appended while the action is still open, so that the changes made after it join the
  /// action's records at the offsets that name them; close() then appends them all again. Nothing without a close.
  void reopen();
  /// The records that close() appended and their offset, taken over by the caller.
  std::pair<Records, uint64_t> takeClosed() noexcept { return {std::exchange(closed_, {}), closedBase_}; }
  /// Forgets the pending records and counts every shift as logged.
  void dropPending() noexcept;
  /// The action is committed.
  void committed();
  /// The block is back as it was before the last action.
  void undone();
  /// The block holds the next action again; the offsets of its records.
  std::pair<uint64_t, uint64_t> redone();
  /// The offsets of the block records whose columns the step just undone or redone rewrote, ascending.
  const halvo::Set<uint64_t>& steppedRewrites() const noexcept;
  /// Those that the open action rewrote.
  const halvo::Set<uint64_t>& openRewrites() const noexcept { return rewriting_; }
  /// The action is cancelled: takes the offsets from the block as the document now holds it.
  void cancelled();
  /// Whether the block ends where the log does, or is yet to be made.
  bool blockInStep() const;
  /// Takes the offsets from the block as the document now holds it, whatever it holds.
  void adopt();

  /// Takes the state, leaving the log's of a block that is a bare header.
  State setAside() noexcept;
  /// Makes the block a bare header.
  void restart();
  void restore(State state) noexcept;

  void clearCache() noexcept { cachedOffset_ = kNone; }

 private:
  static constexpr uint64_t kNone = ~uint64_t{0};

  /// The columns that one action rewrote, and its place in the document's undo history: the number of steps that
  /// can be undone once it is done.
  struct Rewrites {
    uint64_t step = 0;
    halvo::Set<uint64_t> offsets;
  };

  /// Where the header says that the last action begins, within the block's first `limit` bytes; the header's end
  /// when the block holds none.
  uint64_t readHeader(uint64_t limit);
  /// Two pending slots in a row, free records both; the first one's index.
  size_t takePair();

  IRichDocument* document_ = nullptr;
  GUID key_{};
  State state_;
  /// The columns that the open action rewrote.
  halvo::Set<uint64_t> rewriting_;
  /// The rewrites of the actions that undo (redo) can step over, the next one last. Only actions that rewrote a column
  /// have one, so that undo and redo look at those of their own step alone.
  halvo::Vector<Rewrites> undoable_;
  halvo::Vector<Rewrites> redoable_;
  /// The place in the document's undo history: the steps that undo can take since the log began to follow it, or
  /// since a commit left nothing to undo. Wrapping: undoing steps made before counts on below 0, and redoing them
  /// back up.
  uint64_t step_ = 0;
  /// What the last undo or redo stepped over; null when it rewrote nothing.
  const Rewrites* stepped_ = nullptr;
  /// The records that the closing action appended, at closedBase_; the last closedShifts_ of them are the shift
  /// records that it added.
  Records closed_;
  uint64_t closedBase_ = 0;
  size_t closedShifts_ = 0;
  /// The record last read from the block, at cachedOffset_; nothing is cached while that is kNone.
  Record cachedRecord_;
  uint64_t cachedOffset_ = kNone;
};

}  // namespace vorn
