#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <halvo/deque.h>
#include <halvo/set.h>
#include <vorn/editor/rich_document.h>
#include <vorn/editor/text_manager.h>
#include <vorn/scom/instances.h>

#include "comparison.h"
#include "support/fixed_draws.h"
#include "support/list_storage.h"
#include "support/test_process.h"

namespace vorn::bench {
namespace {

using benchmark::DoNotOptimize;
using benchmark::State;

constexpr int kTypingLines = 200000;
constexpr int kTypingSteps = 100000;
constexpr int kFindLines = 1000;  // of 5,000 units: 10 MB
constexpr int kFollowLines = 100000;
constexpr int kFollowInsertions = 1000;
constexpr int kKeystrokes = 2500;
constexpr int kLabelledLines = 20000;
constexpr int kLineInsertions = 200;
constexpr int kKeptLines = 1000;
constexpr int kUndoneInsertions = 100;
/// The lines whose marks a deletion brings down onto one line, for a sixteenth of the size.
constexpr int kCrowdedLines = 2500;
/// The lines that each get a mark of one kind and text, for a sixteenth of the size.
constexpr int kOneNameLines = 1000;
/// The lines that each get a column label of one kind, for a sixteenth of the size.
constexpr int kStepLines = 1000;
/// The actions that each move a mark within its line, for a sixteenth of the history, and those of them undone.
constexpr int kMovedInLine = 1000;
constexpr int kSteppedBack = 100;
/// The lines that each hold a label of a kind that undo keeps and one of a kind that it doesn't, and the line
/// insertions undone and redone over them, for a sixteenth of the size.
constexpr int kMixedLines = 1000;
/// The keystrokes typed in front of a column label, each an action of its own, for a sixteenth of the size.
constexpr int kKeysBeforeLabel = 2500;
/// The labels added, each with a line inserted above them, in one action, for a sixteenth of the size.
constexpr int kAddedAndShifted = 1000;
/// The marked lines and the line insertions behind the cancelled actions, for a sixteenth of the history, and the
/// cancels.
constexpr int kCancelHistory = 1000;
constexpr int kCancels = 20;
/// The column labels of one crowded line, for a sixteenth of the size.
constexpr int kCrowdLabels = 1000;
/// The labels of one name among which a line label of that name is put again and again, for a sixteenth of the size.
constexpr int kNamesakes = 2000;
/// The marked lines, and the line insertions behind the action that takes their marks away, for a sixteenth of the
/// size.
constexpr int kRemovedBehindHistory = 1000;

/// 10 MB of UTF-16 in lines of 25 units.
std::u16string typing_text() {
  std::u16string text;
  text.reserve(static_cast<size_t>(kTypingLines) * 25);
  for (int line = 0; line < kTypingLines; ++line) text += u"the quick brown fox jum\r\n";
  return text;
}

/// Lines in which "ab" occurs only inside words.
std::u16string find_text() {
  std::u16string line;
  while (line.size() < 4998) line += u"xabx ";
  line.resize(4998);
  line += u"\r\n";
  std::u16string text;
  for (int i = 0; i < kFindLines; ++i) text += line;
  return text;
}

QGuiApplication& gui() {
  static int argc = 1;
  static char name[] = "editor_bench";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* const application = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QGuiApplication(argc, argv);
  }();
  return *application;
}

QString as_qt(const std::u16string& text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

InterfacePtr<IRichDocument> loaded(const std::u16string& text) {
  const auto document = create_instance<IRichDocument>(kRichDocumentClsid);
  document->openAction(false);
  document->replace({0, 0}, {0, 0}, text.data(), text.size());
  document->closeAction();
  return document;
}

void typing_ours(State& state) {
  const test::TestProcess process;
  const std::u16string text = typing_text();
  for (auto _ : state) {
    state.PauseTiming();
    const auto document = loaded(text);
    std::mt19937 random(7);
    state.ResumeTiming();
    for (int step = 0; step < kTypingSteps; ++step) {
      const uint64_t offset = random() % (document->getLength() + 1);
      IRichDocument::TextPos place{0, 0};
      document->movePosition(IRichDocument::Units, place, offset, true);
      document->openAction(true);
      document->replace(place, place, u"x", 1);
      document->closeAction();
      DoNotOptimize(document->getLineLength(random() % document->getLineCount(), nullptr));
    }
    while (document->undo(false)) {
    }
  }
}

void typing_peer(State& state) {
  gui();
  const QString text = as_qt(typing_text());
  for (auto _ : state) {
    state.PauseTiming();
    QTextDocument document;
    document.setPlainText(text);
    document.setUndoRedoEnabled(true);
    std::mt19937 random(7);
    state.ResumeTiming();
    QTextCursor cursor(&document);
    for (int step = 0; step < kTypingSteps; ++step) {
      cursor.setPosition(static_cast<int>(random() % static_cast<unsigned>(document.characterCount())));
      cursor.beginEditBlock();
      cursor.insertText(QStringLiteral("x"));
      cursor.endEditBlock();
      DoNotOptimize(document.findBlockByNumber(static_cast<int>(random() % document.blockCount())).length());
    }
    while (document.isUndoAvailable()) document.undo();
  }
}

void find_ours(State& state) {
  const test::TestProcess process;
  const auto document = loaded(find_text());
  const WString pattern(u"ab");
  for (auto _ : state) {
    IRichDocument::TextPos from{0, 0};
    IRichDocument::TextPos to{document->getLineCount(), 0};
    DoNotOptimize(document->find(from, to, pattern, {.ignoreCase = true, .wholeWord = true}));
  }
}

void find_peer(State& state) {
  gui();
  QTextDocument document;
  document.setPlainText(as_qt(find_text()));
  for (auto _ : state) DoNotOptimize(document.find(QStringLiteral("ab"), 0, QTextDocument::FindWholeWords));
}

/// `count` lines of 20 units.
std::u16string code_lines(int count) {
  std::u16string text;
  for (int line = 0; line < count; ++line) text += u"int value = 0; //\r\n";
  return text;
}

void follow_ours(State& state) {
  const test::TestProcess process;
  const std::u16string text = code_lines(kFollowLines);
  const WString inserted(u"inserted line\r\n");
  for (auto _ : state) {
    state.PauseTiming();
    TextManager manager;
    manager.load(text.c_str());
    std::mt19937 random(7);
    state.ResumeTiming();
    manager.markStartsOfEachLine(MarkType{20});
    for (int step = 0; step < kFollowInsertions; ++step) {
      const auto line = static_cast<int32_t>(random() % static_cast<unsigned>(manager.getLinesCount()) + 1);
      EditAction action(manager, DocActionType{1}, {line, 1}, {line, 1}, nullptr);
      manager.insertLine(line, inserted);
    }
    int32_t current = 0;
    for (int32_t line = 1; line <= kFollowLines; ++line) {
      manager.getCurrentLineNoBySrcLineNo(line, current);
      DoNotOptimize(current);
    }
  }
}

void follow_peer(State& state) {
  gui();
  const QString text = as_qt(code_lines(kFollowLines));
  for (auto _ : state) {
    state.PauseTiming();
    QTextDocument document;
    document.setPlainText(text);
    document.setUndoRedoEnabled(true);
    std::mt19937 random(7);
    state.ResumeTiming();
    std::vector<QTextCursor> marks;
    marks.reserve(kFollowLines);
    for (int line = 0; line < kFollowLines; ++line)
      marks.emplace_back(&document).setPosition(document.findBlockByNumber(line).position());
    QTextCursor cursor(&document);
    for (int step = 0; step < kFollowInsertions; ++step) {
      const int line = static_cast<int>(random() % static_cast<unsigned>(document.blockCount() - 1));
      cursor.setPosition(document.findBlockByNumber(line).position());
      cursor.beginEditBlock();
      cursor.insertText(QStringLiteral("inserted line\n"));
      cursor.endEditBlock();
    }
    for (const QTextCursor& mark : marks) DoNotOptimize(mark.blockNumber());
  }
}

/// Types into one line a character at a time, each in an action of its own: at the line's end, or at its middle.
template <int Scale, bool Undoable, bool AtMiddle>
void type_into_line(State& state) {
  const test::TestProcess process;
  for (auto _ : state) {
    const auto document = create_instance<IRichDocument>(kRichDocumentClsid);
    for (uint64_t typed = 0; typed < uint64_t{kKeystrokes} * Scale; ++typed) {
      const IRichDocument::TextPos place{0, AtMiddle ? typed / 2 : typed};
      document->openAction(Undoable);
      document->replace(place, place, u"x", 1);
      document->closeAction();
    }
    if (document->getLength() != uint64_t{kKeystrokes} * Scale) state.SkipWithError("A keystroke was lost.");
  }
}

/// Inserts or deletes lines at random in a text with a source-line mark on every line, each in an action of its own.
/// Only the edits are timed.
template <int Scale, bool Deleting>
void edit_labelled_lines(State& state) {
  const test::TestProcess process;
  const std::u16string text = code_lines(kLabelledLines * Scale);
  const WString inserted(u"inserted line\r\n");
  std::optional<TextManager> manager;
  for (auto _ : state) {
    state.PauseTiming();
    manager.reset();  // the last round's, untimed
    manager.emplace();
    manager->load(text.c_str());
    manager->markStartsOfEachLine(MarkType{20});
    std::mt19937 random(7);
    state.ResumeTiming();
    for (int step = 0; step < kLineInsertions; ++step) {
      const auto line = static_cast<int32_t>(random() % static_cast<unsigned>(manager->getLinesCount()) + 1);
      EditAction action(*manager, DocActionType{1}, {line, 1}, {line, 1}, nullptr);
      if (Deleting) {
        manager->deleteLine(line);
      } else {
        manager->insertLine(line, inserted);
      }
    }
  }
}

/// Gives `manager` a new text manager that holds `text`.
void load(std::optional<TextManager>& manager, const std::u16string& text) {
  manager.reset();
  manager.emplace();
  manager->load(text.c_str());
}

/// Gives `manager` a new text manager that holds `text` with a source-line mark, which undo keeps, on every line.
void load_marked(std::optional<TextManager>& manager, const std::u16string& text) {
  load(manager, text);
  EditAction action(*manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
  manager->markStartsOfEachLine(MarkType{20});
}

/// Inserts `count` lines at random lines, each an action of its own.
void insert_random_lines(TextManager& manager, int count) {
  const WString inserted(u"inserted line\r\n");
  std::mt19937 random(7);
  for (int step = 0; step < count; ++step) {
    const auto line = static_cast<int32_t>(random() % static_cast<unsigned>(manager.getLinesCount()) + 1);
    EditAction action(manager, DocActionType{1}, {line, 1}, {line, 1}, nullptr);
    manager.insertLine(line, inserted);
  }
}

/// Undoes and then redoes `steps` line insertions at random lines, each an action of its own, in `text` with a
/// source-line mark, which undo keeps, on every line, and when `mixed` also a label that undo doesn't keep. Only the
/// undo and redo are timed.
void undo_insertions(State& state, const std::u16string& text, int steps, bool mixed) {
  const test::TestProcess process;
  std::optional<TextManager> manager;
  for (auto _ : state) {
    state.PauseTiming();
    load_marked(manager, text);
    for (int32_t line = 1; mixed && line <= manager->getLinesCount(); ++line)
      manager->insertColumnLabel(MarkType{0}, "mixed", line, 3, TextManager::EraseLabelStrategy::Never, false);
    insert_random_lines(*manager, steps);
    const int32_t lines = manager->getLinesCount();
    state.ResumeTiming();
    TextPosition start, stop;
    for (int step = 0; step < steps; ++step) manager->undo(start, stop, nullptr, nullptr);
    for (int step = 0; step < steps; ++step) manager->redo(start, stop, nullptr, nullptr);
    if (manager->getLinesCount() != lines) state.SkipWithError("An edit was lost.");
  }
}

template <int Scale>
void undo_kept_labels(State& state) {
  undo_insertions(state, code_lines(kKeptLines), kUndoneInsertions * Scale, false);
}

/// Deletes all lines but the first of a text with a source-line mark on every line, in one action, so that every mark
/// comes down onto the first line, and undoes and redoes the deletion. Only the undo and redo are timed.
template <int Scale>
void undo_crowded_line(State& state) {
  const test::TestProcess process;
  const std::u16string text = code_lines(kCrowdedLines * Scale);
  std::optional<TextManager> manager;
  for (auto _ : state) {
    state.PauseTiming();
    load_marked(manager, text);
    const int32_t lines = manager->getLinesCount();
    {
      EditAction action(*manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      manager->setSelectRange({1, 2}, {lines, 1});
      manager->setSelectText(u"", true);
    }
    state.ResumeTiming();
    TextPosition start, stop;
    manager->undo(start, stop, nullptr, nullptr);
    manager->redo(start, stop, nullptr, nullptr);
    if (manager->getLinesCount() != 1) state.SkipWithError("An edit was lost.");
  }
}

/// Gives every line of a text a mark of one kind and text that undo keeps, in one action, and undoes and redoes it.
/// Only the undo and redo are timed.
template <int Scale>
void undo_one_name(State& state) {
  const test::TestProcess process;
  const std::u16string text = code_lines(kOneNameLines * Scale);
  std::optional<TextManager> manager;
  for (auto _ : state) {
    state.PauseTiming();
    load(manager, text);
    {
      EditAction action(*manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      for (int line = 1; line <= kOneNameLines * Scale; ++line)
        manager->insertStringLabel(MarkType{20}, "watch", line, false);
    }
    state.ResumeTiming();
    TextPosition start, stop;
    manager->undo(start, stop, nullptr, nullptr);
    manager->redo(start, stop, nullptr, nullptr);
    TextPosition last;
    if (!manager->findLabelInLine(MarkType{20}, "watch", kOneNameLines * Scale, last,
                                  TextManager::TypesOfLabelStorage::Line))
      state.SkipWithError("A mark was lost.");
  }
}

/// Types a space at the start of each line of a text with a source-line mark, which undo keeps, on every line, each an
/// action of its own that moves the line's mark within the line; then undoes and redoes the last of them. Only the
/// undo and redo are timed: they take the same steps whatever the history behind them.
template <int Scale>
void undo_moved_in_line(State& state) {
  const test::TestProcess process;
  const std::u16string text = code_lines(kMovedInLine * Scale);
  std::optional<TextManager> manager;
  load_marked(manager, text);
  for (int32_t line = 1; line <= kMovedInLine * Scale; ++line) {
    EditAction action(*manager, DocActionType{1}, {line, 1}, {line, 1}, nullptr);
    manager->setSelectNULL(line, 1);
    manager->setSelectText(u" ", true);
  }
  TextPosition start, stop;
  for (auto _ : state) {
    for (int step = 0; step < kSteppedBack; ++step) manager->undo(start, stop, nullptr, nullptr);
    for (int step = 0; step < kSteppedBack; ++step) manager->redo(start, stop, nullptr, nullptr);
  }
  if (!manager->findLabel(MarkType{20}, "SRCL          1", start, TextManager::TypesOfLabelStorage::Column) ||
      start.column != 2)
    state.SkipWithError("A mark was lost.");
}

/// Steps through the column labels of one kind, one on every line of a text, from the first to the last and back.
template <int Scale>
void step_through_labels(State& state) {
  const test::TestProcess process;
  std::optional<TextManager> manager;
  load(manager, code_lines(kStepLines * Scale));
  for (int32_t line = 1; line <= kStepLines * Scale; ++line)
    manager->insertColumnLabel(MarkType{6}, "step", line, 2, TextManager::EraseLabelStrategy::Never, false);
  for (auto _ : state) {
    int steps = 0;
    TextPosition place(1, 1);
    while (manager->findNextLabel(MarkType{6}, place)) ++steps;
    while (manager->findPrevLabel(MarkType{6}, place)) ++steps;
    if (steps != 2 * kStepLines * Scale - 1) state.SkipWithError("A label was missed.");
  }
}

/// The same with a label that undo doesn't keep beside each mark, over as many lines as insertions.
template <int Scale>
void undo_mixed_labels(State& state) {
  undo_insertions(state, code_lines(kMixedLines * Scale), kMixedLines * Scale, true);
}

/// Types into the start of a line, each keystroke an action of its own, in front of a column label that undo keeps,
/// so that each keystroke moves the label within its line.
template <int Scale>
void type_before_label(State& state) {
  const test::TestProcess process;
  std::optional<TextManager> manager;
  for (auto _ : state) {
    state.PauseTiming();
    load(manager, u"int value = 0;");
    {
      EditAction action(*manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      manager->insertColumnLabel(MarkType{10}, "typed", 1, 5, TextManager::EraseLabelStrategy::Never, false);
    }
    state.ResumeTiming();
    for (int key = 0; key < kKeysBeforeLabel * Scale; ++key) {
      EditAction action(*manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      manager->setSelectNULL(1, 1);
      manager->setSelectText(u"x", true);
    }
    TextPosition place;
    if (!manager->findLabel(MarkType{10}, "typed", place, TextManager::TypesOfLabelStorage::Column) ||
        place.column != 5 + kKeysBeforeLabel * Scale)
      state.SkipWithError("The label was lost.");
  }
}

/// In one action, adds a label that undo keeps at the end of a text and inserts a line at its start, again and again.
template <int Scale>
void add_and_shift_in_one_action(State& state) {
  const test::TestProcess process;
  const WString inserted(u"inserted line\r\n");
  std::optional<TextManager> manager;
  for (auto _ : state) {
    state.PauseTiming();
    load(manager, code_lines(10));
    const int32_t last = manager->getLinesCount();
    state.ResumeTiming();
    {
      EditAction action(*manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      for (int step = 0; step < kAddedAndShifted * Scale; ++step) {
        manager->insertColumnLabel(MarkType{20}, ("added " + std::to_string(step)).c_str(), last + step, 1,
                                   TextManager::EraseLabelStrategy::Never, false);
        manager->insertLine(1, inserted);
      }
    }
    TextPosition place;
    if (!manager->findLabel(MarkType{20}, "added 0", place, TextManager::TypesOfLabelStorage::Column) ||
        place.line != last + kAddedAndShifted * Scale)
      state.SkipWithError("A label was lost.");
  }
}

/// Undoes, or when `Redo` redoes after an untimed undo, one action that inserts a line at the start of a text again
/// and again, and when `Labelled` also adds a label that undo keeps at the text's end before each insertion. Only the
/// undo or the redo is timed.
template <int Scale, bool Labelled, bool Redo>
void step_large_action(State& state) {
  const test::TestProcess process;
  const WString inserted(u"inserted line\r\n");
  std::optional<TextManager> manager;
  for (auto _ : state) {
    state.PauseTiming();
    load(manager, code_lines(10));
    const int32_t last = manager->getLinesCount();
    {
      EditAction action(*manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      for (int step = 0; step < kAddedAndShifted * Scale; ++step) {
        if (Labelled)
          manager->insertColumnLabel(MarkType{20}, ("added " + std::to_string(step)).c_str(), last + step, 1,
                                     TextManager::EraseLabelStrategy::Never, false);
        manager->insertLine(1, inserted);
      }
    }
    TextPosition start, stop;
    if (Redo) manager->undo(start, stop, nullptr, nullptr);
    state.ResumeTiming();
    if (Redo) {
      manager->redo(start, stop, nullptr, nullptr);
    } else {
      manager->undo(start, stop, nullptr, nullptr);
    }
    const int32_t lines = Redo ? last + kAddedAndShifted * Scale : last;
    if (manager->getLinesCount() != lines) state.SkipWithError("A line was lost.");
    if (Labelled) {
      TextPosition place;
      const bool found = manager->findLabel(MarkType{20}, "added 0", place, TextManager::TypesOfLabelStorage::Column);
      if (found != Redo || (found && place.line != lines)) state.SkipWithError("A label was not stepped.");
    }
  }
}

/// Cancels an action that inserts a line, behind a history of line insertions, each an action of its own, in a text
/// with a source-line mark, which undo keeps, on every line. Only the cancelled actions are timed.
template <int Scale>
void cancel_behind_history(State& state) {
  const test::TestProcess process;
  const WString inserted(u"inserted line\r\n");
  std::optional<TextManager> manager;
  load_marked(manager, code_lines(kCancelHistory * Scale));
  insert_random_lines(*manager, kCancelHistory * Scale);
  const int32_t lines = manager->getLinesCount();
  for (auto _ : state) {
    for (int cancel = 0; cancel < kCancels; ++cancel) {
      EditAction action(*manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      manager->insertLine(1, inserted);
      action.setResultState(false);
    }
  }
  if (manager->getLinesCount() != lines) state.SkipWithError("A cancel was lost.");
}

/// Steps through the column labels of one kind on one line, from the first to the last and back.
template <int Scale>
void step_through_crowded_line(State& state) {
  const test::TestProcess process;
  std::optional<TextManager> manager;
  load(manager, std::u16string(kCrowdLabels * Scale, u'x'));
  for (int32_t column = 1; column <= kCrowdLabels * Scale; ++column)
    manager->insertColumnLabel(MarkType{6}, "step", 1, column, TextManager::EraseLabelStrategy::Never, false);
  for (auto _ : state) {
    int steps = 0;
    TextPosition place(1, 0);
    while (manager->findNextLabel(MarkType{6}, place)) ++steps;
    while (manager->findPrevLabel(MarkType{6}, place)) ++steps;
    if (steps != 2 * kCrowdLabels * Scale - 1) state.SkipWithError("A label was missed.");
  }
}

/// Puts a line label of one kind and text, unique, on line after line, among many column labels of that kind and text.
template <int Scale>
void put_unique_among_namesakes(State& state) {
  const test::TestProcess process;
  std::optional<TextManager> manager;
  load(manager, code_lines(kNamesakes * Scale));
  for (int32_t line = 1; line <= kNamesakes * Scale; ++line)
    manager->insertColumnLabel(MarkType{6}, "same", line, 2, TextManager::EraseLabelStrategy::Never, false);
  for (auto _ : state) {
    for (int32_t line = 1; line <= kNamesakes * Scale; ++line)
      manager->insertStringLabel(MarkType{6}, "same", line, true);
    TextPosition place;
    if (!manager->findLabelInLine(MarkType{6}, "same", kNamesakes * Scale, place,
                                  TextManager::TypesOfLabelStorage::Line))
      state.SkipWithError("The label was lost.");
  }
}

/// Takes the source-line mark, which undo keeps, from every line of a text in one action, behind a history of line
/// insertions, each an action of its own, and undoes and redoes that action; the marks go with `removeLabels` or,
/// when `deleting`, with their lines, which brings them down onto the first line. Only the undo and redo are timed.
template <int Scale, bool Deleting>
void undo_removal_behind_history(State& state) {
  const test::TestProcess process;
  std::optional<TextManager> manager;
  for (auto _ : state) {
    state.PauseTiming();
    load_marked(manager, code_lines(kRemovedBehindHistory * Scale));
    insert_random_lines(*manager, kRemovedBehindHistory * Scale);
    const int32_t lines = manager->getLinesCount();
    {
      EditAction action(*manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      if (Deleting) {
        manager->setSelectRange({1, 2}, {lines, 1});
        manager->setSelectText(u"", true);
      } else {
        manager->removeLabelsBy_Type(MarkType{20}, TextManager::SaveLabelInRedoUndo::ByKind, false);
      }
    }
    state.ResumeTiming();
    TextPosition start, stop;
    manager->undo(start, stop, nullptr, nullptr);
    manager->redo(start, stop, nullptr, nullptr);
    state.PauseTiming();
    manager->undo(start, stop, nullptr, nullptr);
    TextPosition last(lines + 1, 1);
    if (manager->getLinesCount() != lines || !manager->findPrevLabel(MarkType{20}, last) || last.line < 2)
      state.SkipWithError("A mark was lost.");
    state.ResumeTiming();
  }
}

/// The labels that each label operation below handles, for a sixteenth of the size.
constexpr int kHandled = 1000;

/// A text of `lines` lines with a column label of one kind on each, each of a name of its own.
void load_named(std::optional<TextManager>& manager, int32_t lines, MarkType kind = MarkType{6}) {
  load(manager, code_lines(lines));
  for (int32_t line = 1; line <= lines; ++line)
    manager->insertColumnLabel(kind, ("label " + std::to_string(line)).c_str(), line, 2,
                               TextManager::EraseLabelStrategy::Never, false);
}

/// Puts a column label of one kind on every line, each of a name of its own, each taking its namesakes away first.
template <int Scale>
void put_unless_underscore(State& state) {
  const test::TestProcess process;
  std::optional<TextManager> manager;
  for (auto _ : state) {
    state.PauseTiming();
    load(manager, code_lines(kHandled * Scale));
    state.ResumeTiming();
    for (int32_t line = 1; line <= kHandled * Scale; ++line)
      manager->insertColumnLabel(MarkType{6}, ("label " + std::to_string(line)).c_str(), line, 2,
                                 TextManager::EraseLabelStrategy::UnlessUnderscore, false);
  }
}

/// Takes the labels of one kind away one name at a time.
template <int Scale>
void remove_by_name(State& state) {
  const test::TestProcess process;
  std::optional<TextManager> manager;
  for (auto _ : state) {
    state.PauseTiming();
    load_named(manager, kHandled * Scale);
    state.ResumeTiming();
    for (int32_t line = 1; line <= kHandled * Scale; ++line) {
      if (!manager->removeLabelsBy_Type_Name(MarkType{6}, ("label " + std::to_string(line)).c_str(),
                                             TextManager::TypesOfLabelStorage::Column,
                                             TextManager::SaveLabelInRedoUndo::ByKind, false))
        state.SkipWithError("A label was not removed.");
    }
  }
}

/// Moves each label of one kind from its line to the line below, as moveLabels() moves them.
template <int Scale>
void move_labels(State& state) {
  const test::TestProcess process;
  const TextManager::MarkTypes kinds{MarkType{6}};
  std::optional<TextManager> manager;
  for (auto _ : state) {
    state.PauseTiming();
    load_named(manager, kHandled * Scale);
    state.ResumeTiming();
    for (int32_t line = kHandled * Scale - 1; line >= 1; --line)
      manager->moveLabels(kinds, {line, 2}, {line + 1, 4}, TextManager::SaveLabelInRedoUndo::No);
  }
}

/// Puts labels taken from the selection, each of a name of its own, back at another selection among as many of the
/// same kind.
template <int Scale>
void set_selection_labels(State& state) {
  const test::TestProcess process;
  std::optional<TextManager> manager;
  for (auto _ : state) {
    state.PauseTiming();
    load_named(manager, kHandled * Scale);
    TextManager::LabelArray lines, columns;
    for (int32_t line = 0; line < kHandled * Scale; ++line)
      columns.emplace_back(MarkType{6}, ("copied " + std::to_string(line)).c_str(), line, 1);
    manager->setSelectNULL(1, 1);
    state.ResumeTiming();
    manager->setSelectionLabels(lines, columns, false);
  }
}

/// Asks for the labels of one line at a time, in an area and in the selection, among those of every line.
template <int Scale, bool Selection>
void labels_of_each_line(State& state) {
  const test::TestProcess process;
  const TextManager::MarkTypes kinds{MarkType{6}};
  std::optional<TextManager> manager;
  load_named(manager, kHandled * Scale);
  for (auto _ : state) {
    size_t found = 0;
    TextManager::LabelArray lines, columns;
    for (int32_t line = 1; line <= kHandled * Scale; ++line) {
      if (Selection) {
        manager->setSelectRange({line, 1}, {line + 1, 1});
        manager->getSelectionLabels(lines, columns, kinds);
      } else {
        manager->getLabelsPosition(kinds, lines, columns, {line, 1}, {line + 1, 1}, false);
      }
      found += columns.size();
    }
    if (found != static_cast<size_t>(kHandled * Scale)) state.SkipWithError("A label was missed.");
  }
}

/// Deletes the first line of a text with a source-line mark on every line again and again, in one action, so that the
/// marks crowd onto the line that comes up; then, with `Step` 1, undoes the action, and with 2 redoes it after an
/// untimed undo. Only the deletions, the undo or the redo are timed.
template <int Scale, int Step>
void delete_lines_in_one_action(State& state) {
  const test::TestProcess process;
  std::optional<TextManager> manager;
  for (auto _ : state) {
    state.PauseTiming();
    load_marked(manager, code_lines(kHandled * Scale));
    if (Step == 0) state.ResumeTiming();
    {
      EditAction action(*manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      for (int line = 1; line < kHandled * Scale; ++line) manager->deleteLine(1);
    }
    TextPosition start, stop;
    if (Step == 2) manager->undo(start, stop, nullptr, nullptr);
    if (Step != 0) state.ResumeTiming();
    if (Step == 1) manager->undo(start, stop, nullptr, nullptr);
    if (Step == 2) manager->redo(start, stop, nullptr, nullptr);
    halvo::Set<int32_t> sources;
    manager->getSrcLineNoByCurrentLineNo(1, sources);
    if (sources.size() != (Step == 1 ? 1U : static_cast<size_t>(kHandled * Scale)))
      state.SkipWithError("A mark was lost.");
  }
}

/// Types at the end of a line after many column labels, each keystroke an action of its own.
template <int Scale>
void type_after_labels(State& state) {
  const test::TestProcess process;
  std::optional<TextManager> manager;
  for (auto _ : state) {
    state.PauseTiming();
    load(manager, std::u16string(kHandled * Scale, u'x'));
    for (int32_t column = 1; column <= kHandled * Scale; ++column)
      manager->insertColumnLabel(MarkType{6}, "typed", 1, column, TextManager::EraseLabelStrategy::Never, false);
    state.ResumeTiming();
    for (int key = 0; key < kHandled * Scale; ++key) {
      EditAction action(*manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      manager->setSelectNULL(1, kHandled * Scale + key + 1);
      manager->setSelectText(u"y", true);
    }
  }
}

/// Reads the labels of each line, put on their lines in the order of a fixed generator's draws.
template <int Scale>
void labels_in_drawn_order(State& state) {
  const test::TestProcess process;
  std::optional<TextManager> manager;
  load(manager, code_lines(kHandled * Scale));
  for (const int64_t rank : test::ranks_of_fixed_draws(kHandled * Scale))
    manager->insertColumnLabel(MarkType{6}, "drawn", static_cast<int32_t>(rank) + 1, 2,
                               TextManager::EraseLabelStrategy::Never, false);
  for (auto _ : state) {
    halvo::Deque<LabelData> labels;
    size_t found = 0;
    for (int32_t line = 1; line <= kHandled * Scale; ++line) {
      manager->getLabelsFast(line, labels);
      found += labels.size();
    }
    if (found != static_cast<size_t>(kHandled * Scale)) state.SkipWithError("A label was missed.");
  }
}

/// Joins the next line onto the first, which holds a crowd of column labels, again and again, each an action of its
/// own, and undoes and redoes the last of them.
template <int Scale>
void join_under_crowd(State& state) {
  const test::TestProcess process;
  std::optional<TextManager> manager;
  for (auto _ : state) {
    state.PauseTiming();
    load(manager, std::u16string(kHandled * Scale, u'x') + u"\n" + code_lines(kHandled * Scale));
    {
      EditAction action(*manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      for (int32_t column = 1; column <= kHandled * Scale; ++column)
        manager->insertColumnLabel(MarkType{10}, ("crowd " + std::to_string(column)).c_str(), 1, column,
                                   TextManager::EraseLabelStrategy::Never, false);
      manager->markStartsOfEachLine(MarkType{20});
    }
    state.ResumeTiming();
    for (int join = 0; join < kHandled * Scale; ++join) {
      EditAction action(*manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      const int32_t end = manager->getLineLength(1, false) + 1;
      manager->setSelectRange({1, end}, {2, 1});
      manager->setSelectText(u"", true);
    }
    TextPosition start, stop;
    manager->undo(start, stop, nullptr, nullptr);
    manager->redo(start, stop, nullptr, nullptr);
  }
}

/// A text whose first line of `count` units holds a column label of one kind at each of them, each of a name of its
/// own unless `name` gives them all one, and then `rest`.
void load_crowd(std::optional<TextManager>& manager, int32_t count, const std::u16string& rest = {},
                const char* name = nullptr) {
  load(manager, std::u16string(static_cast<size_t>(count), u'x') + rest);
  for (int32_t column = 1; column <= count; ++column)
    manager->insertColumnLabel(MarkType{6}, name ? name : ("crowd " + std::to_string(column)).c_str(), 1, column,
                               TextManager::EraseLabelStrategy::Never, false);
}

/// Looks for a label of one name on each line of a text whose first line holds a crowd of labels of its kind, and
/// for the source lines marked on the first line.
template <int Scale>
void find_on_crowded_line(State& state) {
  const test::TestProcess process;
  std::optional<TextManager> manager;
  load_crowd(manager, kHandled * Scale);
  manager->markStartsOfEachLine(MarkType{20});
  for (auto _ : state) {
    TextPosition place;
    halvo::Set<int32_t> sources;
    for (int32_t column = 1; column <= kHandled * Scale; ++column) {
      if (!manager->findLabelInLine(MarkType{6}, ("crowd " + std::to_string(column)).c_str(), 1, place,
                                    TextManager::TypesOfLabelStorage::Column) ||
          !manager->getSrcLineNoByCurrentLineNo(1, sources))
        state.SkipWithError("A label was missed.");
    }
  }
}

/// Moves the labels of a crowded line one place at a time to the line below, and takes each of those away by its line
/// and column.
template <int Scale>
void move_off_crowded_line(State& state) {
  const test::TestProcess process;
  const TextManager::MarkTypes kinds{MarkType{6}};
  std::optional<TextManager> manager;
  for (auto _ : state) {
    state.PauseTiming();
    load_crowd(manager, kHandled * Scale, u"\nx");
    state.ResumeTiming();
    for (int32_t column = 1; column <= kHandled * Scale; ++column) {
      manager->moveLabels(kinds, {1, column}, {2, 1}, TextManager::SaveLabelInRedoUndo::No);
      manager->removeLabelsBy_Type_Str_Col(MarkType{6}, 2, 1, TextManager::SaveLabelInRedoUndo::No, false);
    }
  }
}

/// Takes the labels of a crowded line away one column at a time.
template <int Scale>
void remove_on_crowded_line(State& state) {
  const test::TestProcess process;
  std::optional<TextManager> manager;
  for (auto _ : state) {
    state.PauseTiming();
    load_crowd(manager, kHandled * Scale);
    state.ResumeTiming();
    for (int32_t column = 1; column <= kHandled * Scale; ++column) {
      if (!manager->removeLabelsBy_Type_Str_Col(MarkType{6}, 1, column, TextManager::SaveLabelInRedoUndo::No, false))
        state.SkipWithError("A label was not removed.");
    }
  }
}

/// Stores the labels of a text with a source-line mark on every line and reads them back.
template <int Scale>
void store_and_read(State& state) {
  const test::TestProcess process;
  std::optional<TextManager> manager;
  load(manager, code_lines(kHandled * Scale));
  for (auto _ : state) {
    manager->markStartsOfEachLine(MarkType{20});
    const WString stored = test::write_text([&](IOutPersistenceStorage* out) { manager->serializeLabels(out); });
    test::read_text(stored.view(), [&](IInPersistenceStorage* in) { manager->deserializeLabels(in); });
  }
}

/// A text whose every line holds a column label of one kind with a name of its own, and a line label of that kind
/// with one text, which the kind lets a line hold more than once.
void load_line_namesakes(std::optional<TextManager>& manager, int32_t lines) {
  load_named(manager, lines, MarkType{21});
  for (int32_t line = 1; line <= lines; ++line) manager->insertStringLabel(MarkType{21}, "same", line, false);
}

/// Puts a column label of the line labels' text on every line, each taking its column namesake away first.
template <int Scale>
void put_among_line_namesakes(State& state) {
  const test::TestProcess process;
  std::optional<TextManager> manager;
  for (auto _ : state) {
    state.PauseTiming();
    load_line_namesakes(manager, kHandled * Scale);
    state.ResumeTiming();
    for (int32_t line = 1; line <= kHandled * Scale; ++line)
      manager->insertColumnLabel(MarkType{21}, "same", line, 3, TextManager::EraseLabelStrategy::UnlessUnderscore,
                                 false);
  }
}

/// Finds the one column label of the line labels' text, on the last line, once for each line.
template <int Scale>
void find_column_among_line_namesakes(State& state) {
  const test::TestProcess process;
  std::optional<TextManager> manager;
  load_line_namesakes(manager, kHandled * Scale);
  manager->insertColumnLabel(MarkType{21}, "same", kHandled * Scale, 3, TextManager::EraseLabelStrategy::Never, false);
  for (auto _ : state) {
    for (int32_t i = 0; i < kHandled * Scale; ++i) {
      TextPosition place;
      if (!manager->findLabel(MarkType{21}, "same", place, TextManager::TypesOfLabelStorage::Column))
        state.SkipWithError("The label was lost.");
    }
  }
}

/// Takes away the labels of two kinds from every line in one call and one action: a mark that undo keeps and a label
/// that it doesn't.
template <int Scale>
void remove_kinds(State& state) {
  const test::TestProcess process;
  const halvo::Vector<MarkType> kinds{MarkType{6}, MarkType{20}};
  std::optional<TextManager> manager;
  for (auto _ : state) {
    state.PauseTiming();
    load_named(manager, kHandled * Scale);
    {
      EditAction action(*manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      manager->markStartsOfEachLine(MarkType{20});
    }
    state.ResumeTiming();
    {
      EditAction action(*manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      if (!manager->removeLabelsBy_Types(kinds, TextManager::SaveLabelInRedoUndo::ByKind, true))
        state.SkipWithError("No label was removed.");
    }
    TextPosition place;
    if (manager->findLabel(MarkType{20}, nullptr, place, TextManager::TypesOfLabelStorage::Column))
      state.SkipWithError("A mark was left.");
  }
}

/// Takes away the column labels of two kinds one line at a time, from lines that also hold a line label of one of
/// them and a label of another kind, which stay.
template <int Scale>
void remove_kinds_on_each_line(State& state) {
  const test::TestProcess process;
  const halvo::Vector<MarkType> kinds{MarkType{6}, MarkType{7}};
  constexpr int32_t kLines = kHandled * Scale;
  std::optional<TextManager> manager;
  for (auto _ : state) {
    state.PauseTiming();
    load_named(manager, kLines);
    for (int32_t line = 1; line <= kLines; ++line) {
      manager->insertColumnLabel(MarkType{7}, "other", line, 3, TextManager::EraseLabelStrategy::Never, false);
      manager->insertColumnLabel(MarkType{8}, "stays", line, 4, TextManager::EraseLabelStrategy::Never, false);
      manager->insertStringLabel(MarkType{6}, "stays", line, false);
    }
    state.ResumeTiming();
    for (int32_t line = 1; line <= kLines; ++line) {
      if (!manager->removeLabelsBy_Types_Str(kinds, line, TextManager::SaveLabelInRedoUndo::No, false))
        state.SkipWithError("A label was not removed.");
    }
    TextPosition place;
    if (!manager->findLabelInLine(MarkType{6}, "stays", kLines, place, TextManager::TypesOfLabelStorage::Line) ||
        !manager->findLabelInLine(MarkType{8}, "stays", kLines, place, TextManager::TypesOfLabelStorage::Column))
      state.SkipWithError("A label was taken.");
  }
}

/// What is done to the labels of one kind and text that crowd a line, one at a time.
enum class OnNamesakes {
  kRemoveAtColumn,  ///< each taken away by its text, line and column
  kMove,            ///< each moved by moveLabels() to the next line, and taken away there
  kRemoveLineLabel  ///< a line label of that text put on the line and taken away by its text and line, again and again
};

template <int Scale, OnNamesakes Step>
void namesakes_on_crowded_line(State& state) {
  const test::TestProcess process;
  const TextManager::MarkTypes kinds{MarkType{6}};
  constexpr int32_t kCount = kHandled * Scale;
  constexpr auto kNo = TextManager::SaveLabelInRedoUndo::No;
  std::optional<TextManager> manager;
  for (auto _ : state) {
    state.PauseTiming();
    load_crowd(manager, kCount, u"\nx", "_same");
    state.ResumeTiming();
    for (int32_t column = 1; column <= kCount; ++column) {
      bool removed = false;
      if (Step == OnNamesakes::kRemoveAtColumn) {
        removed = manager->removeLabelsBy_Type_Name_Str_Col(MarkType{6}, "_same", 1, column, kNo, false);
      } else if (Step == OnNamesakes::kMove) {
        manager->moveLabels(kinds, {1, column}, {2, 1}, kNo);
        removed = manager->removeLabelsBy_Type_Str_Col(MarkType{6}, 2, 1, kNo, false);
      } else {
        manager->insertStringLabel(MarkType{6}, "_same", 1, false);
        removed = manager->removeLabelsBy_Type_Name_Str(MarkType{6}, "_same", 1, kNo, false);
      }
      if (!removed) state.SkipWithError("A label was not removed.");
    }
  }
}

/// A text whose first line is crowded with column labels of one kind, each of a name of its own, and whose every line
/// holds a column label of that kind and one text, at column 3 on the first line.
void load_crowd_among_namesakes(std::optional<TextManager>& manager, int32_t lines) {
  load(manager, code_lines(lines));
  for (int32_t line = 2; line <= lines; ++line)
    manager->insertColumnLabel(MarkType{6}, "same", line, 2, TextManager::EraseLabelStrategy::Never, false);
  for (int32_t n = 0; n < lines; ++n)
    manager->insertColumnLabel(MarkType{6}, ("label " + std::to_string(n)).c_str(), 1, 2,
                               TextManager::EraseLabelStrategy::Never, false);
  manager->insertColumnLabel(MarkType{6}, "same", 1, 3, TextManager::EraseLabelStrategy::Never, false);
}

/// Finds the label of the one text on the crowded line, once for each line, or, when `Removing`, removes it by its
/// text, line and column and puts it back.
template <int Scale, bool Removing>
void in_line_among_namesakes(State& state) {
  const test::TestProcess process;
  std::optional<TextManager> manager;
  load_crowd_among_namesakes(manager, kHandled * Scale);
  for (auto _ : state) {
    for (int32_t i = 0; i < kHandled * Scale; ++i) {
      TextPosition place;
      const bool found =
          Removing ? manager->removeLabelsBy_Type_Name_Str_Col(MarkType{6}, "same", 1, 3,
                                                               TextManager::SaveLabelInRedoUndo::ByKind, false)
                   : manager->findLabelInLine(MarkType{6}, "same", 1, place, TextManager::TypesOfLabelStorage::Column);
      if (!found) state.SkipWithError("The label was lost.");
      if (Removing)
        manager->insertColumnLabel(MarkType{6}, "same", 1, 3, TextManager::EraseLabelStrategy::Never, false);
    }
  }
}

/// What puts or takes away a label of one kind and text on each line in turn, among labels of that kind and text in the
/// other storage on every line.
enum class AmongOtherStorage {
  kPutColumnLabel,        ///< a column label put by insertColumnLabel(), which takes its namesakes away first
  kPutSelectionLabel,     ///< the same put by setSelectionLabels()
  kRemoveLineLabel,       ///< a line label put and taken away by removeLabelsBy_Type_Name()
  kRemoveLineLabelByKind  ///< the same taken away by removeLabels() with the kind alone
};

template <int Scale, AmongOtherStorage Step>
void among_other_storage(State& state) {
  const test::TestProcess process;
  constexpr int32_t kLines = kHandled * Scale;
  constexpr bool kPutting = Step == AmongOtherStorage::kPutColumnLabel || Step == AmongOtherStorage::kPutSelectionLabel;
  const TextManager::LabelArray noLines;
  const TextManager::LabelArray column{LabelData(MarkType{6}, "same", 0, 1)};
  std::optional<TextManager> manager;
  for (auto _ : state) {
    state.PauseTiming();
    load(manager, code_lines(kLines));
    for (int32_t line = 1; line <= kLines; ++line) {
      if (kPutting) {
        manager->insertStringLabel(MarkType{6}, "same", line, false);
      } else {
        manager->insertColumnLabel(MarkType{6}, "same", line, 2, TextManager::EraseLabelStrategy::Never, false);
      }
    }
    state.ResumeTiming();
    for (int32_t line = 1; line <= kLines; ++line) {
      bool done = true;
      if (Step == AmongOtherStorage::kPutColumnLabel) {
        manager->insertColumnLabel(MarkType{6}, "same", line, 3, TextManager::EraseLabelStrategy::UnlessUnderscore,
                                   false);
      } else if (Step == AmongOtherStorage::kPutSelectionLabel) {
        manager->setSelectNULL(line, 2);
        manager->setSelectionLabels(noLines, column, false);
      } else {
        manager->insertStringLabel(MarkType{6}, "same", line, false);
        done = Step == AmongOtherStorage::kRemoveLineLabel
                   ? manager->removeLabelsBy_Type_Name(MarkType{6}, "same", TextManager::TypesOfLabelStorage::Line,
                                                       TextManager::SaveLabelInRedoUndo::No, false)
                   : manager->removeLabels({.types = {MarkType{6}}, .storages = 1});
      }
      if (!done) state.SkipWithError("A label was not removed.");
    }
    TextPosition place;
    if (kPutting && (!manager->findLabel(MarkType{6}, "same", place, TextManager::TypesOfLabelStorage::Column) ||
                     place != TextPosition(kLines, 3)))
      state.SkipWithError("A namesake was left.");
  }
}

/// Puts a list of labels of a kind that undo keeps back on a text that holds them, in one action, so that each moves
/// its namesake, which an earlier action put.
template <int Scale>
void insert_column_labels(State& state) {
  const test::TestProcess process;
  constexpr int32_t kLines = kHandled * Scale;
  TextManager::LabelArray labels;
  for (int32_t line = 1; line <= kLines; ++line)
    labels.emplace_back(MarkType{10}, ("label " + std::to_string(line)).c_str(), line, 4);
  std::optional<TextManager> manager;
  for (auto _ : state) {
    state.PauseTiming();
    load(manager, code_lines(kLines));
    {
      EditAction action(*manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      for (int32_t line = 1; line <= kLines; ++line)
        manager->insertColumnLabel(MarkType{10}, ("label " + std::to_string(line)).c_str(), line, 2,
                                   TextManager::EraseLabelStrategy::Never, false);
    }
    state.ResumeTiming();
    {
      EditAction action(*manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      manager->insertColumnLabels(labels, true);
    }
    TextPosition place;
    if (!manager->findLabel(MarkType{10}, "label 1", place, TextManager::TypesOfLabelStorage::Column) ||
        place != TextPosition(1, 4))
      state.SkipWithError("A label was not moved.");
  }
}

/// Lists the column labels of a kind at their places, among as many line labels of that kind and labels of another.
template <int Scale>
void list_positions(State& state) {
  const test::TestProcess process;
  constexpr int32_t kLines = kHandled * Scale;
  const halvo::Vector<MarkType> kinds{MarkType{6}};
  std::optional<TextManager> manager;
  load_named(manager, kLines);
  for (int32_t line = 1; line <= kLines; ++line) {
    manager->insertStringLabel(MarkType{6}, "line", line, false);
    manager->insertColumnLabel(MarkType{7}, "other", line, 3, TextManager::EraseLabelStrategy::Never, false);
  }
  for (auto _ : state) {
    halvo::List<std::pair<TextPosition, LabelData>> places;
    manager->getLabelsPosition(kinds, places);
    if (places.size() != static_cast<size_t>(kLines)) state.SkipWithError("A label was missed.");
  }
}

/// Reads the one column label of a line again and again, with the line's text or without, on a line that holds as
/// many line labels.
template <int Scale, bool WithText>
void read_line_among_line_labels(State& state) {
  const test::TestProcess process;
  constexpr int32_t kCount = kHandled * Scale;
  std::optional<TextManager> manager;
  load(manager, code_lines(2));
  manager->insertColumnLabel(MarkType{6}, "column", 1, 2, TextManager::EraseLabelStrategy::Never, false);
  for (int32_t label = 0; label < kCount; ++label) manager->insertStringLabel(MarkType{6}, "line", 1, false);
  for (auto _ : state) {
    halvo::Deque<LabelData> labels;
    WString text;
    size_t found = 0;
    for (int32_t read = 0; read < kCount; ++read) {
      if (WithText) {
        manager->getLineFast(1, &text, &labels);
      } else {
        manager->getLabelsFast(1, labels);
      }
      found += labels.size();
    }
    if (found != static_cast<size_t>(kCount)) state.SkipWithError("A label was missed.");
  }
}

/// Finds a column label by its text again and again, among as many labels of that text that don't count and as many
/// column labels of its kind that come before it: with findLabel() among line labels of the text, or on a line
/// crowded with labels of its kind with findLabelInLine() among column labels of the text on other lines.
template <int Scale, bool InLine>
void find_among_namesakes(State& state) {
  const test::TestProcess process;
  constexpr int32_t kCount = kHandled * Scale;
  std::optional<TextManager> manager;
  TextPosition expected;
  if (InLine) {
    load_crowd(manager, kCount, u"\n" + code_lines(kCount));
    for (int32_t line = 2; line <= kCount + 1; ++line)
      manager->insertColumnLabel(MarkType{6}, "sought", line, 2, TextManager::EraseLabelStrategy::Never, false);
    expected = TextPosition(1, kCount);
  } else {
    load_named(manager, kCount);
    for (int32_t line = 1; line <= kCount; ++line) manager->insertStringLabel(MarkType{6}, "sought", line, false);
    expected = TextPosition(kCount, 3);
  }
  manager->insertColumnLabel(MarkType{6}, "sought", expected.line, expected.column,
                             TextManager::EraseLabelStrategy::Never, false);
  for (auto _ : state) {
    for (int find = 0; find < kCount; ++find) {
      TextPosition place;
      const bool found =
          InLine ? manager->findLabelInLine(MarkType{6}, "sought", 1, place, TextManager::TypesOfLabelStorage::Column)
                 : manager->findLabel(MarkType{6}, "sought", place, TextManager::TypesOfLabelStorage::Column);
      if (!found || place != expected) state.SkipWithError("The label was missed.");
    }
  }
}

const Comparison kFollow{"labels/follow", 1.0, follow_ours, follow_peer};
const Comparison kTyping{"doc/typing", 1.5, typing_ours, typing_peer};
const Comparison kFind{"doc/find", 1.0, find_ours, find_peer};
// The peers are the same work at a sixteenth of the size.
const Comparison kTypingAtEnd{"editor-typing/line-end-growth16", 20.0, type_into_line<16, false, false>,
                              type_into_line<1, false, false>};
const Comparison kTypingInMiddle{"editor-typing/line-middle-growth16", 20.0, type_into_line<16, true, true>,
                                 type_into_line<1, true, true>};
const Comparison kLineInsertion{"editor-labels/insert-line-growth16", 20.0, edit_labelled_lines<16, false>,
                                edit_labelled_lines<1, false>};
const Comparison kLineDeletion{"editor-labels/delete-line-growth16", 20.0, edit_labelled_lines<16, true>,
                               edit_labelled_lines<1, true>};
const Comparison kUndoKept{"editor-labels/undo-kept-growth16", 20.0, undo_kept_labels<16>, undo_kept_labels<1>};
const Comparison kUndoCrowded{"editor-labels/undo-crowded-growth16", 20.0, undo_crowded_line<16>, undo_crowded_line<1>};
const Comparison kStepThrough{"editor-labels/step-through-growth16", 20.0, step_through_labels<16>,
                              step_through_labels<1>};
const Comparison kUndoOneName{"editor-labels/undo-one-name-growth16", 20.0, undo_one_name<16>, undo_one_name<1>};
const Comparison kUndoMixed{"editor-labels/undo-mixed-growth16", 20.0, undo_mixed_labels<16>, undo_mixed_labels<1>};
const Comparison kTypeBeforeLabel{"editor-labels/type-before-label-growth16", 20.0, type_before_label<16>,
                                  type_before_label<1>};
const Comparison kAddAndShift{"editor-labels/add-and-shift-growth16", 20.0, add_and_shift_in_one_action<16>,
                              add_and_shift_in_one_action<1>};
const Comparison kUndoLargeAction{"editor-text/undo-large-action-growth16", 20.0, step_large_action<16, false, false>,
                                  step_large_action<1, false, false>};
const Comparison kRedoLargeAction{"editor-text/redo-large-action-growth16", 20.0, step_large_action<16, false, true>,
                                  step_large_action<1, false, true>};
const Comparison kUndoLabelledAction{"editor-labels/undo-large-action-growth16", 20.0,
                                     step_large_action<16, true, false>, step_large_action<1, true, false>};
const Comparison kRedoLabelledAction{"editor-labels/redo-large-action-growth16", 20.0,
                                     step_large_action<16, true, true>, step_large_action<1, true, true>};
// The peer is the same cancels behind a sixteenth of the history.
const Comparison kCancelBehindHistory{"editor-labels/cancel-history16", 2.0, cancel_behind_history<16>,
                                      cancel_behind_history<1>};
const Comparison kStepCrowded{"editor-labels/step-crowded-line-growth16", 20.0, step_through_crowded_line<16>,
                              step_through_crowded_line<1>};
const Comparison kUniqueNamesake{"editor-labels/unique-among-namesakes-growth16", 20.0, put_unique_among_namesakes<16>,
                                 put_unique_among_namesakes<1>};
const Comparison kUndoRemoval{"editor-labels/undo-removal-behind-history-growth16", 20.0,
                              undo_removal_behind_history<16, false>, undo_removal_behind_history<1, false>};
const Comparison kUndoDeletion{"editor-labels/undo-deletion-behind-history-growth16", 20.0,
                               undo_removal_behind_history<16, true>, undo_removal_behind_history<1, true>};
// The peer is the same steps behind a sixteenth of the history.
const Comparison kUndoInLine{"editor-labels/undo-in-line-history16", 2.0, undo_moved_in_line<16>,
                             undo_moved_in_line<1>};
const Comparison kPutUnlessUnderscore{"editor-labels/put-unless-underscore-growth16", 20.0, put_unless_underscore<16>,
                                      put_unless_underscore<1>};
const Comparison kRemoveByName{"editor-labels/remove-by-name-growth16", 20.0, remove_by_name<16>, remove_by_name<1>};
const Comparison kMoveLabels{"editor-labels/move-labels-growth16", 20.0, move_labels<16>, move_labels<1>};
const Comparison kSetSelectionLabels{"editor-labels/set-selection-labels-growth16", 20.0, set_selection_labels<16>,
                                     set_selection_labels<1>};
const Comparison kAreaOfEachLine{"editor-labels/area-of-each-line-growth16", 20.0, labels_of_each_line<16, false>,
                                 labels_of_each_line<1, false>};
const Comparison kSelectionOfEachLine{"editor-labels/selection-of-each-line-growth16", 20.0,
                                      labels_of_each_line<16, true>, labels_of_each_line<1, true>};
const Comparison kDeleteInOneAction{"editor-labels/delete-lines-in-one-action-growth16", 20.0,
                                    delete_lines_in_one_action<16, 0>, delete_lines_in_one_action<1, 0>};
const Comparison kUndoDeleteInOneAction{"editor-labels/undo-delete-lines-in-one-action-growth16", 20.0,
                                        delete_lines_in_one_action<16, 1>, delete_lines_in_one_action<1, 1>};
const Comparison kRedoDeleteInOneAction{"editor-labels/redo-delete-lines-in-one-action-growth16", 20.0,
                                        delete_lines_in_one_action<16, 2>, delete_lines_in_one_action<1, 2>};
const Comparison kTypeAfterLabels{"editor-labels/type-after-labels-growth16", 20.0, type_after_labels<16>,
                                  type_after_labels<1>};
const Comparison kDrawnOrder{"editor-labels/lines-in-drawn-order-growth16", 20.0, labels_in_drawn_order<16>,
                             labels_in_drawn_order<1>};
const Comparison kJoinUnderCrowd{"editor-labels/join-under-crowd-growth16", 20.0, join_under_crowd<16>,
                                 join_under_crowd<1>};
const Comparison kFindOnCrowdedLine{"editor-labels/find-on-crowded-line-growth16", 20.0, find_on_crowded_line<16>,
                                    find_on_crowded_line<1>};
const Comparison kMoveOffCrowdedLine{"editor-labels/move-off-crowded-line-growth16", 20.0, move_off_crowded_line<16>,
                                     move_off_crowded_line<1>};
const Comparison kRemoveOnCrowdedLine{"editor-labels/remove-on-crowded-line-growth16", 20.0, remove_on_crowded_line<16>,
                                      remove_on_crowded_line<1>};
const Comparison kStoreAndRead{"editor-labels/store-and-read-growth16", 20.0, store_and_read<16>, store_and_read<1>};
const Comparison kPutAmongLineNamesakes{"editor-labels/put-among-line-namesakes-growth16", 20.0,
                                        put_among_line_namesakes<16>, put_among_line_namesakes<1>};
const Comparison kFindAmongLineNamesakes{"editor-labels/find-column-among-line-namesakes-growth16", 20.0,
                                         find_column_among_line_namesakes<16>, find_column_among_line_namesakes<1>};
const Comparison kFindInLineAmongNamesakes{"editor-labels/find-in-line-among-namesakes-growth16", 20.0,
                                           in_line_among_namesakes<16, false>, in_line_among_namesakes<1, false>};
const Comparison kRemoveInLineAmongNamesakes{"editor-labels/remove-in-line-among-namesakes-growth16", 20.0,
                                             in_line_among_namesakes<16, true>, in_line_among_namesakes<1, true>};

const Comparison kRemoveKinds{"editor-labels/remove-kinds-growth16", 20.0, remove_kinds<16>, remove_kinds<1>};
const Comparison kRemoveKindsOnLines{"editor-labels/remove-kinds-on-each-line-growth16", 20.0,
                                     remove_kinds_on_each_line<16>, remove_kinds_on_each_line<1>};
const Comparison kRemoveNamesakeAtColumn{"editor-labels/remove-namesake-at-column-growth16", 20.0,
                                         namesakes_on_crowded_line<16, OnNamesakes::kRemoveAtColumn>,
                                         namesakes_on_crowded_line<1, OnNamesakes::kRemoveAtColumn>};
const Comparison kMoveNamesakes{"editor-labels/move-namesakes-off-crowded-line-growth16", 20.0,
                                namesakes_on_crowded_line<16, OnNamesakes::kMove>,
                                namesakes_on_crowded_line<1, OnNamesakes::kMove>};
const Comparison kRemoveLineLabelOnCrowd{"editor-labels/remove-line-label-on-crowded-line-growth16", 20.0,
                                         namesakes_on_crowded_line<16, OnNamesakes::kRemoveLineLabel>,
                                         namesakes_on_crowded_line<1, OnNamesakes::kRemoveLineLabel>};
const Comparison kPutAmongOtherStorage{"editor-labels/put-among-other-storage-growth16", 20.0,
                                       among_other_storage<16, AmongOtherStorage::kPutColumnLabel>,
                                       among_other_storage<1, AmongOtherStorage::kPutColumnLabel>};
const Comparison kSelectionAmongLineNamesakes{"editor-labels/selection-among-line-namesakes-growth16", 20.0,
                                              among_other_storage<16, AmongOtherStorage::kPutSelectionLabel>,
                                              among_other_storage<1, AmongOtherStorage::kPutSelectionLabel>};
const Comparison kRemoveAmongColumnNamesakes{"editor-labels/remove-among-column-namesakes-growth16", 20.0,
                                             among_other_storage<16, AmongOtherStorage::kRemoveLineLabel>,
                                             among_other_storage<1, AmongOtherStorage::kRemoveLineLabel>};
const Comparison kRemoveKindAmongColumns{"editor-labels/remove-kind-among-columns-growth16", 20.0,
                                         among_other_storage<16, AmongOtherStorage::kRemoveLineLabelByKind>,
                                         among_other_storage<1, AmongOtherStorage::kRemoveLineLabelByKind>};
const Comparison kInsertColumnLabels{"editor-labels/insert-column-labels-growth16", 20.0, insert_column_labels<16>,
                                     insert_column_labels<1>};
const Comparison kListPositions{"editor-labels/list-positions-growth16", 20.0, list_positions<16>, list_positions<1>};
const Comparison kLineAmongLineLabels{"editor-labels/line-among-line-labels-growth16", 20.0,
                                      read_line_among_line_labels<16, true>, read_line_among_line_labels<1, true>};
const Comparison kLabelsAmongLineLabels{"editor-labels/labels-among-line-labels-growth16", 20.0,
                                        read_line_among_line_labels<16, false>, read_line_among_line_labels<1, false>};
const Comparison kFindAmongNamesakes{"editor-labels/find-among-namesakes-growth16", 20.0,
                                     find_among_namesakes<16, false>, find_among_namesakes<1, false>};
const Comparison kFindInCrowdAmongNamesakes{"editor-labels/find-in-crowd-among-namesakes-growth16", 20.0,
                                            find_among_namesakes<16, true>, find_among_namesakes<1, true>};
}  // namespace
}  // namespace vorn::bench
