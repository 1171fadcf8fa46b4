#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include <halvo/vector.h>

#include "editor/block_sequence.h"

namespace vorn::editor {

/// The four streams of a document: its text, the lengths of its lines, and the data blocks whose changes do and don't
/// count as modifications.
enum class Stream : uint8_t { Text, Lines, TrackedData, UntrackedData };

/// Weighs the units that may end a line, so that the next one is found without reading the units between.
struct LineEndUnits {
  uint64_t operator()(char16_t unit) const noexcept { return unit == u'\r' || unit == u'\n' ? 1 : 0; }
};

using TextUnits = BlockSequence<char16_t, LineEndUnits>;
using LineLengths = BlockSequence<uint64_t, WeighedByValue, 1024>;
using DataBytes = BlockSequence<std::byte>;

/// The streams of a document and their history. Changes are made inside a transaction, which either ends in a commit
/// (with or without an undo record) or is discarded; an undo record can be applied backwards and forwards again.
///
/// Every change is logged with the elements it removed and brought, and the blocks for taking it back are reserved
/// before it is made, so that discarding a transaction, undoing and redoing are all or nothing: each either happens
/// whole or fails before it changes anything.
///
/// State numbers: a recorded commit that writes the text or the tracked data gets a new number, which is never
/// handed out twice; undo and redo return to the numbers before and after it. A commit without record keeps the
/// number.
class TextStore {
 public:
  /// The most units, lines and data bytes that the streams may hold.
  static constexpr uint64_t kTextLimit = 0x7FFFFFFF;
  static constexpr uint64_t kLineLimit = 0x1FFFFFFF;
  static constexpr uint64_t kDataLimit = 0xFFFFFFFF;

  TextStore();
  ~TextStore();
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;

  const TextUnits& text() const noexcept { return text_; }
  const LineLengths& lines() const noexcept { return lines_; }
  const DataBytes& data(bool tracked) const noexcept { return tracked ? trackedData_ : untrackedData_; }

  /// Discards a transaction still open.
  void begin(bool recordUndo);
  bool isOpen() const noexcept { return transaction_ != nullptr; }
  /// Whether the open transaction will leave an undo record.
  bool recordsUndo() const noexcept;
  /// The open transaction's code.
  uint64_t actionCode() const noexcept;
  void setActionCode(uint64_t code) noexcept;

  /// Replaces `oldCount` elements at `index` of `stream` by `count` new ones. IllegalStateException without a
  /// transaction, IllegalArgumentException for a range outside the stream or past its limit, std::bad_alloc; after a
  /// failure the stream is as it was, and so is the transaction.
  template <class T>
  void replace(Stream stream, uint64_t index, uint64_t oldCount, const T* items, uint64_t count) {
    replaceBytes(stream, index, oldCount, items, count);
  }

  /// Ends the transaction. Without undo record nothing from before can be undone any more. Either raises
  /// std::bad_alloc with the transaction still open, or succeeds; nothing happens without a transaction.
  void commit();
  /// Takes every change of the open transaction back.
  void discard() noexcept;

  bool canUndo() const noexcept { return !transaction_ && !undo_.empty(); }
  bool canRedo() const noexcept { return !transaction_ && !redo_.empty(); }
  std::optional<uint64_t> undoActionCode() const noexcept;
  std::optional<uint64_t> redoActionCode() const noexcept;
  /// Applies the newest undo record backwards, or the next redo record forwards. False, with nothing changed, when
  /// there is none or memory runs out.
  bool undo() noexcept;
  bool redo() noexcept;
  /// Sets aside the memory that the next undo (`backward`) or redo takes, so that it can't fail for want of memory
  /// while nothing else changes the store; false when there is no such step or memory runs out.
  bool prepareStep(bool backward) noexcept;
  /// Leaves nothing that can be undone or redone.
  void clearUndoRedo() noexcept;

  void setSavePoint() noexcept { savedState_ = currentState_; }
  bool isModified() const noexcept { return currentState_ != savedState_; }

 private:
  struct Edit {
    Stream stream;
    uint64_t index;
    halvo::Vector<std::byte> removed;
    halvo::Vector<std::byte> inserted;
  };
  struct Record {
    halvo::Vector<Edit> edits;
    uint64_t actionCode = 0;
    uint64_t stateBefore = 0;
    uint64_t stateAfter = 0;
  };
  struct Transaction;

  template <class Action>
  decltype(auto) withStream(Stream stream, Action&& action);
  template <class Action>
  decltype(auto) withStream(Stream stream, Action&& action) const;

  void replaceBytes(Stream stream, uint64_t index, uint64_t oldCount, const void* items, uint64_t count);
  /// Applies the last record of `from` and moves it to `to`.
  bool step(halvo::Vector<Record>& from, halvo::Vector<Record>& to, bool backward) noexcept;
  void applyReserved(const Record& record, bool backward) noexcept;
  void trimSpare() noexcept;

  TextUnits text_;
  LineLengths lines_;
  DataBytes trackedData_;
  DataBytes untrackedData_;
  std::unique_ptr<Transaction> transaction_;
  halvo::Vector<Record> undo_;  ///< The newest last.
  halvo::Vector<Record> redo_;  ///< The next to redo last.
  uint64_t lastState_ = 0;
  uint64_t currentState_ = 0;
  uint64_t savedState_ = 0;
};

}  // namespace vorn::editor
