#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gmock/gmock.h>

#include <halvo/deque.h>
#include <vorn/editor/text_manager.h>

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
  int32_t column;  // -1 for a line label
  uint64_t serial;  // the order of the name index among labels of one name and storage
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
  static int32_t reported(int64_t line) { return static_cast<int32_t>(std::clamp<int64_t>(line + 1, INT_MIN, INT_MAX)); }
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
    const int order = std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                                   [](char x, char y) {
                                                     return static_cast<signed char>(x) < static_cast<signed char>(y);
                                                   })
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
    static const char* const kNames[] = {"a", "b", "ab", "B", "\xd0\xb6", "_a"};
    static constexpr int64_t kLines[] = {INT_MIN - 1LL, INT_MIN, -3, 0, 1, 1, 2, 3, 4, 90, INT_MAX - 2LL, INT_MAX - 1LL};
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
    EXPECT_THAT(manager.removed, testing::ElementsAre("6 " + kept + " 1,2", "6 " + kept + " 2,3", "21 " + kept + " 3,-1",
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
    }
  }
}

TEST_F(LabelQueriesTest, RemovalsByNameTakeTheLabelsOfAPlainModelInItsOrder) {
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
      bool removed = false;
      switch (random() % 4) {
        case 0:
          take([&](const Label& label) { return label.lineLabel == target.lineLabel; }, false);
          removed = manager.removeLabelsBy_Type_Name(MarkType{target.kind}, target.name.c_str(),
                                                     target.lineLabel ? Storage::Line : Storage::Column, Save::No,
                                                     true);
          break;
        case 1:
          if (target.lineLabel || !inText) continue;
          // At the column that the target is reported at: those past the line's end share it.
          take(
              [&](const Label& label) {
                return !label.lineLabel && label.line == target.line && removal(label) == removal(target);
              },
              true);
          removed = manager.removeLabelsBy_Type_Name_Str_Col(MarkType{target.kind}, target.name.c_str(), line,
                                                             std::stoi(removal(target).substr(removal(target).find(',') +
                                                                                              1)),
                                                             Save::No, true);
          break;
        case 2:
          if (!target.lineLabel || !inText) continue;
          take([&](const Label& label) { return label.lineLabel && label.line == target.line; }, true);
          removed = manager.removeLabelsBy_Type_Name_Str(MarkType{target.kind}, target.name.c_str(), line, Save::No,
                                                         true);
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

}  // namespace
}  // namespace vorn::test
