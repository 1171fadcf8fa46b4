/*
 * Places, finds, moves, removes and saves the labels attached to lines and columns of the edited
 * text. `labels_` holds them, while the code here adds range checks, naming rules and change
 * reports. The removal variants fill in options for `removeLabels`, which turns them into one
 * predicate for the store. Insertions go to one of two storages, and a column of -1 selects the
 * line labels. Single changes can be reported through `onAddRemoveLabel`, while labels rebuilt or
 * loaded in bulk are put straight into the store. A label's real place is its stored place plus
 * its offsets.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>

#include <tsu/utf8.h>
#include <vorn/base/io/persistence.h>
#include <vorn/editor/text_manager.h>
#include <vorn/errors/exceptions.h>
#include <vorn/errors/lse_helper.h>
#include <vorn/text/compare.h>

#include "editor/label_store.h"

namespace vorn {
namespace {

using Storage = LabelStore::Storage;
// The kind that both source-line look-ups search. Marks that `markStartsOfEachLine` sets under
// another kind are not found by them.
constexpr MarkType kSourceLineKind{20};
constexpr size_t kMarkSize = 32;

/// Which labels a removal takes: kinds, and a text, a stored line and a stored column where given.
struct LabelMatch {
  TextManager::MarkTypes kinds;
  bool byName = false;
  // A view, so the text it points at must outlive the match.
  std::string_view name;
  int32_t nameHash = 0;
  bool byLine = false;
  int32_t line = 0;
  bool byColumn = false;
  int32_t column = 0;

  // The hash is compared first, so the texts are compared only when the hashes agree. Line and
  // column are held against the stored place, without the label's offsets.
  bool operator()(const LabelData& label) const {
    if (byName && (label.getHash() != nameHash || name != label.getLabel())) return false;
    return kinds.contains(label.getLabelType()) && (!byLine || label.line == line) &&
           (!byColumn || label.column == column);
  }
};

/// Sums and differences of lines and columns as 32 bits hold them, wrapping: a place taken relative to another and
/// put back at that place comes back whole, wherever the two lie.
int32_t wrapped_sum(int32_t a, int32_t b) noexcept {
  // Unsigned arithmetic wraps where signed overflow would be undefined: 2147483647 plus 1 gives
  // -2147483648, and taking 1 away again gives back 2147483647.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t wrapped_difference(int32_t a, int32_t b) noexcept {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// A null name counts as having no underscore, so callers that negate this still have to cope with
// null.
bool starts_with_underscore(const char* name) noexcept { return name && name[0] == '_'; }

bool persisted(MarkType kind) noexcept { return (TextManager::getLabelDirection(kind) & TextManager::kPersisted) != 0; }

// `deserializeLabels` walks kinds 0 to 25 to gather those it clears before loading. A persisted
// kind numbered 26 or more would be loaded beside its old labels instead of replacing them.
constexpr int32_t kKindCount = 26;

/// A group of stored labels: their count, then each label's kind, real place and text.
void write_label_group(ListOutStream& out, const TextManager::LabelArray& labels) {
  out.putRecord([&] {
    out.put(static_cast<uint64_t>(labels.size()));
    for (const LabelData& label : labels) {
      out.putRecord([&] {
        out.put(static_cast<int32_t>(label.getLabelType()));
        out.put(label.line + label.getOffsetStr());
        out.put(label.column + label.getOffset());
        out.put(std::u16string_view(tsu::from_utf8(label.getLabel()).view()));
      });
    }
  });
}

/// Adds the labels of a group that are kept with the text to `labels`.
void read_label_group(ListInStream& in, TextManager::LabelArray& labels) {
  in.getRecord([&] {
    const auto count = in.next<int32_t>();
    for (int32_t i = 0; i < count; ++i) {
      in.getRecord([&] {
        // The four fields are read before the kind is tested, so a label that is dropped is still
        // consumed in full.
        const auto kind = static_cast<MarkType>(in.next<int32_t>());
        const auto line = in.next<int32_t>();
        const auto column = in.next<int32_t>();
        const auto text = in.next<WString>();
        // A label may lie before the text, on line 0 or below; a column label without a column, at 0 or less, is
        // put as any column label is, where it marks its line.
        if (persisted(kind)) labels.emplace_back(kind, tsu::to_utf8(text.view()).c_str(), line, column);
      });
    }
  });
}

}  // namespace

// A line past the end leaves `labels` as it was, and the result is true in that case too.
bool TextManager::getLabelsFast(int32_t line, halvo::Deque<LabelData>& labels) {
  if (line <= getLinesCount()) labels_->getLineLabels(line, labels);
  return true;
}

// Lines outside 1 to the line count are refused before the store is touched. The report carries
// column -1, since a line label has no column.
bool TextManager::insertStringLabel(MarkType kind, const char* name, int32_t line, bool unique) {
  if (line < 1 || static_cast<uint64_t>(line) > document_->getLineCount()) return false;
  labels_->insertStringLabel(kind, name, line, unique);
  onAddRemoveLabel(true, TypesOfLabelStorage::Line, kind, name, line, -1);
  return true;
}

// Puts a label at a column, or on the line itself when the column is -1. Depending on the
// strategy, column labels of the same kind and text are removed first, wherever they are, so the
// text stays unique among them. Under `UnlessUnderscore`, names with a leading underscore may
// repeat. An empty text takes no label and still gives true.
bool TextManager::insertColumnLabel(MarkType kind, const char* name, int32_t line, int32_t column,
                                    EraseLabelStrategy strategy, bool notify) {
  if (empty()) return true;
  // A null name would match every text of the kind, so it removes nothing here.
  if (name && (strategy == EraseLabelStrategy::Always ||
               (strategy == EraseLabelStrategy::UnlessUnderscore && !starts_with_underscore(name))))
    removeLabelsBy_Type_Name(kind, name, TypesOfLabelStorage::Column, SaveLabelInRedoUndo::ByKind, true);
  const int32_t lines = getLinesCount();
  if (column == -1) {
    // The last argument asks for a unique label on the line, unless the kind carries
    // `kRepeatableOnLine`.
    labels_->insertStringLabel(kind, name, line, (getLabelDirection(kind) & kRepeatableOnLine) == 0);
  } else {
    labels_->insertColumnLabel(kind, name, line, column);
  }
  if (notify) onAddRemoveLabel(true, TypesOfLabelStorage::Column, kind, name, std::min(line, lines), column);
  return true;
}

// The strategy `Never` skips the removal by name, so labels of the list that share kind and text
// do not push each other out.
void TextManager::insertColumnLabels(const halvo::Vector<LabelData>& labels, bool notify) {
  for (const LabelData& label : labels)
    insertColumnLabel(label.getLabelType(), label.getLabel(), label.line, label.column, EraseLabelStrategy::Never,
                      notify);
}

// The scope narrows the removal: 0 is the whole text, 1 one line, 2 one column of a line.
// `storages` is a set of bits, 1 for line labels and 2 for column labels. Values outside these
// ranges, an empty text or an empty list of kinds give false before the store is touched.
bool TextManager::removeLabels(const RemoveLabelOptions& options) {
  if (options.storages < 1 || options.storages > 3 || options.scope > 2 || empty() || options.types.empty())
    return false;
  LabelMatch match{{options.types.begin(), options.types.end()}};
  // An empty name sets no text condition, so labels of the kinds match whatever their text.
  if (!options.name.empty()) {
    // The text as a label keeps it, as every look-up compares it.
    match.byName = true;
    // The name is cut to the length a label can hold, so a longer name still matches the label
    // that was stored from it. The view points into `options.name`, which lives through the call.
    match.name = std::string_view(options.name.c_str(), label_text_length(options.name.c_str(), LabelData::kTextSize));
    // A throwaway label supplies the hash, so it comes from the same computation as the hash of a
    // stored label.
    match.nameHash = LabelData(kNoLabelKind, options.name.c_str(), 0, 0).getHash();
  }
  match.byLine = options.scope >= 1;
  match.line = options.line;
  match.byColumn = options.scope == 2;
  match.column = options.column;
  // A line label has no column, so a removal at one column takes column labels only.
  const uint32_t storages = options.scope == 2 ? options.storages & 2u : options.storages;
  // With scope 2, storages 3 is reduced to 2, while storages 1 is reduced to 0 and leaves nothing
  // to search.
  if (storages == 0) return false;
  // Scope 0 does not look at the line, so callers may leave it unset there.
  if (options.scope >= 1 && (options.line < 1 || options.line > getLinesCount())) return false;

  LabelStore::RemoveNotifier notifier;
  // Without `notify` the store receives an empty notifier, and nothing here calls
  // `onAddRemoveLabel`.
  if (options.notify) {
    notifier = [this](const LabelData& label, Storage storage) {
      const auto where = static_cast<TypesOfLabelStorage>(storage);
      onAddRemoveLabel(false, where, label.getLabelType(), label.getLabel(), label.line,
                       where == TypesOfLabelStorage::Column ? label.column : -1);
    };
  }
  // The predicate refers to the match, which outlives the removal, rather than copying its kinds.
  const halvo::Vector<LabelStore::Predicate> predicates{std::cref(match)};
  // The store finds the labels of the kinds by name, or by place on the line, at the column.
  std::optional<LabelStore::Named> named;
  // A removal by kind alone over the whole text has no name or place to look up, so `named` stays
  // empty for it.
  if (match.byName || options.scope >= 1) {
    named.emplace(LabelStore::Named{options.types, match.byName ? options.name.c_str() : nullptr,
                                    match.byColumn ? std::optional(options.column) : std::nullopt});
  }
  return options.scope == 0 ? labels_->removeLabels(predicates, storages, options.types, 0, notifier, named)
                            : labels_->removeLabels(predicates, storages, {}, options.line, notifier, named);
}

bool TextManager::removeLabelsBy_Type(MarkType kind, SaveLabelInRedoUndo save, bool notify) {
  return removeLabelsBy_Types({kind}, save, notify);
}

// Storages 3 has both bits set, so line and column labels of the kinds go together.
bool TextManager::removeLabelsBy_Types(const halvo::Vector<MarkType>& kinds, SaveLabelInRedoUndo save, bool notify) {
  return removeLabels({.types = kinds, .storages = 3, .saveInRedoUndo = save, .notify = notify});
}

// Takes column labels of one line; storages 2 leaves its line labels alone.
bool TextManager::removeLabelsBy_Types_Str(const halvo::Vector<MarkType>& kinds, int32_t line, SaveLabelInRedoUndo save,
                                           bool notify) {
  return removeLabels(
      {.types = kinds, .line = line, .scope = 1, .storages = 2, .saveInRedoUndo = save, .notify = notify});
}

// Takes line labels, as storages is 1. Column labels of a given text are removed by
// `removeLabelsBy_Type_Name_Str_Col`, which needs the column as well.
bool TextManager::removeLabelsBy_Type_Name_Str(MarkType kind, const char* name, int32_t line, SaveLabelInRedoUndo save,
                                               bool notify) {
  return removeLabels({.types = {kind},
                       .line = line,
                       .scope = 1,
                       .storages = 1,
                       .name = name ? name : "",
                       .saveInRedoUndo = save,
                       .notify = notify});
}

// A null name is refused rather than widened to any text. An empty one is passed on and sets no
// text condition in `removeLabels`.
bool TextManager::removeLabelsBy_Type_Name_Str_Col(MarkType kind, const char* name, int32_t line, int32_t column,
                                                   SaveLabelInRedoUndo save, bool notify) {
  if (!name) return false;
  return removeLabels({.types = {kind},
                       .line = line,
                       .column = column,
                       .scope = 2,
                       .storages = 2,
                       .name = name,
                       .saveInRedoUndo = save,
                       .notify = notify});
}

// Without a name, labels of the kind at this place go whatever their text.
bool TextManager::removeLabelsBy_Type_Str_Col(MarkType kind, int32_t line, int32_t column, SaveLabelInRedoUndo save,
                                              bool notify) {
  return removeLabels({.types = {kind},
                       .line = line,
                       .column = column,
                       .scope = 2,
                       .storages = 2,
                       .saveInRedoUndo = save,
                       .notify = notify});
}

// A storage other than `Column` selects the line labels. A null name removes nothing and gives
// false.
bool TextManager::removeLabelsBy_Type_Name(MarkType kind, const char* name, TypesOfLabelStorage storage,
                                           SaveLabelInRedoUndo save, bool notify) {
  if (!name) return false;
  return removeLabels({.types = {kind},
                       .storages = storage == TypesOfLabelStorage::Column ? 2u : 1u,
                       .name = name,
                       .saveInRedoUndo = save,
                       .notify = notify});
}

bool TextManager::findLabel(MarkType kind, const char* name, TextPosition& place, TypesOfLabelStorage storage) {
  return labels_->findLabel(kind, name, place, static_cast<Storage>(storage), nullptr, true);
}

bool TextManager::findLabel(const halvo::Vector<MarkType>& kinds, const char* name, TextPosition& place,
                            TypesOfLabelStorage storage) {
  return std::any_of(kinds.begin(), kinds.end(), [&](MarkType kind) { return findLabel(kind, name, place, storage); });
}

bool TextManager::findLabelInLine(MarkType kind, const char* name, int32_t line, TextPosition& place,
                                  TypesOfLabelStorage storage) {
  if (empty() || line < 1 || line > getLinesCount()) return false;
  return labels_->findLabelInLine(kind, name, line, place, static_cast<Storage>(storage));
}

// `place` is both the starting point and the result, so the start is copied before the store
// writes the result. The null name lets any text of the kind match.
bool TextManager::findNextLabel(MarkType kind, TextPosition& place) {
  const TextPosition bound = place;
  return labels_->findLabel(kind, nullptr, place, LabelStore::kColumnLabel, &bound, true);
}

// The first listed kind that has a further label wins, even when a later kind has a nearer one.
bool TextManager::findNextLabel(const halvo::Vector<MarkType>& kinds, TextPosition& place) {
  return std::any_of(kinds.begin(), kinds.end(), [&](MarkType kind) { return findNextLabel(kind, place); });
}

// Differs from `findNextLabel` in the last argument, which turns the search backwards.
bool TextManager::findPrevLabel(MarkType kind, TextPosition& place) {
  const TextPosition bound = place;
  return labels_->findLabel(kind, nullptr, place, LabelStore::kColumnLabel, &bound, false);
}

// Line labels are passed over. The position paired with a label has its offsets added, while the
// label itself is copied with its stored place.
void TextManager::getLabelsPosition(const halvo::Vector<MarkType>& kinds,
                                    halvo::List<std::pair<TextPosition, LabelData>>& out) {
  out.clear();
  labels_->forEachLabelOfTypes(kinds, [&](Storage storage, const LabelData& label) {
    if (storage == LabelStore::kColumnLabel) out.emplace_back(TextPosition(label), label);
  });
}

// Gathers the labels between two places. Line labels come out with lines counted from 0 and column
// 0, column labels with their real place. `relative` then rebases the column labels on `from` and
// leaves the line labels as they are.
void TextManager::getLabelsPosition(const MarkTypes& kinds, LabelArray& lineLabels, LabelArray& columnLabels,
                                    const TextPosition& from, const TextPosition& to, bool relative) {
  lineLabels.clear();
  columnLabels.clear();
  // A line label's place is at column 0 here.
  labels_->forEachLabelIn(kinds, from, to, 0, [&](Storage storage, const LabelData& label) {
    const bool line = storage == LabelStore::kLineLabel;
    const TextPosition place(label.line + label.getOffsetStr(), line ? 0 : label.column + label.getOffset());
    if (line) {
      lineLabels.emplace_back(label, TextPosition(wrapped_difference(place.line, 1), 0));
    } else {
      columnLabels.emplace_back(label, place);
    }
  });
  if (!relative) return;
  for (LabelData& label : columnLabels) {
    // With `from` at {5, 3}, a label at {5, 7} becomes {0, 4}. One at {7, 4} becomes {2, 3}: past
    // the first line the start column plays no part, and the column merely changes from counting
    // from 1 to counting from 0.
    label.line = wrapped_difference(label.line, from.line);
    if (label.line == 0) {
      label.column = wrapped_difference(label.column, from.column);
    } else if (label.column > 0) {
      label.column -= 1;
    }
  }
}

// The arrays are cleared before the selection is tested, so an empty selection gives empty arrays
// rather than stale ones.
void TextManager::getSelectionLabels(LabelArray& lineLabels, LabelArray& columnLabels, const MarkTypes& kinds) {
  lineLabels.clear();
  columnLabels.clear();
  if (!isSelectionEmpty())
    labels_->getSelectionLabels(lineLabels, columnLabels, kinds, selectionStart_, selectionStop_);
}

// Puts labels whose places are relative to the selection start into the text. Line labels go
// through `insertStringLabel`, which drops those that land outside the text.
void TextManager::setSelectionLabels(const LabelArray& lineLabels, const LabelArray& columnLabels, bool clampColumns) {
  for (const LabelData& label : lineLabels)
    insertStringLabel(label.getLabelType(), label.getLabel(),
                      wrapped_sum(wrapped_sum(label.line, label.getOffsetStr()), selectionStart_.line), true);
  for (const LabelData& label : columnLabels) {
    const int32_t line = wrapped_sum(wrapped_sum(label.line, label.getOffsetStr()), selectionStart_.line);
    // With the selection starting at {10, 4}, a label at {0, 3} lands at {10, 7}.
    int32_t column = wrapped_sum(wrapped_sum(label.column, label.getOffset()), selectionStart_.column);
    // The cap is the column just after the last character: on a line of length 5, column 9 becomes
    // 6. A line outside the text counts as length 0, which caps the column at 1. Small columns
    // pass unchanged, so -1 still selects the line labels below.
    if (clampColumns) {
      const int32_t length = line >= 1 && line <= getLinesCount() ? getLineLength(line, false) : 0;
      column = std::min(length + 1, column);
    }
    if (empty()) continue;
    const MarkType kind = label.getLabelType();
    const char* const name = label.getLabel();
    // This has to come before the insertion, or it would take the new label as well.
    if (!starts_with_underscore(name))
      removeLabelsBy_Type_Name(kind, name, TypesOfLabelStorage::Column, SaveLabelInRedoUndo::ByKind, true);
    if (column != -1) {
      labels_->insertColumnLabel(kind, name, line, column);
    } else {
      labels_->insertStringLabel(kind, name, line, (getLabelDirection(kind) & kRepeatableOnLine) == 0);
    }
    onAddRemoveLabel(true, TypesOfLabelStorage::Column, kind, name, std::min(line, getLinesCount()), column);
  }
}

// Moves column labels from one place to another by removing and inserting them again. Labels of
// the same kind and text elsewhere are removed too, unless the name starts with an underscore. Two
// equal labels without an underscore therefore end as one, because the second pass removes the
// copy that the first has put at `to`.
void TextManager::moveLabels(const MarkTypes& kinds, const TextPosition& from, const TextPosition& to,
                             SaveLabelInRedoUndo save) {
  if (empty() || from.line < 1 || from.line > getLinesCount()) return;
  // The column labels of the kinds at `from`, found by place, as the line's labels list them.
  for (const LabelData& label : labels_->columnLabelsOf(kinds, from.line, from.column)) {
    const MarkType kind = label.getLabelType();
    // The name is used again after the removals, so the list being walked must not depend on
    // labels still in the store.
    const char* const name = label.getLabel();
    const bool notify = resolveSaveToRedoUndo(kind, save);
    removeLabelsBy_Type_Name_Str_Col(kind, name, from.line, from.column, save, notify);
    if (!starts_with_underscore(name)) removeLabelsBy_Type_Name(kind, name, TypesOfLabelStorage::Column, save, notify);
    if (to.column != -1) {
      labels_->insertColumnLabel(kind, name, to.line, to.column);
    } else {
      labels_->insertStringLabel(kind, name, to.line, (getLabelDirection(kind) & kRepeatableOnLine) == 0);
    }
    if (notify)
      onAddRemoveLabel(true, TypesOfLabelStorage::Column, kind, name, std::min(to.line, getLinesCount()), to.column);
  }
}

void TextManager::markAllSelectionChar(MarkType /*kind*/) {
  // The selection's labels are only looked at; marking them is left to derived editors.
}

// Replaces the marks of a kind with one at column 1 of each line, whose text is made from the
// line's number. As the marks move with later edits, the look-ups below can relate a line to its
// number at the time of marking.
void TextManager::markStartsOfEachLine(MarkType kind) {
  removeLabelsBy_Type(kind, SaveLabelInRedoUndo::No, true);
  char mark[kMarkSize];
  const auto lines = static_cast<int32_t>(document_->getLineCount());
  for (int32_t line = 1; line <= lines; ++line) {
    getLabelForSrcLine(line, mark, sizeof mark);
    // Goes straight to the store, so the removal above is reported but the new marks are not.
    labels_->insertColumnLabel(kind, mark, line, 1);
  }
}

// Builds the mark's text anew with the function that made it and searches for that text.
// `currentLine` stays as it was when no mark is found.
bool TextManager::getCurrentLineNoBySrcLineNo(int32_t sourceLine, int32_t& currentLine) {
  if (empty()) return false;
  char mark[kMarkSize];
  getLabelForSrcLine(sourceLine, mark, sizeof mark);
  TextPosition place;
  if (!labels_->findLabel(kSourceLineKind, mark, place, LabelStore::kColumnLabel, nullptr, true)) return false;
  currentLine = place.line;
  return true;
}

// A line may carry several marks, so the result is a set. False means that the line lies outside
// the text or has no mark.
bool TextManager::getSrcLineNoByCurrentLineNo(int32_t currentLine, halvo::Set<int32_t>& sourceLines) {
  sourceLines.clear();
  if (currentLine < 1 || empty() || currentLine > getLinesCount()) return false;
  for (const LabelData& label : labels_->columnLabelsOf({kSourceLineKind}, currentLine, std::nullopt))
    sourceLines.insert(getSrcLineNoFromLabel(label.getLabel()));
  return !sourceLines.empty();
}

void TextManager::serializeLabels(IOutPersistenceStorage* storage) {
  ListOutStream& out = *storage->listStream();
  out.putRecord([&] {
    out.put(!empty());
    if (empty()) return;
    // The reader tells the groups apart by order alone, so line labels must be written before
    // column labels.
    for (const Storage group : {LabelStore::kLineLabel, LabelStore::kColumnLabel}) {
      LabelArray labels;
      labels_->forEachLabel([&](Storage storage, const LabelData& label) {
        if (storage == group && persisted(label.getLabelType())) labels.push_back(label);
      });
      write_label_group(out, labels);
    }
  });
}

// Reads the groups into local arrays first and replaces the labels in the text afterwards. An
// empty text loads nothing.
void TextManager::deserializeLabels(IInPersistenceStorage* storage) {
  if (empty()) return;
  ListInStream& in = *storage->listStream();
  LabelArray groups[2];
  {
    // A list that ends early is the end of the form here, not a failure to report.
    const LSEHelper expected;
    // Labels gathered before the stream fails stay in `groups` and are put into the text below.
    try {
      // The groups alternate until the list stream fails where a third group would begin.
      in.getRecord([&] {
        if (!in.next<bool>()) return;
        for (size_t group = 0;; group ^= 1) {
          read_label_group(in, groups[group]);
        }
      });
    } catch (const ListStreamException&) {
    }
  }
  // When nothing was read, the labels already in the text are kept.
  if (groups[0].empty() && groups[1].empty()) return;
  halvo::Vector<MarkType> kinds;
  for (int32_t kind = 0; kind < kKindCount; ++kind)
    if (persisted(MarkType{kind})) kinds.push_back(MarkType{kind});
  // Clears the persisted kinds only, so labels of other kinds survive the load. The insertions
  // that follow are not reported.
  removeLabelsBy_Types(kinds, SaveLabelInRedoUndo::No, true);
  // Line labels need their line converted by `storedLine` before they enter the store, while
  // column labels go in at the place that was read.
  for (const LabelData& label : groups[0])
    labels_->addLabel(label.getLabelType(), label.getLabel(), LabelStore::storedLine(label.line), -1);
  for (const LabelData& label : groups[1])
    labels_->insertColumnLabel(label.getLabelType(), label.getLabel(), label.line, label.column);
}

}  // namespace vorn
