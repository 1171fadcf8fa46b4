#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <halvo/deque.h>
#include <halvo/map.h>
#include <halvo/memory.h>
#include <halvo/set.h>
#include <halvo/vector.h>
#include <vorn/base/com/guid.h>
#include <vorn/editor/label_data.h>
#include <vorn/editor/rich_document.h>

#include "editor/label_edits.h"
#include "editor/label_index.h"
#include "editor/label_log.h"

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
/// The store coordinates three parts: the labels and their indexes (LabelIndex, label_index.h), the log and its
/// block (LabelLog, label_log.h), and how a batch of changes moves the labels (LabelEdits, label_edits.h). Its
/// look-ups and its own label operations are in label_store.cpp, the document's events, which move the labels by
/// the log's records, in label_store_events.cpp. Lines and columns of the text manager's operations count from 1,
/// those of the records from 0. Used by one thread.
class LabelStore final : public halvo::Allocated, private LabelEdits::Store {
 public:
  using Storage = LabelIndex::Storage;
  static constexpr Storage kLineLabel = LabelIndex::kLineLabel;
  static constexpr Storage kColumnLabel = LabelIndex::kColumnLabel;
  /// A label as the indexes hold it.
  using Entry = LabelIndex::Entry;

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
  /// The column labels of `kinds` on the line as getLineLabels() lists them, but only those at `column` as view()
  /// gives it, unless `column` is null. Costs a search for each kind and the labels found.
  halvo::Vector<LabelData> columnLabelsOf(const halvo::Set<MarkType>& kinds, int32_t line,
                                          std::optional<int32_t> column) const;
  void getSelectionLabels(halvo::Vector<LabelData>& lineLabels, halvo::Vector<LabelData>& columnLabels,
                          const halvo::Set<MarkType>& kinds, const TextPosition& from, const TextPosition& to) const;
  void forEachLabel(const std::function<void(Storage, const LabelData&)>& callback) const;
  /// Calls `callback` for each label of `kinds` whose place lies from `from` up to `to`, kind by kind in ascending
  /// order and then in the order of forEachLabel(). The place is the one findLabel() reports, but a line label's
  /// column is `lineColumn`. Costs a search for each kind and storage and the labels found, but that every label
  /// beyond the largest line (the smallest) is looked at when `to` (`from`) lies on it.
  void forEachLabelIn(const halvo::Set<MarkType>& kinds, const TextPosition& from, const TextPosition& to,
                      int32_t lineColumn, const std::function<void(Storage, const LabelData&)>& callback) const;
  void forEachLabelOfTypes(const halvo::Vector<MarkType>& kinds,
                           const std::function<void(Storage, const LabelData&)>& callback) const;
  /// The labels that removeLabels() may take: those of `kinds`, of one text (cut as a label keeps it) unless null,
  /// and at one column as view() gives it unless none, which the indexes find without a look at the others.
  struct Named {
    const halvo::Vector<MarkType>& kinds;
    const char* text;
    std::optional<int32_t> column;
  };
  /// Removes each label of a storage in `storageMask` that a predicate accepts, gathered from `kinds` (all kinds
  /// when empty) and from `line` (all lines when 0 or less), in the order of the kinds and the name index, or of the
  /// line index when `kinds` is empty. With `named`, the predicates accept no label that it leaves out. True when any
  /// was removed.
  bool removeLabels(const halvo::Vector<Predicate>& predicates, uint32_t storageMask,
                    const halvo::Vector<MarkType>& kinds, int32_t line, const RemoveNotifier& notifier,
                    const std::optional<Named>& named = std::nullopt);
  /// Adds a label without looking for one like it; lines and columns count from 0, column -1 for a line label.
  void addLabel(MarkType kind, const char* text, int64_t line, int32_t column);

  void onDocumentEvent(IRichDocumentSink::Event event, const IRichDocumentSink::Change* changes, uint64_t count);
  /// Sets every label aside at the start of a reload inside an open action; a cancel brings them back.
  void beginReload();
  /// The document didn't undo after all: the labels that its undo took back when it started come back. The next
  /// event of the document does the same.
  void undoRefused();

  /// The label as callers see it: lines from 1, a column past its line's end cut to one past it with the rest as
  /// the offset, or, when the rest is more than the offset holds, cut by as much as it holds.
  LabelData view(const Entry& entry) const;

  /// A line as the text manager counts it, from 1, and as the store does, from 0, signed: a label may lie on line 0
  /// or below, before the text, and edits after it leave it there.
  static int64_t storedLine(int32_t line) noexcept { return int64_t{line} - 1; }
  /// The other way; a label that insertions pushed past the largest line a position names is reported on that line.
  static int32_t reportedLine(int64_t line) noexcept;

 private:
  using Record = LabelLog::Record;
  using Records = LabelLog::Records;
  using Shift = LabelLog::Shift;
  static constexpr uint64_t kUnlogged = LabelIndex::kUnlogged;
  static constexpr uint64_t kRecordSize = LabelLog::kRecordSize;

  /// The record of a label, and the label that one of a label holds.
  static Record recordOf(const Entry& entry) noexcept { return {entry.type, entry.text, entry.line, entry.column}; }
  /// The label of a record in the block.
  static Entry entryOf(const Record& record, uint64_t offset) noexcept {
    return {{}, record.type, record.text, record.line, record.column, offset, true};
  }
  /// A label added or removed, as it stood then, for the events that follow the change. Only what the events tell,
  /// since an undo of a large action holds one for each of its labels.
  struct Notice {
    Notice(int32_t kind, bool added, const Entry& label) noexcept : withText(kind == 0), added(added) { take(label); }
    void take(const Entry& label) noexcept {
      line = reportedLine(label.line);
      type = label.type;
      column = label.column;
      text = label.text;
      offset = label.offset;
    }

    uint64_t offset = kUnlogged;  ///< of the label's record
    int32_t line = 0;             ///< as reported
    int32_t type = 0;
    int32_t column = -1;
    std::array<char, LabelData::kTextSize> text{};
    bool withText;  ///< removed with its text, rather than added or removed by undo, redo or a cancel
    bool added;
  };
  /// What a reload sets aside.
  struct SetAside : halvo::Allocated {
    LabelIndex index;
    LabelLog::State log;
  };

  /// Where the last find without a text left off: the label that it found, with its place in the index of places and
  /// the position reported, as the indexes were at `version`. The labels of a kind and storage stand there in the
  /// order of their reported positions, but for those reported on the smallest or the largest line, so a step on from
  /// the label found goes to its neighbours there and takes no search.
  struct LastFound {
    LabelIndex::Version version;
    LabelIndex::PlaceIndex::const_iterator at;
    LabelIndex::ByPlace::Place place;
    TextPosition position;
  };

  bool isLogged(int32_t type) const noexcept;
  /// The labels that removeLabels() looks at, in its order.
  halvo::Vector<Entry*> gather(const halvo::Vector<MarkType>& kinds, int32_t line, uint32_t storageMask,
                               const std::optional<Named>& named) const;
  /// Appends the labels of `kinds` in the storages of the mask, on `line` or on all lines when it is 0 or less, each
  /// kind's in the order of the name index, by one search of the index by place for each kind and storage.
  void gatherPlaced(const halvo::Vector<MarkType>& kinds, int32_t line, uint32_t storageMask,
                    halvo::Vector<Entry*>& gathered) const;
  /// The labels of `kinds`, and of `text` unless null, in the storages of the mask on `line`, column labels only at
  /// `column` as view() gives it unless none, in the line index's order, found by place.
  template <class Kinds>
  halvo::Vector<Entry*> placedOnLine(const Kinds& kinds, const char* text, uint32_t storageMask, int32_t line,
                                     std::optional<int32_t> column) const;
  TextPosition reported(const Entry& entry) const noexcept;
  /// The nearest label after or before `bound` by a search of the indexes.
  std::optional<TextPosition> search(int32_t type, const char* text, Storage storage, const TextPosition* bound,
                                     bool forward) const;
  /// The nearest label that `counts` takes after or before `bound` among `places`, the labels of one kind or name and
  /// storage by place, which `walk` walks from where `at` finds a stored line and column.
  template <class Places, class At, class Walk, class Counts>
  std::optional<TextPosition> nearestIn(const Places& places, const At& at, const Walk& walk, const Counts& counts,
                                        Storage storage, const TextPosition* bound, bool forward) const;
  /// The label next to the last one found, when `bound` is its position and nothing has changed since: the end of
  /// the index of places when there is none; nothing when a search must tell.
  std::optional<LabelIndex::PlaceIndex::const_iterator> stepOn(int32_t type, Storage storage, const TextPosition& bound,
                                                               bool forward) const;
  /// Remembers the label at `at` as the last one found.
  void remember(LabelIndex::PlaceIndex::const_iterator at) const;
  Entry* index(const Entry& entry) { return index_.insert(entry, ++nextSerial_); }
  /// addLabel() inside a change.
  void addPending(MarkType kind, const char* text, int64_t line, int32_t column);
  /// Takes the label out of the indexes and, unless `keepRecord`, releases its record.
  std::unique_ptr<Entry> eraseLabel(Entry* entry, bool keepRecord);
  /// Sets the place, in the pending record as well, and keeps the line index in order.
  void place(Entry& entry, int64_t line, int32_t column);
  bool pending(const Entry& entry) const noexcept { return entry.offset != kUnlogged && entry.offset >= log_.logEnd(); }
  void moveLabel(Entry& label, int64_t line, int32_t column) override;
  std::unique_ptr<Entry> removeWithNotice(Entry* entry) override;
  void notify(int32_t kind, bool added, const Entry& label);
  void flushNotices();
  void applyChanges(const IRichDocumentSink::Change* changes, uint64_t count, bool replay);

  // The document's events that take more than a step.
  void onUndone(const IRichDocumentSink::Change* changes, uint64_t count);
  void onRedone(const IRichDocumentSink::Change* changes, uint64_t count);
  void onActionCancelled(const IRichDocumentSink::Change* changes, uint64_t count);
  /// Appends the pending records, which take their labels' lines now: a shift doesn't visit them.
  void onActionClosing();
  /// The document has committed the action.
  void onActionClosed();
  /// Takes the last action's labels back before the document undoes it.
  void onUndoStarting();
  /// Runs `change`, a change of the labels. Once the store has closed the document's action, while that is still
  /// open (another sink may change the text or the labels as it closes), what the close appended is taken back
  /// first and appended again after, so that the change joins the action. Once the document has committed it (a sink
  /// that hears of that before the store), the change waits for the next action, as any change between actions.
  template <class Change>
  void joinAction(Change&& change);
  void reopenAction();
  /// A label that a rollback brings back: its record's offset, the notice that reports it, where the log kept it
  /// as its removal took it away, and its entry while it stands there.
  struct Restored {
    uint64_t offset;
    std::optional<size_t> notice;
    const LabelLog::Removed* kept;
    Entry* entry = nullptr;
  };
  /// Takes the labels of the records out, and brings those that their removals took away back, once the shifts
  /// that end the records are taken back, where their records then put them.
  void rollBack(const Records& records, uint64_t base);
  /// The first part: the labels of the records go, and those that the removals took away are listed.
  halvo::Vector<Restored> takeBack(const Records& records, uint64_t base);
  /// The second: the last `shifts` shifts are taken back, and the listed labels enter in turn.
  void bringBack(halvo::Vector<Restored>& restored, size_t shifts);
  void replay(const Records& records, uint64_t base);
  /// The added notices of the logged labels that the step under way has brought back so far, by the records they
  /// came back under; the first one of a record where there are several.
  halvo::Map<uint64_t, size_t> noticesOfBroughtBack() const;
  /// An undo that was told to start and then didn't happen: the labels of the action come back as they were.
  void restoreTakenBack();
  void discardPending();
  /// Gives every logged label the place its record now holds.
  void refreshLogged();
  /// Moves the labels with records before the shift's epoch as the shift moves their records, or takes the shift
  /// back; their lines then stay those that their records and the shifts since give them. Taking shifts back from
  /// the last on undoes them exactly, for the labels that were there through them, which are the only ones in the
  /// indexes then. Raises std::bad_alloc with nothing changed.
  void applyShift(Shift& shift, bool back);
  /// Gives the logged labels whose columns an action rewrote in the block (at `offsets`) the columns that the block
  /// holds now that the action is undone, redone or cancelled.
  void refreshColumns(const halvo::Set<uint64_t>& offsets);
  /// Reads every logged label back from the block as the document now holds it, after an undo, redo or cancel that
  /// failed partway: the pending records go, the shifts are those of the block's records, and the labels are those
  /// that its records leave, where they put them.
  void resync();
  /// After a failure partway through an undo, redo or cancel: the notices go, and the logged labels are read back.
  void recover();
  /// Where the block changed under the store (another user of the document wrote it, cut it or emptied it): it
  /// doesn't end where the log does, or a label's record lies past its end and the pending records. The logged
  /// labels are then read back from what the block holds, and the pending changes go. True when they were.
  bool keepInStep();

  std::unique_ptr<LabelEvents> events_;
  IRichDocument* document_ = nullptr;
  LabelIndex index_;
  LabelLog log_;
  std::unique_ptr<SetAside> snapshot_;
  halvo::Vector<Notice> notices_;
  mutable std::optional<LastFound> lastFound_;
  /// The records of the action that the undo under way took back, at `base`, until the undo is done.
  struct TakenBack {
    Records records;
    uint64_t base = 0;
  };
  std::optional<TakenBack> takenBack_;
  /// The store has closed the document's action, which hasn't been committed yet.
  bool closing_ = false;
  /// A change runs with the action reopened.
  bool reopened_ = false;
  /// Commits that the store took before their notice came, as a sink that heard of them first acted at once.
  uint32_t closesHeard_ = 0;
  uint64_t nextSerial_ = 0;
  /// An edit of the open action failed partway: its labels may have moved without their shift in the log, and a
  /// cancel reads every logged label's place back from the log.
  bool unsettled_ = false;
  /// The change records of the open action that the labels have followed, and those of an edit that the store heard
  /// of and its labels failed to follow: such an edit ends the action, and its cancel inverts only the records
  /// followed. A store made while the action was open heard none of the records before it, which its labels stand
  /// behind as well: its cancel leaves out only those heard and not followed.
  uint64_t followed_ = 0;
  uint64_t unfollowed_ = 0;
  /// The store has heard an action open: no record of the open action came before it.
  bool heardOpening_ = false;
};

template <class Change>
void LabelStore::joinAction(Change&& change) {
  if (!closing_ || reopened_ || !document_->isActionOpen()) {
    change();
    return;
  }
  reopenAction();
  reopened_ = true;
  try {
    change();
  } catch (...) {
    reopened_ = false;
    onActionClosing();
    throw;
  }
  reopened_ = false;
  onActionClosing();
}

}  // namespace vorn
