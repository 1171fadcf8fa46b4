#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include <halvo/deque.h>
#include <halvo/list.h>
#include <halvo/set.h>
#include <vorn/editor/text_manager.h>

#include "document.h"
#include "support/list_storage.h"
#include "support/process_test.h"

// Labels on every kind of line a caller can name: before the text (line 0 and below, down to the smallest line), on
// its lines, and past its end (up to the largest line), as edits, undo, redo, removals, storage and the selection's
// labels treat them. The expectations come from a plain model: a label before the text stays where it is, one on or
// past a line that an edit moves moves with it, and a label pushed past the largest line is reported there.

namespace vorn::test {
namespace {

using Storage = TextManager::TypesOfLabelStorage;
using Strategy = TextManager::EraseLabelStrategy;
using Save = TextManager::SaveLabelInRedoUndo;

/// Removed with the text under it, kept in memory only.
constexpr MarkType kPlain{6};
/// Removed with the text under it, kept with the undo steps.
constexpr MarkType kKept{22};
/// Moves backward, stored with the text.
constexpr MarkType kStoredBackward{9};
/// Moves forward, kept with the undo steps and stored with the text.
constexpr MarkType kStoredForward{23};

/// A label as the model has it: its line may pass the largest one that a position names.
struct Label {
  MarkType kind;
  std::string name;
  Storage storage;
  int64_t line;
  int32_t column;  // 1 for a line label

  /// Where the text manager reports it.
  TextPosition at() const { return {static_cast<int32_t>(std::min<int64_t>(line, INT32_MAX)), column}; }
};
using Model = std::vector<Label>;

std::string describe(const TextPosition& place) {
  return std::to_string(place.line) + "," + std::to_string(place.column);
}

/// Hears of the labels that removals take, as "-name line,column".
class Recorder : public TextManager {
 public:
  void onAddRemoveLabel(bool added, TypesOfLabelStorage /*storage*/, MarkType /*kind*/, const char* name, int32_t line,
                        int32_t column) override {
    if (!added) heard.push_back("-" + std::string(name) + " " + std::to_string(line) + "," + std::to_string(column));
  }

  std::vector<std::string> heard;
};

class LabelLinesTest : public ProcessTest {
 protected:
  /// Every line that matters, around a text of `lines` lines.
  static std::vector<int32_t> edgeLines(int32_t lines) {
    return {INT32_MIN, INT32_MIN + 1, -7, 0, 1, 3, lines, lines + 1, 1000, INT32_MAX - 1, INT32_MAX};
  }

  /// Puts a column label and a line label of `kind` on each line, the column labels each at a column of its own,
  /// in an undoable action of its own.
  void place(MarkType kind, const std::vector<int32_t>& lines) {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    for (const int32_t line : lines) {
      const std::string prefix = std::to_string(static_cast<int32_t>(kind)) + "@" + std::to_string(line);
      const int32_t column = 2 + static_cast<int32_t>(model.size() % 5);
      ASSERT_TRUE(manager.insertColumnLabel(kind, (prefix + "c").c_str(), line, column, Strategy::Never, false));
      model.push_back({kind, prefix + "c", Storage::Column, line, column});
      ASSERT_TRUE(manager.insertColumnLabel(kind, (prefix + "l").c_str(), line, -1, Strategy::Never, false));
      model.push_back({kind, prefix + "l", Storage::Line, line, 1});
    }
  }

  /// Replaces an area in an action of its own.
  void edit(TextPosition from, TextPosition to, const char16_t* text) {
    EditAction action(manager, DocActionType{1}, from, to, nullptr);
    manager.setSelectRange(from, to);
    manager.setSelectText(text, true);
  }
  /// Undoes the last step, or redoes the next.
  bool step(bool back) {
    TextPosition start, stop;
    return back ? manager.undo(start, stop, nullptr, nullptr) : manager.redo(start, stop, nullptr, nullptr);
  }

  /// Every look-up agrees with the model.
  void check(const Model& expected) {
    const int32_t lines = manager.getLinesCount();
    for (const Label& label : expected) {
      SCOPED_TRACE(label.name);
      TextPosition place;
      ASSERT_TRUE(manager.findLabel(label.kind, label.name.c_str(), place, label.storage));
      EXPECT_EQ(describe(place), describe(label.at()));
      const bool inText = label.line >= 1 && label.line <= lines;
      EXPECT_EQ(manager.findLabelInLine(label.kind, label.name.c_str(), static_cast<int32_t>(label.at().line), place,
                                        label.storage),
                inText);
    }
    std::vector<std::string> columns, expectedColumns;
    halvo::List<std::pair<TextPosition, LabelData>> positions;
    manager.getLabelsPosition(halvo::Vector<MarkType>{kPlain, kKept}, positions);
    for (const auto& [place, label] : positions)
      columns.push_back(std::string(label.getLabel()) + " " + describe(place));
    for (const Label& label : expected)
      if (label.storage == Storage::Column) expectedColumns.push_back(label.name + " " + describe(label.at()));
    std::sort(columns.begin(), columns.end());
    std::sort(expectedColumns.begin(), expectedColumns.end());
    EXPECT_EQ(columns, expectedColumns);
    // By line, on the lines of the text.
    for (int32_t line = 1; line <= lines; ++line) {
      halvo::Deque<LabelData> onLine;
      ASSERT_TRUE(manager.getLabelsFast(line, onLine));
      std::vector<std::string> got, want;
      for (const LabelData& label : onLine)
        got.push_back(std::string(label.getLabel()) + " " + describe(TextPosition(label)));
      for (const Label& label : expected)
        if (label.line == line && label.storage == Storage::Column)
          want.push_back(label.name + " " + describe(label.at()));
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      EXPECT_EQ(got, want) << "line " << line;
    }
    // Walking the column labels of each kind from the smallest place to the largest and back.
    for (const MarkType kind : {kPlain, kKept}) {
      std::vector<TextPosition> sorted;
      for (const Label& label : expected)
        if (label.kind == kind && label.storage == Storage::Column) sorted.push_back(label.at());
      std::sort(sorted.begin(), sorted.end());
      sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
      std::vector<std::string> ascending, forward, backward;
      for (const TextPosition& place : sorted) ascending.push_back(describe(place));
      TextPosition place(INT32_MIN, INT32_MIN);
      while (forward.size() <= sorted.size() && manager.findNextLabel(kind, place)) forward.push_back(describe(place));
      place = {INT32_MAX, INT32_MAX};
      while (backward.size() <= sorted.size() && manager.findPrevLabel(kind, place))
        backward.push_back(describe(place));
      std::reverse(backward.begin(), backward.end());
      EXPECT_EQ(forward, ascending) << static_cast<int32_t>(kind);
      EXPECT_EQ(backward, ascending) << static_cast<int32_t>(kind);
    }
  }

  Recorder manager;
  Model model;
};

/// Eight lines "abcdef", the last without a line end.
constexpr const char16_t* kEightLines = u"abcdef\nabcdef\nabcdef\nabcdef\nabcdef\nabcdef\nabcdef\nabcdef";

TEST_F(LabelLinesTest, LabelsOnEveryLineFollowEditsUndoRedoAndCancel) {
  manager.load(kEightLines);
  ASSERT_NO_FATAL_FAILURE(place(kPlain, edgeLines(8)));
  ASSERT_NO_FATAL_FAILURE(place(kKept, edgeLines(8)));
  ASSERT_NO_FATAL_FAILURE(check(model));

  // Each edit, and how it moves a label of the model: by a line delta from a line on, with the labels on the lines
  // that it takes away removed, and those of a split or joined line moved along their columns.
  struct Step {
    const char* what;
    std::function<void()> apply;
    std::function<bool(Label&)> follow;  // false: the label goes
  };
  const auto shift = [](int64_t from, int64_t delta) {
    return [=](Label& label) {
      if (label.line >= from) label.line += delta;
      return true;
    };
  };
  const Step steps[] = {
      {"lines inserted before line 3, which holds labels",
       [&] {
         edit({3, 1}, {3, 1}, u"x\ny\n");
       },
       shift(3, 2)},
      {"a line inserted before the first one",
       [&] {
         edit({1, 1}, {1, 1}, u"x\n");
       },
       shift(1, 1)},
      {"line 2 split at column 3",
       [&] {
         edit({2, 3}, {2, 3}, u"\n");
       },
       [](Label& label) {
         if (label.line == 2 && label.storage == Storage::Column && label.column >= 3) {
           label.line = 3;
           label.column -= 2;
         } else if (label.line > 2) {
           ++label.line;
         }
         return true;
       }},
      {"line 5 joined onto line 4, which has no labels",
       [&] {
         edit({4, 7}, {5, 1}, u"");
       },
       [](Label& label) {
         if (label.line == 5) {
           label.line = 4;
           if (label.storage == Storage::Column) label.column += 6;
         } else if (label.line > 5) {
           --label.line;
         }
         return true;
       }},
      {"lines 7 and 8 replaced by one",
       [&] {
         edit({7, 2}, {8, 3}, u"Q");
       },
       shift(9, -1)},
      {"line 9 deleted",
       [&] {
         EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
         ASSERT_TRUE(manager.deleteLine(9));
       },
       shift(10, -1)},
      {"the whole text replaced by two lines",
       [&] {
         const int32_t lines = manager.getLinesCount();
         edit({1, 1}, {lines, manager.getLineLength(lines, true) + 1}, u"new\ntext");
       },
       nullptr},
  };
  // The model before each step.
  std::vector<Model> before;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    before.push_back(model);
    const int32_t lines = manager.getLinesCount();
    ASSERT_NO_FATAL_FAILURE(step.apply());
    if (step.follow) {
      std::erase_if(model, [&](Label& label) { return !step.follow(label); });
    } else {
      // Labels on the replaced lines go with them, as their kinds say; those past the end follow the new end.
      std::erase_if(model, [&](const Label& label) { return label.line >= 1 && label.line <= lines; });
      for (Label& label : model)
        if (label.line > lines) label.line += 2 - lines;
    }
    // Labels kept in memory only that went with their text don't come back with it: undo moves them as it moves
    // the text.
    const auto gone = [&](const Label& label) {
      return label.kind == kPlain &&
             std::none_of(model.begin(), model.end(), [&](const Label& kept) { return kept.name == label.name; });
    };
    for (Model& earlier : before) std::erase_if(earlier, gone);
    ASSERT_NO_FATAL_FAILURE(check(model));
  }
  const Model after = model;
  for (size_t i = std::size(steps); i-- > 0;) {
    SCOPED_TRACE(std::string("undo of ") + steps[i].what);
    ASSERT_TRUE(step(true));
    ASSERT_NO_FATAL_FAILURE(check(before[i]));
  }
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(std::string("redo of ") + steps[i].what);
    ASSERT_TRUE(step(false));
    ASSERT_NO_FATAL_FAILURE(check(i + 1 < std::size(steps) ? before[i + 1] : after));
  }
  {
    SCOPED_TRACE("a cancelled insertion before the first line");
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    manager.setSelectNULL(1, 1);
    manager.setSelectText(u"a\nb\nc\n", true);
    action.setResultState(false);
  }
  ASSERT_NO_FATAL_FAILURE(check(after));
}

TEST_F(LabelLinesTest, LineArgumentsOutsideTheTextAreRefusedWhereTheOperationChecksThem) {
  manager.load(u"one\ntwo\nthree\n");  // three lines, and the empty line after the last line end
  ASSERT_EQ(manager.getLinesCount(), 3);
  struct Case {
    int32_t line;
    bool lineLabel;  // insertStringLabel: within the document's lines, its empty last line included
    bool inLine;     // findLabelInLine, removals on one line: within getLinesCount()
  };
  const Case cases[] = {
      {INT32_MIN, false, false}, {-1, false, false}, {0, false, false},    {1, true, true},           {3, true, true},
      {4, true, false},          {5, false, false},  {1000, false, false}, {INT32_MAX, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(manager.insertStringLabel(kPlain, "s", c.line, false), c.lineLabel);
    // Column labels are put wherever they are asked for.
    ASSERT_TRUE(manager.insertColumnLabel(kPlain, "c", c.line, 2, Strategy::Never, false));
    TextPosition place;
    EXPECT_EQ(manager.findLabelInLine(kPlain, "c", c.line, place, Storage::Column), c.inLine);
    // The labels of a line are listed up to the last line, before the text as well; past it the list stays.
    halvo::Deque<LabelData> labels{LabelData(kPlain, "old", 1, 1)};
    ASSERT_TRUE(manager.getLabelsFast(c.line, labels));
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_STREQ(labels.front().getLabel(), c.line <= 3 ? "c" : "old");
    WString text;
    ASSERT_TRUE(manager.getLineFast(c.line, &text, &labels));
    EXPECT_EQ(labels.size(), c.inLine ? 1u : 0u);
    EXPECT_EQ(manager.removeLabelsBy_Types_Str({kPlain}, c.line, Save::No, false), c.inLine);
    EXPECT_EQ(manager.removeLabelsBy_Type_Name_Str(kPlain, "s", c.line, Save::No, false), c.inLine && c.lineLabel);
    // What the removals on one line leave, the removal on all lines takes.
    EXPECT_EQ(manager.removeLabelsBy_Type(kPlain, Save::No, false), !c.inLine || !c.lineLabel);
    EXPECT_FALSE(manager.findLabel(kPlain, nullptr, place, Storage::Column));
    EXPECT_FALSE(manager.findLabel(kPlain, nullptr, place, Storage::Line));
  }
}

TEST_F(LabelLinesTest, RemovalsTakeTheLabelsOnTheLinesTheyName) {
  // A removal on one line or at one place looks only at the lines of the text; one over all lines takes labels
  // wherever they are. Each removed label is reported on its line.
  manager.load(kEightLines);
  ASSERT_NO_FATAL_FAILURE(place(kPlain, edgeLines(8)));
  // A column label is reported at its stored column: one past the end of its line at most, 1 off the text.
  const auto stored = [](const Label& label) { return label.line >= 1 && label.line <= 8 ? label.column : 1; };
  const auto on = [](int32_t line) { return [line](const Label& label) { return label.line == line; }; };
  struct Case {
    const char* what;
    std::function<bool()> remove;
    std::function<bool(const Label&)> selects;
  };
  const auto column = [&](int32_t line) {
    const auto found = std::find_if(model.begin(), model.end(), [&](const Label& label) {
      return label.line == line && label.storage == Storage::Column;
    });
    return found->column;
  };
  const auto name = [](int32_t line, bool lineLabel) { return "6@" + std::to_string(line) + (lineLabel ? "l" : "c"); };
  std::vector<Case> cases;
  for (const int32_t line : {INT32_MIN, 0, 1, 8, 9, INT32_MAX}) {
    const bool inText = line >= 1 && line <= 8;
    const int32_t at = column(line);
    cases.push_back(
        {"column labels of the kind on the line",
         [=, this] { return manager.removeLabelsBy_Types_Str({kPlain}, line, Save::No, true); },
         [=](const Label& label) { return inText && on(line)(label) && label.storage == Storage::Column; }});
    cases.push_back({"the line label of the name on the line",
                     [=, this] {
                       return manager.removeLabelsBy_Type_Name_Str(kPlain, name(line, true).c_str(), line, Save::No,
                                                                   true);
                     },
                     [=](const Label& label) { return inText && label.name == name(line, true); }});
    cases.push_back({"the column label at the place",
                     [=, this] { return manager.removeLabelsBy_Type_Str_Col(kPlain, line, at, Save::No, true); },
                     [=](const Label& label) { return inText && label.name == name(line, false); }});
    cases.push_back({"the column label of the name at the place",
                     [=, this] {
                       return manager.removeLabelsBy_Type_Name_Str_Col(kPlain, name(line, false).c_str(), line, at,
                                                                       Save::No, true);
                     },
                     [=](const Label& label) { return inText && label.name == name(line, false); }});
    cases.push_back({"the column label of the name, wherever it is",
                     [=, this] {
                       return manager.removeLabelsBy_Type_Name(kPlain, name(line, false).c_str(), Storage::Column,
                                                               Save::No, true);
                     },
                     [=](const Label& label) { return label.name == name(line, false); }});
    cases.push_back({"the line label of the name, wherever it is",
                     [=, this] {
                       return manager.removeLabelsBy_Type_Name(kPlain, name(line, true).c_str(), Storage::Line,
                                                               Save::No, true);
                     },
                     [=](const Label& label) { return label.name == name(line, true); }});
  }
  cases.push_back({"every label of the kind", [&] { return manager.removeLabelsBy_Type(kPlain, Save::No, true); },
                   [](const Label&) { return true; }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Put back what the cases before took.
    model.clear();
    manager.removeLabelsBy_Type(kPlain, Save::No, false);
    ASSERT_NO_FATAL_FAILURE(place(kPlain, edgeLines(8)));
    std::vector<std::string> expected;
    for (const Label& label : model)
      if (c.selects(label))
        expected.push_back("-" + label.name + " " + std::to_string(label.line) + "," +
                           std::to_string(label.storage == Storage::Line ? -1 : stored(label)));
    manager.heard.clear();
    EXPECT_EQ(c.remove(), !expected.empty());
    std::sort(manager.heard.begin(), manager.heard.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(manager.heard, expected);
    std::erase_if(model, c.selects);
    ASSERT_NO_FATAL_FAILURE(check(model));
  }
}

TEST_F(LabelLinesTest, StoredLabelsComeBackOnTheirLines) {
  manager.load(kEightLines);
  ASSERT_NO_FATAL_FAILURE(place(kStoredBackward, edgeLines(8)));
  ASSERT_NO_FATAL_FAILURE(place(kStoredForward, edgeLines(8)));
  const WString stored = write_text([&](IOutPersistenceStorage* storage) { manager.serializeLabels(storage); });

  Recorder other;
  other.load(kEightLines);
  read_text(stored.view(), [&](IInPersistenceStorage* storage) { other.deserializeLabels(storage); });
  for (const Label& label : model) {
    SCOPED_TRACE(label.name);
    TextPosition place;
    ASSERT_TRUE(other.findLabel(label.kind, label.name.c_str(), place, label.storage));
    EXPECT_EQ(describe(place), describe(label.at()));
  }
}

TEST_F(LabelLinesTest, TheSelectionsLabelsCoverEveryLine) {
  manager.load(kEightLines);
  ASSERT_NO_FATAL_FAILURE(place(kPlain, edgeLines(8)));
  const TextManager::MarkTypes kinds{kPlain};
  // Everything from the smallest place on; a line label is listed on the line before its own.
  TextManager::LabelArray lineLabels, columnLabels;
  manager.getLabelsPosition(kinds, lineLabels, columnLabels, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, false);
  std::vector<std::string> listed, expected;
  for (const LabelData& label : lineLabels) listed.push_back(std::string(label.getLabel()) + " " + describe(label));
  for (const LabelData& label : columnLabels) listed.push_back(std::string(label.getLabel()) + " " + describe(label));
  for (const Label& label : model) {
    // The line before the smallest one is the largest, as 32 bits count.
    const auto before = static_cast<int32_t>(static_cast<uint32_t>(label.line) - 1);
    expected.push_back(label.name + " " +
                       describe(label.storage == Storage::Line ? TextPosition(before, 0) : label.at()));
  }
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);

  // The selection's labels, and the column labels taken relative to the smallest line and put back there.
  manager.setSelectRange(INT32_MIN, 1, INT32_MAX, INT32_MAX);
  manager.getSelectionLabels(lineLabels, columnLabels, kinds);
  EXPECT_EQ(lineLabels.size() + columnLabels.size(), model.size());
  manager.getLabelsPosition(kinds, lineLabels, columnLabels, {INT32_MIN, 1}, {INT32_MAX, INT32_MAX}, true);
  ASSERT_EQ(columnLabels.size(), model.size() / 2);
  manager.removeLabelsBy_Type(kPlain, Save::No, false);
  manager.setSelectionLabels({}, columnLabels, false);
  std::erase_if(model, [](const Label& label) { return label.storage == Storage::Line; });
  ASSERT_NO_FATAL_FAILURE(check(model));
}

TEST_F(LabelLinesTest, LabelsKeptWithTheUndoStepsMoveInAndOutOfTheText) {
  // A column label of a kind that keeps one label per text, and a line label, both kept with the undo steps, are
  // moved before the text, past it and back by inserting them again, with lines inserted around them.
  constexpr MarkType kOnePerText{10};
  manager.load(kEightLines);
  const auto put = [&](int32_t columnLine, int32_t column, int32_t lineLine) {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    ASSERT_TRUE(manager.insertColumnLabel(kOnePerText, "m", columnLine, column, Strategy::Never, false));
    ASSERT_TRUE(manager.insertColumnLabel(kKept, "l", lineLine, -1, Strategy::Never, false));
  };
  const auto places = [&] {
    TextPosition column, line;
    if (!manager.findLabel(kOnePerText, "m", column, Storage::Column) ||
        !manager.findLabel(kKept, "l", line, Storage::Line))
      return std::string("missing");
    return describe(column) + " " + describe(line);
  };
  const std::string max = std::to_string(INT32_MAX);
  struct Step {
    std::function<void()> apply;
    std::string expected;
  };
  const Step steps[] = {
      {[&] { put(3, 2, 3); }, "3,2 3,1"},
      {[&] { put(-4, 2, 0); }, "-4,2 0,1"},
      {[&] {
         edit({1, 1}, {1, 1}, u"x\n");
       },
       "-4,2 0,1"},
      {[&] { put(5, 3, INT32_MAX); }, "5,3 " + max + ",1"},
      {[&] {
         edit({1, 1}, {1, 1}, u"x\n");
       },
       "6,3 " + max + ",1"},
      {[&] { put(INT32_MIN, 4, INT32_MAX - 1); },
       std::to_string(INT32_MIN) + ",4 " + std::to_string(INT32_MAX - 1) + ",1"},
      {[&] {
         edit({2, 1}, {3, 1}, u"");
       },
       std::to_string(INT32_MIN) + ",4 " + std::to_string(INT32_MAX - 2) + ",1"},
  };
  std::vector<std::string> states{"missing"};
  for (const Step& step : steps) {
    ASSERT_NO_FATAL_FAILURE(step.apply());
    EXPECT_EQ(places(), step.expected) << "after step " << states.size();
    states.push_back(step.expected);
  }
  for (size_t i = states.size() - 1; i-- > 0;) {
    ASSERT_TRUE(step(true));
    EXPECT_EQ(places(), states[i]) << "undone to " << i;
  }
  for (size_t i = 1; i < states.size(); ++i) {
    ASSERT_TRUE(step(false));
    EXPECT_EQ(places(), states[i]) << "redone to " << i;
  }
}

TEST_F(LabelLinesTest, ALabelOnTheLargestColumnStaysThereAsTextIsInsertedBeforeIt) {
  // Columns past the end of a line are kept as they were put; text inserted before them, or a line joined before
  // theirs, moves them right, and none goes past the largest column a position names.
  manager.load(u"abc\ndef\nghi");
  ASSERT_TRUE(manager.insertColumnLabel(kPlain, "first", 1, INT32_MAX, Strategy::Never, false));
  ASSERT_TRUE(manager.insertColumnLabel(kPlain, "third", 3, INT32_MAX - 1, Strategy::Never, false));
  const auto at = [&](const char* name) {
    TextPosition place;
    return manager.findLabel(kPlain, name, place, Storage::Column) ? describe(place) : "none";
  };
  const std::string max = std::to_string(INT32_MAX);
  edit({1, 1}, {1, 1}, u"xy");
  EXPECT_EQ(at("first"), "1," + max);
  edit({2, 4}, {3, 1}, u"");  // line 3 joins line 2
  EXPECT_EQ(at("third"), "2," + max);
}

TEST_F(LabelLinesTest, AColumnLabelFarPastTheEndOfItsLineIsSeenAtItsColumnEverywhere) {
  // The place a label is seen at is its column one past the line's end and the excess as its offset, however far
  // the excess goes; listed, by line, in an area, and stored and read back.
  manager.load(kEightLines);  // lines of 7 units with their line ends
  const int32_t columns[] = {9, 65543, 65544, 65545, 200000, INT32_MAX - 1};
  for (const int32_t column : columns) {
    const std::string name = "c" + std::to_string(column);
    ASSERT_TRUE(manager.insertColumnLabel(kStoredBackward, name.c_str(), 2, column, Strategy::Never, false));
  }
  std::vector<std::string> expected;
  for (const int32_t column : columns)
    expected.push_back("c" + std::to_string(column) + " 2," + std::to_string(column));
  std::sort(expected.begin(), expected.end());
  const auto sorted = [](std::vector<std::string> seen) {
    std::sort(seen.begin(), seen.end());
    return seen;
  };

  std::vector<std::string> listed;
  halvo::List<std::pair<TextPosition, LabelData>> positions;
  manager.getLabelsPosition(halvo::Vector<MarkType>{kStoredBackward}, positions);
  for (const auto& [place, label] : positions) listed.push_back(std::string(label.getLabel()) + " " + describe(place));
  EXPECT_EQ(sorted(listed), expected);

  std::vector<std::string> onLine;
  halvo::Deque<LabelData> labels;
  ASSERT_TRUE(manager.getLabelsFast(2, labels));
  for (const LabelData& label : labels) {
    // One past the line's end, unless the rest is more than an offset holds.
    const int32_t column = std::stoi(label.getLabel() + 1);
    EXPECT_EQ(label.column, std::max(8, column - UINT16_MAX)) << label.getLabel();
    onLine.push_back(std::string(label.getLabel()) + " " + describe(TextPosition(label)));
  }
  EXPECT_EQ(sorted(onLine), expected);

  std::vector<std::string> inArea;
  TextManager::LabelArray lineLabels, columnLabels;
  manager.getLabelsPosition(TextManager::MarkTypes{kStoredBackward}, lineLabels, columnLabels, {2, 1}, {3, 1}, false);
  for (const LabelData& label : columnLabels) inArea.push_back(std::string(label.getLabel()) + " " + describe(label));
  EXPECT_EQ(sorted(inArea), expected);

  const WString stored = write_text([&](IOutPersistenceStorage* storage) { manager.serializeLabels(storage); });
  Recorder other;
  other.load(kEightLines);
  read_text(stored.view(), [&](IInPersistenceStorage* storage) { other.deserializeLabels(storage); });
  for (const int32_t column : columns) {
    TextPosition place;
    ASSERT_TRUE(other.findLabel(kStoredBackward, ("c" + std::to_string(column)).c_str(), place, Storage::Column));
    EXPECT_EQ(describe(place), "2," + std::to_string(column));
  }
}

TEST(LabelDataLines, TheCurrentPlaceOfALabelOnTheLargestLineWrapsAsItsBitsDo) {
  // The current place is the stored one moved by the offsets, in the 32 bits of a position.
  const LabelData label(kPlain, "x", INT32_MAX, INT32_MAX - 1, 3, 2);
  EXPECT_EQ(static_cast<int>(label), INT32_MIN + 1);
  EXPECT_EQ(describe(TextPosition(label)), describe({INT32_MIN + 1, INT32_MIN + 1}));
  const LabelData below(kPlain, "y", INT32_MIN, INT32_MIN, 0, 0);
  EXPECT_EQ(static_cast<int>(below), INT32_MIN);
  EXPECT_EQ(describe(TextPosition(below)), describe({INT32_MIN, INT32_MIN}));
}

}  // namespace
}  // namespace vorn::test
