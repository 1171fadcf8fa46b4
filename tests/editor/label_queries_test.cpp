#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gmock/gmock.h>

#include <halvo/deque.h>
#include <vorn/editor/text_manager.h>

#include "document.h"
#include "support/process_test.h"

// The label look-ups that take a part of the labels, by name, by line or by place, against a plain model of every
// label: they give what a look at all of them would, in the same order, wherever the labels lie.

namespace vorn::test {
namespace {

using Storage = TextManager::TypesOfLabelStorage;
using Strategy = TextManager::EraseLabelStrategy;
using Save = TextManager::SaveLabelInRedoUndo;

/// Records the labels that removals report, as "kind name line,column".
class Heard : public TextManager {
 public:
  void onAddRemoveLabel(bool added, TypesOfLabelStorage /*storage*/, MarkType kind, const char* name, int32_t line,
                        int32_t column) override {
    if (!added) {
      removed.push_back(std::to_string(static_cast<int32_t>(kind)) + " " + name + " " + std::to_string(line) + "," +
                        std::to_string(column));
    }
  }

  std::vector<std::string> removed;
};

/// A label as the model has it: lines and columns as stored, from 0, the line beyond what a position names.
struct Label {
  int32_t kind;
  std::string name;
  bool lineLabel;
  int64_t line;
  int32_t column;    // -1 for a line label
  uint64_t serial;   // the order of the name index among labels of one name and storage
  uint64_t entered;  // the order of the line index among labels of one line
};

class LabelQueriesTest : public ProcessTest {
 protected:
  static constexpr const char16_t* kText = u"abc\ndefgh\n\nxy";

  /// The full length of a stored line, 0 past the text.
  int64_t length(int64_t line) {
    if (line < 0 || line >= manager.getLinesCount()) return 0;
    return manager.getLineLength(static_cast<int32_t>(line + 1), true);
  }
  static int32_t reported(int64_t line) {
    return static_cast<int32_t>(std::clamp<int64_t>(line + 1, INT_MIN, INT_MAX));
  }
  /// "kind name line,column" as a removal reports the label: past its line's end at one past it, with the rest in
  /// the offset that the report leaves out.
  std::string removal(const Label& label) {
    int32_t column = -1;
    if (!label.lineLabel) {
      const int64_t excess = std::clamp<int64_t>(label.column - length(label.line), 0, 65535);
      column = static_cast<int32_t>(label.column - excess + 1);
    }
    return std::to_string(label.kind) + " " + label.name + " " + std::to_string(reported(label.line)) + "," +
           std::to_string(column);
  }
  /// The order of forEachLabel(): kind, text byte by byte (signed), line labels first, then the serial.
  static bool byName(const Label& a, const Label& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    const int order = std::lexicographical_compare(
                          a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                          [](char x, char y) { return static_cast<signed char>(x) < static_cast<signed char>(y); })
                          ? -1
                      : a.name == b.name ? 0
                                         : 1;
    if (order != 0) return order < 0;
    return std::tie(b.lineLabel, a.serial) < std::tie(a.lineLabel, b.serial);
  }
  /// Puts a label; a line label in the text, when `choice` is 1 or 2, as insertStringLabel() puts it, unique for 2.
  void put(const Label& label, uint32_t choice) {
    Label added = label;
    added.serial = added.entered = ++serial_;
    if (label.lineLabel) {
      bool unique = (TextManager::getLabelDirection(MarkType{label.kind}) & TextManager::kRepeatableOnLine) == 0;
      if (choice > 0 && label.line >= 0 && label.line < manager.getLinesCount()) {
        unique = choice == 2;
        ASSERT_TRUE(manager.insertStringLabel(MarkType{label.kind}, label.name.c_str(), reported(label.line), unique));
      } else {
        ASSERT_TRUE(manager.insertColumnLabel(MarkType{label.kind}, label.name.c_str(), reported(label.line), -1,
                                              Strategy::Never, false));
      }
      // A unique line label moves the first of its name there instead.
      if (unique) {
        const auto namesake = std::find_if(model.begin(), model.end(), [&](const Label& other) {
          return other.lineLabel && other.kind == label.kind && other.name == label.name;
        });
        if (namesake != model.end()) {
          if (namesake->line != label.line) namesake->entered = added.entered;
          namesake->line = label.line;
          return;
        }
      }
    } else {
      ASSERT_TRUE(manager.insertColumnLabel(MarkType{label.kind}, label.name.c_str(), reported(label.line),
                                            label.column + 1, Strategy::Never, false));
    }
    model.push_back(added);
  }
  /// Fills the model at random, on lines before, in and past the text, and some past the largest line.
  void fill(std::mt19937& random, int count) {
    static constexpr int32_t kKinds[] = {0, 1, 6, 9, 21, 22, 25};
    static const char* const kNames[] = {"a", "b", "ab", "B", "\xd0\xb6", "a\xd0\xb6", "_a"};
    static constexpr int64_t kLines[] = {INT_MIN - 1LL, INT_MIN,      -3, 0, 1, 1, 2, 3, 4, 90,
                                         INT_MAX - 2LL, INT_MAX - 1LL};
    static constexpr int32_t kColumns[] = {0, 1, 2, 3, 4, 5, 6, 9, 70000, INT_MAX - 9};
    const auto pick = [&](const auto& list) { return list[random() % std::size(list)]; };
    for (int i = 0; i < count; ++i)
      put({pick(kKinds), pick(kNames), random() % 3 == 0, pick(kLines), pick(kColumns), 0, 0}, random() % 3);
    // Past the largest line: a line inserted at the top moves every label on the text's lines and after them.
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    manager.insertLine(1, u"new\n");
    for (Label& label : model)
      if (label.line >= 0) ++label.line;
  }
  TextPosition place(std::mt19937& random) {
    static constexpr int32_t kLines[] = {INT_MIN, INT_MIN + 1, -2, 0, 1, 2, 3, 4, 5, 6, 91, INT_MAX - 1, INT_MAX};
    static constexpr int32_t kColumns[] = {INT_MIN, -1, 0, 1, 2, 3, 4, 6, 10, 70001, INT_MAX - 8, INT_MAX};
    return {kLines[random() % std::size(kLines)], kColumns[random() % std::size(kColumns)]};
  }

  Heard manager;
  std::vector<Label> model;
  uint64_t serial_ = 0;
};

TEST_F(LabelQueriesTest, TextsLongerThanALabelKeepsAreFoundAndRemovedAsTheyAreKept) {
  // 25 bytes are kept; the second text is cut before the two bytes of its last letter, which would not fit whole.
  const std::string longer = "a text longer than a label keeps";
  const std::string cut = "twenty-four letters long\xd0\xb6";
  manager.load(kText);
  for (const std::string& text : {longer, cut}) {
    SCOPED_TRACE(text);
    const std::string kept = text.substr(0, text == cut ? 24 : 25);
    ASSERT_TRUE(manager.insertColumnLabel(MarkType{6}, text.c_str(), 1, 2, Strategy::UnlessUnderscore, false));
    ASSERT_TRUE(manager.insertColumnLabel(MarkType{6}, text.c_str(), 2, 3, Strategy::UnlessUnderscore, false));
    TextPosition at;
    ASSERT_TRUE(manager.findLabel(MarkType{6}, text.c_str(), at, Storage::Column));
    EXPECT_EQ(at, TextPosition(2, 3));
    ASSERT_TRUE(manager.findLabel(MarkType{6}, kept.c_str(), at, Storage::Column));
    // The first was taken away by the second, found by the same text.
    ASSERT_FALSE(manager.findLabelInLine(MarkType{6}, text.c_str(), 1, at, Storage::Column));
    ASSERT_TRUE(manager.removeLabelsBy_Type_Name_Str_Col(MarkType{6}, text.c_str(), 2, 3, Save::ByKind, true));
    EXPECT_FALSE(manager.findLabel(MarkType{6}, kept.c_str(), at, Storage::Column));

    ASSERT_TRUE(manager.insertStringLabel(MarkType{21}, text.c_str(), 3, false));
    ASSERT_TRUE(manager.insertStringLabel(MarkType{21}, kept.c_str(), 3, false));
    EXPECT_TRUE(manager.removeLabelsBy_Type_Name_Str(MarkType{21}, text.c_str(), 3, Save::ByKind, true));
    EXPECT_FALSE(manager.findLabel(MarkType{21}, kept.c_str(), at, Storage::Line));
    ASSERT_TRUE(manager.insertStringLabel(MarkType{21}, kept.c_str(), 3, false));
    EXPECT_TRUE(manager.removeLabelsBy_Type_Name(MarkType{21}, text.c_str(), Storage::Line, Save::ByKind, true));
    EXPECT_FALSE(manager.findLabel(MarkType{21}, kept.c_str(), at, Storage::Line));
    EXPECT_THAT(manager.removed,
                testing::ElementsAre("6 " + kept + " 1,2", "6 " + kept + " 2,3", "21 " + kept + " 3,-1",
                                     "21 " + kept + " 3,-1", "21 " + kept + " 3,-1"));
    manager.removed.clear();
  }
}

TEST_F(LabelQueriesTest, LabelsInAnAreaAndInTheSelectionAreThoseOfAPlainModel) {
  for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    manager.load(kText);
    model.clear();
    fill(random, 300);
    const TextManager::MarkTypes kinds{MarkType{1}, MarkType{9}, MarkType{21}, MarkType{22}, MarkType{25}};
    std::vector<Label> ordered = model;
    std::stable_sort(ordered.begin(), ordered.end(), byName);
    for (int query = 0; query < 300; ++query) {
      const TextPosition from = place(random), to = place(random);
      SCOPED_TRACE(std::to_string(from.line) + "," + std::to_string(from.column) + " to " + std::to_string(to.line) +
                   "," + std::to_string(to.column));
      // The area's: a line label at column 0, given one line less; the selection's: at column 1, as stored.
      std::vector<std::string> area[2], selection[2];
      for (const Label& label : ordered) {
        if (!kinds.contains(MarkType{label.kind})) continue;
        const int32_t line = reported(label.line);
        const std::string name = std::to_string(label.kind) + " " + label.name + " ";
        if (const TextPosition p(line, label.lineLabel ? 0 : label.column + 1); !(p < from) && p < to) {
          area[label.lineLabel ? 0 : 1].push_back(
              name + (label.lineLabel ? std::to_string(static_cast<int32_t>(static_cast<uint32_t>(line) - 1)) + ",0"
                                      : std::to_string(line) + "," + std::to_string(label.column + 1)));
        }
        if (const TextPosition p(line, label.lineLabel ? 1 : label.column + 1); !(p < from) && p < to)
          selection[label.lineLabel ? 0 : 1].push_back(removal(label));
      }
      TextManager::LabelArray lines, columns;
      manager.getLabelsPosition(kinds, lines, columns, from, to, false);
      const auto print = [](const TextManager::LabelArray& labels) {
        std::vector<std::string> out;
        for (const LabelData& label : labels) {
          out.push_back(std::to_string(static_cast<int32_t>(label.getLabelType())) + " " + label.getLabel() + " " +
                        std::to_string(label.line) + "," + std::to_string(label.column));
        }
        return out;
      };
      ASSERT_EQ(print(lines), area[0]);
      ASSERT_EQ(print(columns), area[1]);
      manager.setSelectRange(from, to);
      manager.getSelectionLabels(lines, columns, kinds);
      if (from == to) {
        selection[0].clear();
        selection[1].clear();
      }
      // The selection's labels are views: a column past the line's end is cut to one past it, and a line label has
      // column 0 there and -1 in the model's report.
      for (std::string& label : selection[0]) label.replace(label.size() - 2, 2, "0");
      ASSERT_EQ(print(lines), selection[0]);
      ASSERT_EQ(print(columns), selection[1]);
      // The leftmost label of a kind, and of a name, on a line of the text.
      const Label& probe = model[random() % model.size()];
      const int32_t line = static_cast<int32_t>(random() % static_cast<uint32_t>(manager.getLinesCount())) + 1;
      for (const bool named : {false, true}) {
        std::optional<TextPosition> leftmost;
        for (const Label& label : model) {
          if (label.kind != probe.kind || label.lineLabel != probe.lineLabel || reported(label.line) != line ||
              (named && label.name != probe.name))
            continue;
          const TextPosition p(line, label.lineLabel ? 1 : label.column + 1);
          if (!leftmost || p < *leftmost) leftmost = p;
        }
        TextPosition found;
        ASSERT_EQ(manager.findLabelInLine(MarkType{probe.kind}, named ? probe.name.c_str() : nullptr, line, found,
                                          probe.lineLabel ? Storage::Line : Storage::Column),
                  leftmost.has_value());
        if (leftmost) {
          ASSERT_EQ(found, *leftmost);
        }
      }
    }
  }
}

TEST_F(LabelQueriesTest, RemovalsByNameLineAndColumnTakeTheLabelsOfAPlainModelInItsOrder) {
  for (const uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    manager.load(kText);
    model.clear();
    fill(random, 400);
    while (!model.empty()) {
      const Label target = model[random() % model.size()];
      const int32_t line = reported(target.line);
      const bool inText = line >= 1 && line <= manager.getLinesCount();
      std::vector<Label> taken;
      const auto take = [&](auto&& chosen, bool lineOrder) {
        for (const Label& label : model)
          if (label.kind == target.kind && label.name == target.name && chosen(label)) taken.push_back(label);
        std::stable_sort(taken.begin(), taken.end(),
                         lineOrder ? [](const Label& a, const Label& b) { return a.entered < b.entered; } : byName);
      };
      const auto takeAny = [&](auto&& chosen) {
        for (const Label& label : model)
          if (chosen(label)) taken.push_back(label);
        std::stable_sort(taken.begin(), taken.end(),
                         [](const Label& a, const Label& b) { return a.entered < b.entered; });
      };
      const int32_t column = std::stoi(removal(target).substr(removal(target).find(',') + 1));
      bool removed = false;
      switch (random() % 6) {
        case 4:
          // Any text, at the column that the target is reported at.
          if (target.lineLabel || !inText) continue;
          takeAny([&](const Label& label) {
            return label.kind == target.kind && !label.lineLabel && label.line == target.line &&
                   std::stoi(removal(label).substr(removal(label).find(',') + 1)) == column;
          });
          removed = manager.removeLabelsBy_Type_Str_Col(MarkType{target.kind}, line, column, Save::No, true);
          break;
        case 5: {
          // Both storages of two kinds on the line, any text.
          if (!inText) continue;
          takeAny([&](const Label& label) {
            return (label.kind == target.kind || label.kind == 9) && label.line == target.line;
          });
          removed = manager.removeLabels(
              {.types = {MarkType{target.kind}, MarkType{9}}, .line = line, .scope = 1, .storages = 3, .notify = true});
          break;
        }
        case 0:
          take([&](const Label& label) { return label.lineLabel == target.lineLabel; }, false);
          removed =
              manager.removeLabelsBy_Type_Name(MarkType{target.kind}, target.name.c_str(),
                                               target.lineLabel ? Storage::Line : Storage::Column, Save::No, true);
          break;
        case 1:
          if (target.lineLabel || !inText) continue;
          // At the column that the target is reported at: those past the line's end share it.
          take(
              [&](const Label& label) {
                return !label.lineLabel && label.line == target.line && removal(label) == removal(target);
              },
              true);
          removed = manager.removeLabelsBy_Type_Name_Str_Col(
              MarkType{target.kind}, target.name.c_str(), line,
              std::stoi(removal(target).substr(removal(target).find(',') + 1)), Save::No, true);
          break;
        case 2:
          if (!target.lineLabel || !inText) continue;
          take([&](const Label& label) { return label.lineLabel && label.line == target.line; }, true);
          removed =
              manager.removeLabelsBy_Type_Name_Str(MarkType{target.kind}, target.name.c_str(), line, Save::No, true);
          break;
        default:
          // A column label put with its namesakes taken first, unless its name begins with "_".
          if (target.lineLabel) continue;
          if (target.name[0] != '_') take([](const Label& label) { return !label.lineLabel; }, false);
          ASSERT_TRUE(manager.insertColumnLabel(MarkType{target.kind}, target.name.c_str(), 3, 2,
                                                Strategy::UnlessUnderscore, false));
          removed = !taken.empty();
          ++serial_;
          model.push_back({target.kind, target.name, false, 2, 1, serial_, serial_});
          break;
      }
      std::vector<std::string> expected;
      for (const Label& label : taken) expected.push_back(removal(label));
      ASSERT_EQ(manager.removed, expected);
      ASSERT_EQ(removed, !expected.empty());
      manager.removed.clear();
      std::erase_if(model, [&](const Label& label) {
        return std::any_of(taken.begin(), taken.end(), [&](const Label& t) { return t.serial == label.serial; });
      });
      if (random() % 4 == 0) {
        // The target's name and storage go, so that the model empties.
        manager.removeLabelsBy_Type_Name(MarkType{target.kind}, target.name.c_str(),
                                         target.lineLabel ? Storage::Line : Storage::Column, Save::No, false);
        std::erase_if(model, [&](const Label& label) {
          return label.kind == target.kind && label.name == target.name && label.lineLabel == target.lineLabel;
        });
      }
    }
    TextPosition at;
    for (const MarkType kind : {MarkType{0}, MarkType{1}, MarkType{6}, MarkType{9}, MarkType{21}, MarkType{22}})
      ASSERT_FALSE(manager.findLabel(kind, nullptr, at, Storage::Column) ||
                   manager.findLabel(kind, nullptr, at, Storage::Line));
  }
}

/// Every label of the kinds, sorted, as "kind name L|C line,column".
std::vector<std::string> all_labels(TextManager& manager, const TextManager::MarkTypes& kinds) {
  TextManager::LabelArray lines, columns;
  manager.getLabelsPosition(kinds, lines, columns, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, false);
  std::vector<std::string> out;
  for (const auto* set : {&lines, &columns}) {
    for (const LabelData& label : *set) {
      out.push_back(std::to_string(static_cast<int32_t>(label.getLabelType())) + " " + label.getLabel() +
                    (set == &lines ? " L " : " C ") + std::to_string(label.line + (set == &lines ? 1 : 0)) + "," +
                    std::to_string(label.column));
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(LabelQueriesTest, ReadsAndRemovalsOfOneStorageFollowTheOrdersOfAPlainModel) {
  for (const uint32_t seed : {4u, 5u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    manager.load(kText);
    model.clear();
    fill(random, 400);
    // A line's column labels in the order they came onto it, its line labels left out.
    for (int32_t line = 1; line <= manager.getLinesCount(); ++line) {
      std::vector<Label> want;
      for (const Label& label : model)
        if (!label.lineLabel && reported(label.line) == line) want.push_back(label);
      std::sort(want.begin(), want.end(), [](const Label& a, const Label& b) { return a.entered < b.entered; });
      halvo::Deque<LabelData> onLine;
      ASSERT_TRUE(manager.getLabelsFast(line, onLine));
      std::vector<std::string> got, expected;
      for (const LabelData& label : onLine)
        got.push_back(std::string(label.getLabel()) + "@" + std::to_string(label.column));
      for (const Label& label : want) {
        const std::string shown = removal(label);
        expected.push_back(label.name + "@" + shown.substr(shown.find(',') + 1));
      }
      ASSERT_EQ(got, expected) << line;
    }
    // A kind's labels of one storage on every line, by name, the other storage's left; then a kind listed twice
    // with another.
    for (const int32_t kind : {0, 6, 21, 25}) {
      for (const bool lineLabels : {true, false}) {
        std::vector<Label> taken;
        for (const Label& label : model)
          if (label.kind == kind && label.lineLabel == lineLabels) taken.push_back(label);
        std::sort(taken.begin(), taken.end(), byName);
        std::vector<std::string> expected;
        for (const Label& label : taken) expected.push_back(removal(label));
        ASSERT_EQ(manager.removeLabels({.types = {MarkType{kind}}, .storages = lineLabels ? 1u : 2u, .notify = true}),
                  !taken.empty());
        ASSERT_EQ(manager.removed, expected) << kind << " " << lineLabels;
        manager.removed.clear();
        std::erase_if(model, [&](const Label& label) { return label.kind == kind && label.lineLabel == lineLabels; });
      }
    }
    std::vector<Label> taken;
    for (const int32_t kind : {22, 1}) {
      const auto first = static_cast<std::ptrdiff_t>(taken.size());
      for (const Label& label : model)
        if (label.kind == kind && !label.lineLabel) taken.push_back(label);
      std::sort(taken.begin() + first, taken.end(), byName);
    }
    std::vector<std::string> expected;
    for (const Label& label : taken) expected.push_back(removal(label));
    ASSERT_EQ(manager.removeLabels({.types = {MarkType{22}, MarkType{1}, MarkType{22}}, .storages = 2, .notify = true}),
              !taken.empty());
    ASSERT_EQ(manager.removed, expected);
    manager.removed.clear();
  }
}

TEST_F(LabelQueriesTest, LinesDeletedOneAtATimeInOneActionLeaveTheirLabelsWhereAPlainModelDoes) {
  // A source-line mark on every line, kept with the undo steps, and beside some of them labels that aren't: moving
  // forward at the line's start, back from its middle, away with their text, and line labels moving back. Lines are
  // deleted one at a time in one action, mostly the first, so that the marks crowd onto one line; the action is
  // undone, redone, and done again and cancelled.
  struct Model {
    struct At {
      std::string label;  // "kind name L|C"
      int64_t line;
      int32_t column;
    };
    std::vector<std::u16string> lines;
    std::vector<At> labels;
    std::vector<std::string> print() const {
      std::vector<std::string> out;
      for (const At& at : labels)
        out.push_back(at.label + " " + std::to_string(at.line + 1) + "," + std::to_string(at.column + 1));
      std::sort(out.begin(), out.end());
      return out;
    }
  };
  const TextManager::MarkTypes kinds{MarkType{0}, MarkType{1}, MarkType{6}, MarkType{9}, MarkType{20}};
  for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    Model model;
    std::u16string text;
    const int32_t count = seed % 2 == 0 ? 60 : 400;
    for (int32_t line = 0; line < count; ++line) {
      model.lines.push_back(u"line " + std::u16string(static_cast<size_t>(line % 5), u'x'));
      text += model.lines.back() + (line + 1 < count ? u"\n" : u"");
    }
    manager.load(text.c_str());
    {
      EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      manager.markStartsOfEachLine(MarkType{20});
    }
    char mark[32];
    for (int32_t line = 0; line < count; ++line) {
      std::snprintf(mark, sizeof mark, "SRCL %10d", line + 1);
      model.labels.push_back({std::string("20 ") + mark + " C", line, 0});
      const std::string name = "n" + std::to_string(line);
      switch (random() % 5) {
        case 0:
          ASSERT_TRUE(manager.insertColumnLabel(MarkType{0}, name.c_str(), line + 1, 1, Strategy::Never, false));
          model.labels.push_back({"0 " + name + " C", line, 0});
          break;
        case 1:
          ASSERT_TRUE(manager.insertColumnLabel(MarkType{1}, name.c_str(), line + 1, 3, Strategy::Never, false));
          model.labels.push_back({"1 " + name + " C", line, 2});
          break;
        case 2:
          ASSERT_TRUE(manager.insertColumnLabel(MarkType{6}, name.c_str(), line + 1, 2, Strategy::Never, false));
          model.labels.push_back({"6 " + name + " C", line, 1});
          break;
        case 3:
          ASSERT_TRUE(manager.insertStringLabel(MarkType{9}, name.c_str(), line + 1, false));
          model.labels.push_back({"9 " + name + " L", line, -1});
          break;
        default:
          break;
      }
    }
    const std::vector<std::string> before = all_labels(manager, kinds);
    {
      std::vector<std::string> a = before, b = model.print(), d;
      std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(d));
      ASSERT_THAT(d, testing::IsEmpty());
    }
    // The model's edits, of every label or, as undo, redo and a cancel move them, of those that undo doesn't keep.
    const auto logged = [](const Model::At& at) { return at.label[0] == '2'; };
    const auto remove = [&](Model& m, int64_t line, bool unloggedOnly) {
      m.lines.erase(m.lines.begin() + line);
      std::vector<Model::At> kept;
      for (Model::At at : m.labels) {
        if (unloggedOnly && logged(at)) {
        } else if (at.line > line) {
          --at.line;
        } else if (at.line == line) {
          const char kind = at.label[0];
          if (kind == '2' || kind == '0') {
            at.column = 0;  // forward, to the start of the line that comes up
            if (line >= static_cast<int64_t>(m.lines.size()) || m.lines[line].empty()) continue;
          } else if ((kind == '1' || kind == '9') && line > 0) {
            // back, a column label to the end of the line before
            at.line = line - 1;
            if (kind == '1') at.column = static_cast<int32_t>(m.lines[line - 1].size());
          } else {
            continue;
          }
        }
        kept.push_back(at);
      }
      m.labels = std::move(kept);
    };
    const auto restore = [&](Model& m, int64_t line, const std::u16string& text) {
      m.lines.insert(m.lines.begin() + line, text);
      for (Model::At& at : m.labels)
        if (!logged(at) && at.line >= line) ++at.line;
    };
    // The logged labels of `from`, the others of `to`.
    const auto mixed = [&](const Model& from, const Model& to) {
      Model m = to;
      std::erase_if(m.labels, logged);
      for (const Model::At& at : from.labels)
        if (logged(at)) m.labels.push_back(at);
      return m;
    };
    std::vector<std::pair<int64_t, std::u16string>> deleted;
    const auto deleteLines = [&] {
      deleted.clear();
      for (int32_t step = 0; step < count - 2; ++step) {
        const auto line = random() % 4 != 0 ? 0 : static_cast<int64_t>(random() % (model.lines.size() - 1));
        ASSERT_TRUE(manager.deleteLine(static_cast<int32_t>(line + 1)));
        deleted.emplace_back(line, model.lines[static_cast<size_t>(line)]);
        remove(model, line, false);
        if (step % 37 == 0) {
          ASSERT_EQ(all_labels(manager, kinds), model.print()) << step;
        }
      }
    };
    const auto undone = [&](const Model& done, const Model& was) {
      Model m = done;
      for (auto it = deleted.rbegin(); it != deleted.rend(); ++it) restore(m, it->first, it->second);
      return mixed(was, m);
    };
    const Model start = model;
    {
      EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      deleteLines();
    }
    const Model done = model;
    ASSERT_EQ(all_labels(manager, kinds), done.print());
    ASSERT_TRUE(undo_step(manager));
    const Model back = undone(done, start);
    ASSERT_EQ(all_labels(manager, kinds), back.print());
    ASSERT_TRUE(redo_step(manager));
    Model again = back;
    for (const auto& [line, text] : deleted) remove(again, line, true);
    ASSERT_EQ(all_labels(manager, kinds), mixed(done, again).print());
    ASSERT_TRUE(undo_step(manager));
    model = undone(mixed(done, again), start);
    ASSERT_EQ(all_labels(manager, kinds), model.print());
    const Model beforeCancel = model;
    {
      EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      deleteLines();
      action.setResultState(false);
    }
    ASSERT_EQ(all_labels(manager, kinds), undone(model, beforeCancel).print());
  }
}

TEST_F(LabelQueriesTest, MovingLabelsTakesThoseAtTheColumnThatTheLineShows) {
  // "abc" and its line end hold 4 columns: a label past them shows at column 5, with the rest as its offset, as far
  // as an offset holds; one further shows at its column less that much.
  manager.load(u"abc\nxyz");
  ASSERT_TRUE(manager.insertColumnLabel(MarkType{6}, "inside", 1, 3, Strategy::Never, false));
  ASSERT_TRUE(manager.insertColumnLabel(MarkType{6}, "at the end", 1, 5, Strategy::Never, false));
  ASSERT_TRUE(manager.insertColumnLabel(MarkType{6}, "past it", 1, 101, Strategy::Never, false));
  ASSERT_TRUE(manager.insertColumnLabel(MarkType{6}, "far past", 1, 70001, Strategy::Never, false));
  ASSERT_TRUE(manager.insertColumnLabel(MarkType{0}, "other kind", 1, 5, Strategy::Never, false));
  const TextManager::MarkTypes kinds{MarkType{6}};
  manager.moveLabels(kinds, {1, 5}, {2, 2}, Save::Yes);
  const auto at = [&](MarkType kind, const char* name) {
    TextPosition place;
    EXPECT_TRUE(manager.findLabel(kind, name, place, Storage::Column)) << name;
    return place;
  };
  EXPECT_EQ(at(MarkType{6}, "at the end"), TextPosition(2, 2));
  EXPECT_EQ(at(MarkType{6}, "past it"), TextPosition(2, 2));
  EXPECT_EQ(at(MarkType{6}, "far past"), TextPosition(1, 70001));
  EXPECT_EQ(at(MarkType{0}, "other kind"), TextPosition(1, 5));
  manager.moveLabels(kinds, {1, 70001 - 65535}, {2, 3}, Save::Yes);
  EXPECT_EQ(at(MarkType{6}, "far past"), TextPosition(2, 3));
  manager.moveLabels(kinds, {1, 3}, {2, 4}, Save::Yes);
  EXPECT_EQ(at(MarkType{6}, "inside"), TextPosition(2, 4));
  EXPECT_THAT(manager.removed,
              testing::ElementsAre("6 at the end 1,5", "6 past it 1,5", "6 far past 1,4466", "6 inside 1,3"));
}

}  // namespace
}  // namespace vorn::test
