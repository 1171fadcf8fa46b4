#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <halvo/vector.h>
#include <vorn/editor/rich_document.h>

#include "editor/label_index.h"
#include "editor/label_log.h"

namespace vorn {

/// How one batch of a document's changes moves the labels of an index: a split line takes the labels after the
/// split with it, a join brings them back, replaced text moves its labels back, forward or away as their kinds say,
/// and every later line's labels shift with the lines. Shifts of labels with records in the block go into the log;
/// the labels are moved and removed through the store, which keeps their records in step. Lives for one batch.
class LabelEdits {
 public:
  using Entry = LabelIndex::Entry;
  using Change = IRichDocumentSink::Change;

  /// What the edits ask of the store.
  class Store {
   public:
    /// Gives the label a new place; a logged label whose record is in the block goes on under a copy's reference,
    /// in the same entry.
    virtual void moveLabel(Entry& label, int64_t line, int32_t column) = 0;
    /// Removes a label that went with its text and tells the owner so; the caller gets the entry.
    virtual std::unique_ptr<Entry> removeWithNotice(Entry* entry) = 0;

   protected:
    ~Store() = default;
  };

  /// With `replay`, logged labels were placed already, by undo, redo or a cancel, and only the others move: the pass
  /// looks at those alone.
  LabelEdits(LabelIndex& index, LabelLog& log, IRichDocument& document, Store& store, bool replay) noexcept
      : index_(index), log_(log), document_(document), store_(store), replay_(replay) {}
  LabelEdits(const LabelEdits&) = delete;
  LabelEdits& operator=(const LabelEdits&) = delete;

  void apply(const Change* changes, uint64_t count);
  /// How many of the changes the labels have followed, or begun to: all of them once apply() has moved every label
  /// that they move, and fewer when it failed before.
  uint64_t followed() const noexcept { return followed_; }

 private:
  /// Where a label that moves backward goes out of replaced text, and whether it is set at its line's end once
  /// the pass is applied.
  struct Backward {
    int64_t line = 0;
    int32_t column = 0;
    bool toLineEnd = false;
  };

  /// Moves the labels as one change says; `last` when the pass ends with it.
  void follow(const Change& change, bool last);
  /// The labels on `line` from `fromColumn` on that the pass moves.
  halvo::Vector<Entry*> affected(int64_t line, int32_t fromColumn) const;
  void splitLine(const Change& change);
  void joinLines(const Change& change);
  void replaceInLine(const Change& change);
  /// `last` when the pass ends with the change.
  void replaceLines(const Change& change, bool last);
  /// The labels on the lines [first, end) that the pass moves, in the line index's order; when the pass ends with
  /// this change, but for those that moving them to the start of line `target` would leave where they are, and that
  /// stay there.
  halvo::Vector<Entry*> replaced(int64_t first, int64_t end, int64_t target, bool last) const;
  /// Moves a label out of replaced text as its kind says: back (when the text has something before it), forward
  /// to (`line`, `column`), or away with the text.
  void displace(Entry* entry, const std::optional<Backward>& back, int64_t line, int32_t column);
  /// Sets the labels moved back at their lines' ends, and removes those moved forward that their lines no longer
  /// reach.
  void settle();
  void shiftLines(int64_t from, int64_t delta);
  /// Moves the labels on line `from` or later by `delta` lines, in a replay only the unlogged ones; true when one of
  /// them has its record in the block. Pending records keep their lines until they are appended. Raises
  /// std::bad_alloc with nothing changed.
  /// Outside a replay, `listed` gets the offsets, in order, of the labels with records in the block that stayed on
  /// the lines that a shift back brings the later ones down onto, or, when `arrivals` is set, of those that it brought
  /// down onto them.
  bool shiftTail(int64_t from, int64_t delta, halvo::Vector<uint64_t>& listed, bool& arrivals);

  LabelIndex& index_;
  LabelLog& log_;
  IRichDocument& document_;
  Store& store_;
  const bool replay_;
  uint64_t followed_ = 0;
  /// Kept until the end, so that no address is reused meanwhile.
  halvo::Vector<std::unique_ptr<Entry>> removed_;
  /// Labels moved back to the line before a change, which go to that line's end.
  halvo::Vector<Entry*> endOfLine_;
  /// Labels moved forward, which go if their line no longer reaches them.
  halvo::Vector<Entry*> check_;
};

}  // namespace vorn
