#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <halvo/deque.h>
#include <halvo/list.h>
#include <halvo/map.h>
#include <halvo/memory.h>
#include <halvo/set.h>
#include <halvo/unordered_map.h>
#include <halvo/vector.h>
#include <vorn/base/com/guid.h>
#include <vorn/editor/label_data.h>
#include <vorn/editor/rich_document.h>

#include "editor/grouped_lines.h"
#include "editor/label_log_format.h"

namespace vorn {

/// What a label store tells its owner of the labels that go or come back without being asked. Storage 1 is a line
/// label, 2 a column label; lines and columns count from 1.
class LabelEvents : public halvo::Allocated {
 public:
  virtual ~LabelEvents() = default;

  /// A label went with the text that held it.
  virtual void labelGoneWithText(MarkType kind, const char* text, int32_t line, int32_t column, int32_t storage) = 0;
  /// Undo, redo or a cancel brought a label back or took it away.
  virtual void labelAddedOrRemoved(bool added, int32_t storage, MarkType kind, const char* text, int32_t line,
                                   int32_t column) = 0;
};

/// The labels of one text manager's document, moved with every edit of its text.
///
/// Labels of kinds that come and go with undo and redo ("logged" labels) keep their records in an append-only log in
/// a data block of the document, so that the document's own undo, redo and cancel bring the records back; the store
/// reads the log back at those events. docs/formats/code_editor.md describes the block: an 8-byte header and 48-byte
/// records of labels, removals and line shifts. A logged label's line is the one that its record and the shifts
/// logged after it give, and the store keeps it so as shifts are logged, undone and redone, moving only the labels
/// that a shift moves. Records made since the last action closed wait in memory and are appended when the document
/// closes its action, so a reference to one stays valid.
///
/// The look-ups and the indexes are in label_store.cpp, how an edit moves the labels in label_edits.cpp, the log and
/// the document's events in label_log.cpp. Lines and columns of the text manager's operations count from 1, those of
/// the records from 0. Used by one thread.
class LabelStore : public halvo::Allocated {
 public:
  static constexpr uint64_t kHeaderSize = 8;
  static constexpr uint64_t kRecordSize = label_log::kRecordSize;

  /// Line labels are storage 1, column labels storage 2.
  enum Storage : int32_t { kLineLabel = 1, kColumnLabel = 2 };

  /// A label as the indexes hold it.
  struct Entry : halvo::Allocated {
    int32_t type = 0;
    std::array<char, LabelData::kTextSize> text{};
    GroupedLine line;
    int32_t column = -1;
    /// The record's place in the log, or kUnlogged.
    uint64_t offset = 0;
    /// Tells this label from a later one at the same address.
    uint64_t serial = 0;

    Storage storage() const noexcept { return column < 0 ? kLineLabel : kColumnLabel; }
  };
  static constexpr uint64_t kUnlogged = ~uint64_t{0};

  /// Selects labels for removeLabels().
  using Predicate = std::function<bool(const LabelData&)>;
  /// Hears of each label that removeLabels() takes away.
  using RemoveNotifier = std::function<void(const LabelData&, Storage)>;

  LabelStore() = default;
  ~LabelStore();
  LabelStore(const LabelStore&) = delete;
  LabelStore& operator=(const LabelStore&) = delete;

  /// Set once the owner has its document; `key` names the log's data block.
  void attach(std::unique_ptr<LabelEvents> events, IRichDocument* document, const GUID& key) noexcept;

  void insertStringLabel(MarkType kind, const char* text, int32_t line, bool unique);
  void insertColumnLabel(MarkType kind, const char* text, int32_t line, int32_t column);
  /// Positions are (line + 1, column + 1), column 1 for a line label. With `bound`, only labels strictly after it
  /// (before it, backwards) count.
  bool findLabel(MarkType kind, const char* text, TextPosition& result, Storage storage, const TextPosition* bound,
                 bool forward) const;
  bool findLabelInLine(MarkType kind, const char* text, int32_t line, TextPosition& result, Storage storage) const;
  bool getLineLabels(int32_t line, halvo::Deque<LabelData>& labels) const;
  void getSelectionLabels(halvo::Vector<LabelData>& lineLabels, halvo::Vector<LabelData>& columnLabels,
                          const halvo::Set<MarkType>& kinds, const TextPosition& from, const TextPosition& to) const;
  void forEachLabel(const std::function<void(Storage, const LabelData&)>& callback) const;
  void forEachLabelOfTypes(const halvo::Vector<MarkType>& kinds,
                           const std::function<void(Storage, const LabelData&)>& callback) const;
  /// Removes each label of a storage in `storageMask` that a predicate accepts, gathered from `kinds` (all kinds
  /// when empty) and from `line` (all lines when 0 or less). True when any was removed.
  bool removeLabels(const halvo::Vector<Predicate>& predicates, uint32_t storageMask,
                    const halvo::Vector<MarkType>& kinds, int32_t line, const RemoveNotifier& notifier);
  /// Adds a label without looking for one like it; lines and columns count from 0, column -1 for a line label.
  void addLabel(MarkType kind, const char* text, uint64_t line, int32_t column);

  void onDocumentEvent(IRichDocumentSink::Event event, const IRichDocumentSink::Change* changes, uint64_t count);
  /// Sets every label aside at the start of a reload inside an open action; a cancel brings them back.
  void beginReload();

  /// The label as callers see it: lines from 1, a column past its line's end cut to one past it with the rest as
  /// the offset.
  LabelData view(const Entry& entry) const;

 private:
  /// A record of the log, and the label that one of a label holds.
  using Record = label_log::Record;
  static Record recordOf(const Entry& entry) noexcept { return {entry.type, entry.text, entry.line, entry.column}; }
  static Entry entryOf(const Record& record, uint64_t offset) noexcept {
    return {{}, record.type, record.text, record.line, record.column, offset};
  }
  struct Notice {
    int32_t kind = 0;  // 0 removed with its text, 1 added or removed by undo, redo or a cancel
    bool added = false;
    Entry label;
  };
  /// A line shift of the labels whose records lie before `epoch`.
  struct Shift {
    uint64_t epoch = 0;
    uint64_t first = 0;
    int32_t delta = 0;
    /// For a shift back, the offsets, in order, of the labels with records before `epoch` that stayed on the lines
    /// that the later ones came down onto: only they tell the labels that moved from those that didn't.
    halvo::Vector<uint64_t> stayed;
  };
  struct ByName {
    using is_transparent = void;
    bool operator()(const Entry* a, const Entry* b) const noexcept;
  };
  /// The line index's groups count the labels whose records are in the log.
  struct IsLogged {
    bool operator()(const Entry& entry) const noexcept { return entry.offset != kUnlogged; }
  };
  using NameIndex = halvo::MultiSet<Entry*, ByName>;
  using LineIndex = GroupedLines<Entry, IsLogged>;
  using LineIterator = LineIndex::iterator;
  using Records = halvo::Vector<Record>;

 private:
  /// What a reload sets aside.
  struct Labels : halvo::Allocated {
    halvo::UnorderedMap<const Entry*, std::unique_ptr<Entry>> entries;
    NameIndex byName;
    LineIndex byLine;
    halvo::Map<uint64_t, Entry*> logged;
    halvo::Vector<Shift> shifts;
    size_t loggedShifts = 0;
    uint64_t lastActionStart = kHeaderSize;
    uint64_t logEnd = kHeaderSize;
    Records pending;
    halvo::Set<size_t> freeSlots;
    /// The offsets of the records whose columns were rewritten in the block, which undo and redo may bring back.
    halvo::Set<uint64_t> rewritten;
  };

  /// How labels of the kind move, and whether undo keeps them.
  static uint32_t directionOf(int32_t type) noexcept;
  bool isLogged(int32_t type) const noexcept;
  std::pair<NameIndex::const_iterator, NameIndex::const_iterator> named(int32_t type, const char* text) const;
  std::pair<NameIndex::const_iterator, NameIndex::const_iterator> ofKind(int32_t type) const;
  std::pair<LineIterator, LineIterator> onLine(uint64_t line) const { return labels_.byLine.onLine(line); }
  TextPosition reported(const Entry& entry) const noexcept;
  Entry* index(const Entry& entry);
  /// Moves the labels on line `from` or later by `delta` lines, in a replay only the unlogged ones; true when one of
  /// them has its record in the undo data. Raises std::bad_alloc with nothing changed.
  /// Outside a replay, `stayed` gets the offsets of the labels with records in the block on the lines that a shift
  /// back brings the later ones down onto.
  bool shiftTail(uint64_t from, int64_t delta, bool replay, halvo::Vector<uint64_t>& stayed);
  /// Takes the labels out of the line index, in order; raises std::bad_alloc with nothing changed.
  halvo::Vector<LineIndex::node_type> extractLines(const halvo::Vector<LineIterator>& labels);
  /// Gives the pending records of the labels on line `from` or later the lines that a shift by `delta` gives those
  /// labels; the number of them.
  size_t shiftPending(uint64_t from, int64_t delta) noexcept;
  /// Takes the label out of the indexes; the caller gets the entry.
  std::unique_ptr<Entry> unindex(Entry* entry) noexcept;
  /// Takes the label out of the indexes and, unless `keepRecord`, releases its record.
  std::unique_ptr<Entry> eraseLabel(Entry* entry, bool keepRecord);
  /// Sets the place, in the pending record as well, and keeps the line index in order.
  void place(Entry& entry, uint64_t line, int32_t column);
  bool pending(const Entry& entry) const noexcept {
    return entry.offset != kUnlogged && entry.offset >= labels_.logEnd;
  }
  /// Gives the label a new place; a logged label whose record is in the block goes on under a copy's reference, in
  /// the same entry.
  void moveLabel(Entry& label, uint64_t line, int32_t column);
  std::unique_ptr<Entry> removeWithNotice(Entry* entry);
  void notify(int32_t kind, bool added, const Entry& label);

  /// What one batch of changes leaves behind until all of it is applied.
  struct ChangePass {
    /// Whether logged labels were placed already, by undo, redo or a cancel.
    bool replay = false;
    /// Kept until the end, so that no address is reused meanwhile.
    halvo::Vector<std::unique_ptr<Entry>> removed;
    /// Labels moved back to the line before a change, which go to that line's end.
    halvo::Vector<Entry*> endOfLine;
    /// Labels moved forward, which go if their line no longer reaches them.
    halvo::Vector<Entry*> check;

    /// Whether the pass moves the label: a replay leaves logged labels where their records put them.
    bool moves(const Entry& entry) const noexcept { return !replay || entry.offset == kUnlogged; }
  };
  /// Where a label that moves backward goes out of replaced text, and whether it is set at its line's end once
  /// the pass is applied.
  struct Backward {
    uint64_t line = 0;
    int32_t column = 0;
    bool toLineEnd = false;
  };
  void applyChanges(const IRichDocumentSink::Change* changes, uint64_t count, bool replay);
  /// The labels on `line` from `fromColumn` on that the pass moves.
  halvo::Vector<Entry*> affected(const ChangePass& pass, uint64_t line, int32_t fromColumn) const;
  void splitLine(ChangePass& pass, const IRichDocumentSink::Change& change);
  void joinLines(ChangePass& pass, const IRichDocumentSink::Change& change);
  void replaceInLine(ChangePass& pass, const IRichDocumentSink::Change& change);
  void replaceLines(ChangePass& pass, const IRichDocumentSink::Change& change);
  /// Moves a label out of replaced text as its kind says: back (when the text has something before it), forward
  /// to (`line`, `column`), or away with the text.
  void displace(ChangePass& pass, Entry* entry, const std::optional<Backward>& back, uint64_t line, int32_t column);
  /// Sets the labels moved back at their lines' ends, and removes those moved forward that their lines no longer
  /// reach.
  void settle(ChangePass& pass);

  // The document's events that take more than a step.
  void onActionOpened();
  void onUndone(const IRichDocumentSink::Change* changes, uint64_t count);
  void onRedone(const IRichDocumentSink::Change* changes, uint64_t count);
  void onActionClosing();
  void onActionCancelled(const IRichDocumentSink::Change* changes, uint64_t count);
  void shiftLines(uint64_t from, int64_t delta, bool replay);
  void flushNotices();

  // The log.
  Record readRecord(uint64_t offset);
  size_t takeSlot();
  void releaseSlot(size_t slot);
  uint64_t pendingOffset(size_t slot) const noexcept { return labels_.logEnd + kRecordSize * slot; }
  void appendShiftRecords();
  void rollBack(const Records& records, uint64_t base);
  void replay(const Records& records, uint64_t base);
  void discardPending();
  Records readRecords(uint64_t from, uint64_t to);
  /// Gives every logged label the place its record now holds.
  void refreshLogged();
  /// Moves the labels with records before the shift's epoch as the shift moves their records, or takes the shift
  /// back; their lines then stay those that their records and the shifts since give them. Taking shifts back from
  /// the last on undoes them exactly, for the labels that were there through them; `skipped` (ordered) names the
  /// others, which it leaves alone. Raises std::bad_alloc with nothing changed.
  void applyShift(Shift& shift, bool back, const halvo::Vector<Entry*>& skipped);
  /// Gives the logged labels whose columns were rewritten in the block the columns that the block now holds.
  void refreshColumns();
  uint64_t readHeader();
  void clearCache() noexcept { cachedOffset_ = kUnlogged; }

  std::unique_ptr<LabelEvents> events_;
  IRichDocument* document_ = nullptr;
  GUID logKey_{};
  Labels labels_;
  std::unique_ptr<Labels> snapshot_;
  halvo::Vector<Notice> notices_;
  /// The records that the closing action appended, at closedBase_.
  Records closed_;
  uint64_t closedBase_ = 0;
  uint64_t nextSerial_ = 0;
  /// The record last read from the log, at cachedOffset_; nothing is cached while that is kUnlogged.
  Record cachedRecord_;
  uint64_t cachedOffset_ = kUnlogged;
};

}  // namespace vorn
