/*
 * Keeps four streams of elements and changes them in transactions that can be undone and redone.
 * `begin` opens a transaction, `replaceBytes` makes and records edits in it, and `commit` files
 * the record while `discard` takes the edits back. What can fail, mainly allocation, is done
 * before a stream is touched, so taking edits back cannot stop halfway. State numbers mark which
 * version of the tracked streams is current.
 */
#include "editor/text_store.h"

#include <algorithm>
#include <cstring>
#include <ranges>

#include <halvo/memory.h>
#include <vorn/base/io/failures.h>

namespace vorn::editor {

// Lives from `begin` to `commit` or `discard`. The record gathers the edits in the order they were
// made, which undoing relies on.
struct TextStore::Transaction : halvo::Allocated {
  Record record;
  bool recordUndo = false;
  bool tracked = false;  ///< The text or the tracked data was written.
  /// Per stream, what taking every edit back inserts.
  std::array<InsertionRun, 4> revert{};
};

// The streams differ in element type, so the action is a generic callable and must return the same
// type for each of them. The last stream is handled after the switch so that control cannot run
// off the end.
template <class Action>
decltype(auto) TextStore::withStream(Stream stream, Action&& action) {
  switch (stream) {
    case Stream::Text:
      return action(text_);
    case Stream::Lines:
      return action(lines_);
    case Stream::TrackedData:
      return action(trackedData_);
    case Stream::UntrackedData:
      break;
  }
  return action(untrackedData_);
}

// Casts constness away, so an action given here must only read.
template <class Action>
decltype(auto) TextStore::withStream(Stream stream, Action&& action) const {
  return const_cast<TextStore*>(this)->withStream(stream, std::forward<Action>(action));
}

namespace {

constexpr uint64_t limit_of(Stream stream) noexcept {
  switch (stream) {
    case Stream::Text:
      return TextStore::kTextLimit;
    case Stream::Lines:
      return TextStore::kLineLimit;
    default:
      return TextStore::kDataLimit;
  }
}

// Edits to these two streams give a recorded transaction a new state number; edits to lines and
// untracked data alone do not.
constexpr bool is_tracked(Stream stream) noexcept { return stream == Stream::Text || stream == Stream::TrackedData; }

template <class Sequence>
using ElementOf = std::remove_cvref_t<decltype(std::declval<Sequence&>().at(0))>;

/// The edit's elements as the stream's type.
template <class Sequence>
std::pair<const ElementOf<Sequence>*, uint64_t> elements(const halvo::Vector<std::byte>& bytes) noexcept {
  using T = ElementOf<Sequence>;
  // The bytes must have been recorded from the same stream, or the count and the elements would be
  // wrong.
  return {reinterpret_cast<const T*>(bytes.data()), bytes.size() / sizeof(T)};
}

}  // namespace

// Constructor and destructor are defined here because `Transaction` is complete only in this file,
// and the owning pointer needs that to destroy it.
TextStore::TextStore() = default;
TextStore::~TextStore() = default;

bool TextStore::recordsUndo() const noexcept { return transaction_ && transaction_->recordUndo; }

uint64_t TextStore::actionCode() const noexcept { return transaction_ ? transaction_->record.actionCode : 0; }

void TextStore::setActionCode(uint64_t code) noexcept {
  if (transaction_) transaction_->record.actionCode = code;
}

// A transaction still open is rolled back first, not committed.
void TextStore::begin(bool recordUndo) {
  discard();
  transaction_ = std::make_unique<Transaction>();
  transaction_->recordUndo = recordUndo;
}

// Replaces `oldCount` elements at `index` by `count` new ones; these are numbers of elements, not
// bytes. The steps that may throw come before `erase`, so a failure leaves the stream and the
// record as they were.
void TextStore::replaceBytes(Stream stream, uint64_t index, uint64_t oldCount, const void* items, uint64_t count) {
  if (!transaction_) throw_illegal_state(u"The store has no open transaction.");
  Transaction& transaction = *transaction_;
  withStream(stream, [&](auto& sequence) {
    using T = ElementOf<decltype(sequence)>;
    const uint64_t size = sequence.size();
    // Subtracting after the first test avoids overflow: with size 10 and index 8, an `oldCount` of
    // 3 exceeds the 2 elements left and is refused.
    if (index > size || oldCount > size - index) throw_illegal_argument(u"The range lies outside the stream.");
    // Compares with the room left once the old elements are gone: with a limit of 100, size 90 and
    // 10 removed, up to 20 may come in.
    if (count > limit_of(stream) - (size - oldCount)) throw_illegal_argument(u"The stream would grow too long.");
    if (oldCount == 0 && count == 0) return;

    Edit edit{stream, index, halvo::Vector<std::byte>(oldCount * sizeof(T)),
              halvo::Vector<std::byte>(static_cast<const std::byte*>(items),
                                       static_cast<const std::byte*>(items) + count * sizeof(T))};
    sequence.copy(index, oldCount, reinterpret_cast<T*>(edit.removed.data()));
    reserve_room(transaction.record.edits, transaction.record.edits.size() + 1);
    InsertionRun& revert = transaction.revert[static_cast<size_t>(stream)];
    // Worked on as a copy, so that a failed reservation leaves the transaction's own tally
    // unchanged.
    InsertionRun revertAfter = revert;
    revertAfter.add(oldCount);
    const uint64_t taken = sequence.blocksFor(count);
    // Taking the edits back starts from the blocks that this one leaves.
    sequence.reserveBlocks(taken + sequence.blocksFor(revertAfter, sequence.blockCount() + taken));

    // The stream changes from here on, using the blocks and the record slot reserved above.
    sequence.erase(index, oldCount);
    sequence.insertReserved(index, static_cast<const T*>(items), count);
    revert = revertAfter;
    transaction.tracked |= is_tracked(stream);
    transaction.record.edits.push_back(std::move(edit));
  });
}

void TextStore::commit() {
  if (!transaction_) return;
  Transaction& transaction = *transaction_;
  // Done while the transaction is still open, so if this throws the edits are not lost.
  if (transaction.recordUndo) reserve_room(undo_, undo_.size() + 1);

  // Moved out before the end because `trimSpare` does nothing while a transaction is open.
  std::unique_ptr<Transaction> done = std::move(transaction_);
  if (done->recordUndo) {
    Record& record = done->record;
    record.stateBefore = currentState_;
    // New numbers follow the highest one given out. After undoing from state 4 to state 2, a
    // tracked edit gets 5, so it is not confused with the undone states 3 and 4.
    record.stateAfter = done->tracked ? lastState_ + 1 : currentState_;
    currentState_ = record.stateAfter;
    undo_.push_back(std::move(record));
  } else {
    // Older records hold indexes into the streams as they were before this edit, so they can no
    // longer be applied.
    undo_.clear();
  }
  redo_.clear();
  if (done->tracked) lastState_ = std::max(lastState_, currentState_);
  trimSpare();
}

void TextStore::discard() noexcept {
  if (!transaction_) return;
  const std::unique_ptr<Transaction> done = std::move(transaction_);
  applyReserved(done->record, true);  // Each edit reserved the blocks for its own undoing.
  trimSpare();
}

std::optional<uint64_t> TextStore::undoActionCode() const noexcept {
  if (undo_.empty()) return std::nullopt;
  return undo_.back().actionCode;
}

std::optional<uint64_t> TextStore::redoActionCode() const noexcept {
  if (redo_.empty()) return std::nullopt;
  return redo_.back().actionCode;
}

bool TextStore::undo() noexcept { return step(undo_, redo_, true); }

bool TextStore::redo() noexcept { return step(redo_, undo_, false); }

// Does the part of an undo or redo that may fail. On failure it gives the spare blocks back and
// returns false, with streams and records unchanged. It also refuses while a transaction is open.
bool TextStore::prepareStep(bool backward) noexcept {
  halvo::Vector<Record>& from = backward ? undo_ : redo_;
  halvo::Vector<Record>& to = backward ? redo_ : undo_;
  if (transaction_ || from.empty()) return false;
  try {
    // Makes the later `push_back` in `step` free of allocation.
    reserve_room(to, to.size() + 1);
    // Reserve for every edit first, so that applying them cannot fail halfway.
    std::array<InsertionRun, 4> needed{};
    for (const Edit& edit : from.back().edits) {
      const auto& bytes = backward ? edit.removed : edit.inserted;
      withStream(edit.stream, [&](auto& sequence) {
        needed[static_cast<size_t>(edit.stream)].add(elements<decltype(sequence)>(bytes).second);
      });
    }
    for (size_t stream = 0; stream < needed.size(); ++stream) {
      withStream(static_cast<Stream>(stream), [&](auto& sequence) {
        sequence.reserveBlocks(sequence.blocksFor(needed[stream], sequence.blockCount()));
      });
    }
  } catch (...) {
    trimSpare();
    return false;
  }
  return true;
}

// The state number is read from the record before the record is moved to the other list.
bool TextStore::step(halvo::Vector<Record>& from, halvo::Vector<Record>& to, bool backward) noexcept {
  if (!prepareStep(backward)) return false;
  applyReserved(from.back(), backward);
  trimSpare();
  currentState_ = backward ? from.back().stateBefore : from.back().stateAfter;
  to.push_back(std::move(from.back()));
  from.pop_back();
  return true;
}

void TextStore::clearUndoRedo() noexcept {
  undo_.clear();
  redo_.clear();
}

// Undoing swaps the roles of the recorded bytes: what was inserted goes and what was removed comes
// back. The blocks must have been reserved beforehand.
void TextStore::applyReserved(const Record& record, bool backward) noexcept {
  const auto step = [&](const Edit& edit) {
    withStream(edit.stream, [&](auto& sequence) {
      const auto [gone, goneCount] = elements<decltype(sequence)>(backward ? edit.inserted : edit.removed);
      const auto [come, comeCount] = elements<decltype(sequence)>(backward ? edit.removed : edit.inserted);
      sequence.erase(edit.index, goneCount);
      sequence.insertReserved(edit.index, come, comeCount);
    });
  };
  // An index holds for the stream as the earlier edits left it, so undoing goes from last to
  // first. After "ab" at 0 and "c" at 1 gave "acb", "c" must go before "ab" can be removed at 0.
  if (backward) {
    for (const Edit& edit : std::views::reverse(record.edits)) step(edit);
  } else {
    for (const Edit& edit : record.edits) step(edit);
  }
}

// Spare blocks are kept while a transaction is open, because `discard` needs them to take the
// edits back.
void TextStore::trimSpare() noexcept {
  if (transaction_) return;
  text_.trimSpare();
  lines_.trimSpare();
  trackedData_.trimSpare();
  untrackedData_.trimSpare();
}

}  // namespace vorn::editor
