#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include <halvo/deque.h>
#include <halvo/list.h>
#include <halvo/set.h>
#include <tsu/utf8.h>
#include <vorn/base/io/failures.h>
#include <vorn/editor/text_manager.h>
#include <vorn/errors/exceptions.h>

#include "document.h"
#include "support/allocation_watch.h"
#include "support/list_storage.h"
#include "support/process_test.h"

namespace vorn::test {
namespace {

using Storage = TextManager::TypesOfLabelStorage;
using Strategy = TextManager::EraseLabelStrategy;
using Save = TextManager::SaveLabelInRedoUndo;

constexpr MarkType kForward{0};
constexpr MarkType kBackward{1};
constexpr MarkType kVanishing{6};
constexpr MarkType kLogged{10};
constexpr MarkType kSourceLine{20};
/// The key of the label log in a document that the text manager made.
constexpr GUID kOwnLog = "61b29174-bf86-4823-b351-59d45ca4349d"_guid;

/// Records the label hooks; `onAdded` may act on the manager from inside one.
class LabelManager : public TextManager {
 public:
  using TextManager::TextManager;

  void onAddRemoveLabel(bool added, TypesOfLabelStorage storage, MarkType kind, const char* name, int32_t line,
                        int32_t column) override {
    heard.push_back(std::string(added ? "+" : "-") + std::to_string(static_cast<int32_t>(storage)) + " " +
                    std::to_string(static_cast<int32_t>(kind)) + " " + name + " " + std::to_string(line) + "," +
                    std::to_string(column));
    announcing[std::to_string(static_cast<int32_t>(storage)) + " " + std::to_string(static_cast<int32_t>(kind)) + " " +
               name] += added ? 1 : -1;
    if (!added && onRemoved) onRemoved();
  }
  void onTextAreaRemoveLabel(MarkType kind, const char* name, int32_t line, int32_t column,
                             TypesOfLabelStorage storage) override {
    heard.push_back("gone " + std::to_string(static_cast<int32_t>(kind)) + " " + name + " " + std::to_string(line) +
                    "," + std::to_string(column) + " " + std::to_string(static_cast<int32_t>(storage)));
    --announcing[std::to_string(static_cast<int32_t>(storage)) + " " + std::to_string(static_cast<int32_t>(kind)) +
                 " " + name];
  }

  std::vector<std::string> take() {
    announcing.clear();
    return std::exchange(heard, {});
  }
  /// How many more labels of each storage, kind and text, as "storage kind text", the notices heard announce.
  std::map<std::string, int32_t> announced() const {
    std::map<std::string, int32_t> change = announcing;
    std::erase_if(change, [](const auto& entry) { return entry.second == 0; });
    return change;
  }

  std::vector<std::string> heard;
  std::map<std::string, int32_t> announcing;
  std::function<void()> onRemoved;
};

/// "line one" and `count` - 1 lines "some " with 0 to `widths` - 1 x's, every `crlfEvery`th after a CR LF, the others
/// after an LF.
std::u16string some_lines(int32_t count, int32_t crlfEvery, int32_t widths) {
  std::u16string text = u"line one";
  for (int32_t line = 1; line < count; ++line)
    text += (line % crlfEvery == 0 ? u"\r\nsome " : u"\nsome ") + std::u16string(line % widths, u'x');
  return text;
}

void read_labels(std::u16string_view stored, TextManager& manager) {
  read_text(stored, [&](IInPersistenceStorage* storage) { manager.deserializeLabels(storage); });
}

class LabelStoreTest : public ProcessTest {
 protected:
  /// Replaces (line, column)..(line, column) in an action of its own.
  void edit(TextPosition from, TextPosition to, const char16_t* text) {
    EditAction action(manager, DocActionType{1}, from, to, nullptr);
    manager.setSelectRange(from, to);
    manager.setSelectText(text, true);
  }
  void column(MarkType kind, const char* name, int32_t line, int32_t column) {
    ASSERT_TRUE(manager.insertColumnLabel(kind, name, line, column, Strategy::Never, false));
  }
  /// Where the label is, as "line,column", or "none".
  std::string at(MarkType kind, const char* name, Storage storage = Storage::Column) {
    TextPosition place;
    if (!manager.findLabel(kind, name, place, storage)) return "none";
    return std::to_string(place.line) + "," + std::to_string(place.column);
  }
  bool undo() {
    TextPosition start, stop;
    return manager.undo(start, stop, nullptr, nullptr);
  }
  bool redo() {
    TextPosition start, stop;
    return manager.redo(start, stop, nullptr, nullptr);
  }
  /// "ab\ncd" with the logged column label "k" at (2, 2), added in an undoable action.
  void loadWithLoggedLabel() {
    manager.load(u"ab\ncd");
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    column(kLogged, "k", 2, 2);
  }
  /// Makes every commit of the document fail, or stops that.
  void refuseCommits(bool refuse) {
    if (!refuse) {
      unadvise(manager.getRichDocument(), IRichDocumentSink::kIid, std::exchange(refusalCookie_, 0));
      return;
    }
    refusal_ = make<DocumentSink>();
    refusal_->reaction = [](Event event) {
      if (event == Event::ActionClosing) throw_illegal_state(u"refused");
    };
    refusalCookie_ = advise(manager.getRichDocument(), IRichDocumentSink::kIid, refusal_.get());
  }
  /// Runs `body` while another sink, advised after the text manager's, reacts to the document's events.
  void withSink(std::function<void(Event)> reaction, const std::function<void()>& body) {
    auto sink = make<DocumentSink>();
    sink->reaction = std::move(reaction);
    const uint32_t cookie = advise(manager.getRichDocument(), IRichDocumentSink::kIid, sink.get());
    body();
    unadvise(manager.getRichDocument(), IRichDocumentSink::kIid, cookie);
  }
  std::u16string text() { return text_of(manager); }
  /// The text and, sorted, every label of `kinds` as "kind name L|C line,column".
  struct Kept {
    std::u16string text;
    std::vector<std::string> labels;
    bool operator==(const Kept&) const = default;
  };
  Kept kept(const TextManager::MarkTypes& kinds) {
    TextManager::LabelArray lines, columns;
    manager.getLabelsPosition(kinds, lines, columns, {1, 0}, {INT32_MAX, INT32_MAX}, false);
    Kept now{text(), {}};
    for (const auto* set : {&lines, &columns}) {
      for (const LabelData& label : *set) {
        now.labels.push_back(std::to_string(static_cast<int32_t>(label.getLabelType())) + " " + label.getLabel() +
                             (set == &lines ? " L " : " C ") + std::to_string(label.line) + "," +
                             std::to_string(label.column));
      }
    }
    std::sort(now.labels.begin(), now.labels.end());
    return now;
  }
  /// How many labels of each storage, kind and text there are, as "storage kind text".
  using Census = std::map<std::string, int32_t>;
  Census census() {
    TextManager::MarkTypes kinds;
    for (int32_t kind = 0; kind < 26; ++kind) kinds.insert(MarkType{kind});
    TextManager::LabelArray lines, columns;
    manager.getLabelsPosition(kinds, lines, columns, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, false);
    Census count;
    for (const auto* set : {&lines, &columns}) {
      for (const LabelData& label : *set)
        ++count[(set == &lines ? "1 " : "2 ") + std::to_string(static_cast<int32_t>(label.getLabelType())) + " " +
                label.getLabel()];
    }
    return count;
  }
  /// Expects the notices heard since the last take() to announce, for each storage, kind and text, as many more
  /// labels as there are now than `before`; takes them.
  void expectAnnounced(const Census& before, const std::string& step) {
    Census change = census();
    for (const auto& [label, count] : before) change[label] -= count;
    std::erase_if(change, [](const auto& entry) { return entry.second == 0; });
    EXPECT_EQ(manager.announced(), change) << step << ": " << testing::PrintToString(manager.heard);
    manager.take();
  }
  static std::string print(const Kept& kept) {
    std::string out;
    for (const std::string& label : kept.labels) out += label + "; ";
    return out;
  }

  LabelManager manager;

 private:
  InterfacePtr<DocumentSink> refusal_;
  uint32_t refusalCookie_ = 0;
};

TEST_F(LabelStoreTest, ColumnLabelsFollowEditsAsTheirKindsSay) {
  struct Case {
    const char* what;
    MarkType kind;
    TextPosition label;
    TextPosition from;
    TextPosition to;
    const char16_t* text;
    const char* expected;
  };
  const Case cases[] = {
      {"insertion at the label", kVanishing, {1, 3}, {1, 3}, {1, 3}, u"xy", "1,5"},
      {"insertion before, on another line", kVanishing, {2, 2}, {1, 1}, {1, 1}, u"q\n", "3,2"},
      {"backward, at the start of a replacement", kBackward, {1, 3}, {1, 3}, {1, 5}, u"Z", "1,2"},
      {"backward, at the start of a line", kBackward, {2, 1}, {2, 1}, {2, 3}, u"", "1,6"},
      {"backward, on the first line's start", kBackward, {1, 1}, {1, 1}, {1, 2}, u"", "none"},
      {"forward, inside a replacement", kForward, {1, 3}, {1, 2}, {1, 5}, u"XY", "1,4"},
      {"forward, at the end of the text", kForward, {2, 3}, {2, 3}, {2, 4}, u"", "none"},
      {"no direction, under a deletion", kVanishing, {1, 2}, {1, 1}, {1, 3}, u"", "none"},
      {"split before the label", kVanishing, {1, 4}, {1, 2}, {1, 2}, u"\n", "2,3"},
      {"split at the label", kVanishing, {1, 3}, {1, 3}, {1, 3}, u"\n", "2,1"},
      {"join of its line", kVanishing, {2, 2}, {1, 6}, {2, 1}, u"", "1,7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    manager.load(u"abcde\nfgh");
    column(c.kind, "L", c.label.line, c.label.column);
    edit(c.from, c.to, c.text);
    EXPECT_EQ(at(c.kind, "L"), c.expected);
  }
}

TEST_F(LabelStoreTest, ReportsLabelsThatGoWithTheirText) {
  manager.load(u"abc\ndef");
  column(kVanishing, "v", 2, 2);
  manager.take();
  edit({1, 3}, {2, 3}, u"");
  EXPECT_THAT(manager.take(), testing::ElementsAre("gone 6 v 2,2 2"));
}

TEST_F(LabelStoreTest, AKeptLabelThatOneEditCarriesForwardOntoAnotherLineGoesWhereNoCharacterIs) {
  // The edit first carries the label to the end of the replacing text on its line, then, as the line ends are put
  // right, onto the next line, past that line's end; a label kept with the undo steps moves there under a new
  // record, and is still checked.
  constexpr MarkType kKeptForward{23};
  manager.load(u"ab\r\ncd\nef");
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    column(kKeptForward, "k", 1, 4);
  }
  manager.take();
  edit({1, 4}, {2, 4}, u"\r");
  EXPECT_EQ(text(), u"ab\r\ref");
  EXPECT_EQ(at(kKeptForward, "k"), "none");
  EXPECT_THAT(manager.take(), testing::ElementsAre("gone 23 k 2,2 2"));
  ASSERT_TRUE(undo());
  EXPECT_EQ(at(kKeptForward, "k"), "1,4");
}

TEST_F(LabelStoreTest, LineLabelsStayWithTheirLines) {
  manager.load(u"a\nb\nc");
  ASSERT_TRUE(manager.insertStringLabel(kVanishing, "s", 2, true));
  EXPECT_FALSE(manager.insertStringLabel(kVanishing, "s", 4, true));
  edit({1, 1}, {1, 1}, u"x\ny\n");
  EXPECT_EQ(at(kVanishing, "s", Storage::Line), "4,1");
  edit({3, 2}, {4, 1}, u"");  // the line joins the one above
  EXPECT_EQ(at(kVanishing, "s", Storage::Line), "3,1");
  // Unique: the label moves instead of a second one being added.
  ASSERT_TRUE(manager.insertStringLabel(kVanishing, "s", 1, true));
  TextPosition place;
  EXPECT_FALSE(manager.findLabelInLine(kVanishing, "s", 3, place, Storage::Line));
  EXPECT_TRUE(manager.findLabelInLine(kVanishing, "s", 1, place, Storage::Line));
}

TEST_F(LabelStoreTest, SourceLineMarksFollowInsertedLines) {
  manager.load(u"a\nb\nc");
  manager.markStartsOfEachLine(kSourceLine);
  ASSERT_TRUE(manager.insertLine(1, u"x\n"));
  int32_t current = 0;
  ASSERT_TRUE(manager.getCurrentLineNoBySrcLineNo(3, current));
  EXPECT_EQ(current, 4);
  halvo::Set<int32_t> sources;
  EXPECT_TRUE(manager.getSrcLineNoByCurrentLineNo(2, sources));
  EXPECT_THAT(sources, testing::ElementsAre(1));
  EXPECT_FALSE(manager.getSrcLineNoByCurrentLineNo(1, sources));
  // Undo takes the marks back with the line.
  edit({4, 1}, {4, 1}, u"y\n");
  ASSERT_TRUE(manager.getCurrentLineNoBySrcLineNo(3, current));
  EXPECT_EQ(current, 5);
  ASSERT_TRUE(undo());
  ASSERT_TRUE(manager.getCurrentLineNoBySrcLineNo(3, current));
  EXPECT_EQ(current, 4);
  ASSERT_TRUE(redo());
  ASSERT_TRUE(manager.getCurrentLineNoBySrcLineNo(3, current));
  EXPECT_EQ(current, 5);
}

TEST_F(LabelStoreTest, LabelsFollowInsertedAndDeletedLinesAsAPlainModelDoes) {
  // Enough lines that their labels fall into many groups: a source-line mark on each, and on some a line label that
  // goes with its text and a logged column label. Lines are inserted anywhere and deleted where they hold no named
  // label, each in an action of its own, and undone and redone; the model keeps what each line holds.
  struct Line {
    std::vector<int32_t> sources;
    std::vector<std::string> names;  // "v..." line labels, "k..." column labels at column 1
  };
  constexpr int32_t kLines = 1500;
  std::u16string text = u"line";
  for (int32_t line = 1; line < kLines; ++line) text += u"\nline";
  manager.load(text.c_str());
  manager.markStartsOfEachLine(kSourceLine);
  std::vector<Line> model(kLines);
  std::mt19937 random(12);
  for (int32_t i = 0; i < 300; ++i) {
    const int32_t line = static_cast<int32_t>(random() % kLines);
    const std::string name = (i % 2 == 0 ? "v" : "k") + std::to_string(i);
    if (i % 2 == 0) {
      ASSERT_TRUE(manager.insertStringLabel(kVanishing, name.c_str(), line + 1, false));
    } else {
      column(kLogged, name.c_str(), line + 1, 1);
    }
    model[static_cast<size_t>(line)].names.push_back(name);
  }
  for (int32_t line = 0; line < kLines; ++line) model[static_cast<size_t>(line)].sources.push_back(line + 1);

  const auto check = [&](int32_t step) {
    ASSERT_EQ(manager.getLinesCount(), static_cast<int32_t>(model.size())) << step;
    for (size_t line = 0; line < model.size(); ++line) {
      const std::string expected = std::to_string(line + 1) + ",1";
      for (const int32_t source : model[line].sources) {
        int32_t current = 0;
        ASSERT_TRUE(manager.getCurrentLineNoBySrcLineNo(source, current)) << step;
        ASSERT_EQ(current, static_cast<int32_t>(line + 1)) << "source " << source << " at step " << step;
      }
      for (const std::string& name : model[line].names) {
        const bool lineLabel = name[0] == 'v';
        ASSERT_EQ(at(lineLabel ? kVanishing : kLogged, name.c_str(), lineLabel ? Storage::Line : Storage::Column),
                  expected)
            << name << " at step " << step;
      }
    }
  };

  std::vector<std::vector<Line>> undone;
  std::vector<std::vector<Line>> redone;
  for (int32_t step = 0; step < 400; ++step) {
    const uint32_t choice = random() % 10;
    if (choice == 0 && !undone.empty()) {
      ASSERT_TRUE(undo());
      redone.push_back(std::exchange(model, undone.back()));
      undone.pop_back();
    } else if (choice == 1 && !redone.empty()) {
      ASSERT_TRUE(redo());
      undone.push_back(std::exchange(model, redone.back()));
      redone.pop_back();
    } else {
      const auto line = static_cast<size_t>(random() % model.size());
      std::vector<Line> before = model;
      if (choice < 6) {
        edit({static_cast<int32_t>(line + 1), 1}, {static_cast<int32_t>(line + 1), 1}, u"x\n");
        model.insert(model.begin() + static_cast<ptrdiff_t>(line), Line{});
      } else {
        if (line + 1 == model.size() || !model[line].names.empty()) continue;
        {
          EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
          ASSERT_TRUE(manager.deleteLine(static_cast<int32_t>(line + 1)));
        }
        // The marks of a deleted line go on to the next one.
        auto& next = model[line + 1].sources;
        next.insert(next.begin(), model[line].sources.begin(), model[line].sources.end());
        model.erase(model.begin() + static_cast<ptrdiff_t>(line));
      }
      undone.push_back(std::move(before));
      redone.clear();
    }
    if (step % 20 == 0) check(step);
  }
  check(-1);
}

TEST_F(LabelStoreTest, UndoAndRedoBringKeptLabelsBackAsTheyWereOverRandomEdits) {
  // Labels that undo keeps, of each direction, on lines and on columns, through random edits, label moves and
  // removals, some in one action together, undone and redone at random: every undo and redo gives back exactly the
  // labels and text that were there before and after its action. Labels that undo doesn't keep lie beside them, some
  // lines hold crowds of kept labels, some actions are cancelled, and some label changes come between actions, where
  // the next action takes them in or an undo or redo drops them. Now and then the history is cleared, or ended by an
  // action that can't be undone.
  constexpr MarkType kKept[] = {kLogged, kSourceLine, MarkType{23}, MarkType{22}};
  const TextManager::MarkTypes kinds(std::begin(kKept), std::end(kKept));
  using State = Kept;
  const auto state = [&] { return kept(kinds); };

  for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    // Short texts, where the edits meet often, and long ones, whose labels fall into several groups; lines end in
    // each style, so that edits that meet line ends put them right as well.
    const int32_t lines = seed % 2 == 0 ? 40 : 600;
    std::u16string initial = u"line one";
    for (int32_t line = 1; line < lines; ++line)
      initial += (line % 5 == 0   ? u"\r\nsome text "
                  : line % 5 == 1 ? u"\rsome text "
                                  : u"\nsome text ") +
                 std::u16string(line % 7, u'x');
    manager.load(initial.c_str());
    {
      EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      manager.markStartsOfEachLine(kSourceLine);
    }
    const auto pick = [&](uint32_t n) { return static_cast<int32_t>(random() % std::max(n, 1u)); };
    const auto place = [&] {
      const int32_t line = pick(static_cast<uint32_t>(manager.getLinesCount())) + 1;
      return TextPosition{line, pick(static_cast<uint32_t>(manager.getLineLength(line, false) + 1)) + 1};
    };
    bool crowded = false;
    const auto step = [&](bool labelsOnly) {
      const int32_t choice = labelsOnly ? pick(4) : pick(10);
      const MarkType kind = kKept[pick(std::size(kKept))];
      const std::string name = "n" + std::to_string(pick(12));
      if (choice == 0) {
        // Column 0 is no column: a namesake that a kind keeps one of for its text becomes a line label there.
        const TextPosition at = place();
        column(kind, name.c_str(), at.line, pick(6) == 0 ? 0 : at.column);
      } else if (choice == 1) {
        manager.insertStringLabel(kind, name.c_str(), place().line, pick(2) == 0);
      } else if (choice == 2) {
        manager.removeLabelsBy_Type_Name(kind, name.c_str(), pick(2) == 0 ? Storage::Line : Storage::Column,
                                         Save::ByKind, true);
      } else if (choice == 3) {
        static constexpr MarkType kNotKept[] = {kForward, kBackward, kVanishing, MarkType{9}};
        const TextPosition at = place();
        const MarkType other = kNotKept[pick(std::size(kNotKept))];
        if (pick(2) == 0) {
          column(other, name.c_str(), at.line, at.column);
        } else {
          manager.insertStringLabel(other, name.c_str(), at.line, false);
        }
      } else if (choice == 4 && !crowded) {
        // A crowd of kept labels on one line.
        crowded = true;
        const int32_t line = place().line;
        for (int32_t n = 0; n < 200; ++n) {
          column(kKept[n % std::size(kKept)], ("c" + std::to_string(n)).c_str(), line,
                 pick(static_cast<uint32_t>(manager.getLineLength(line, false) + 1)) + 1);
        }
      } else if (choice == 5) {
        TextPosition from = place(), to = place();
        if (to < from) std::swap(from, to);
        manager.setSelectRange(from, to);
        manager.setSelectText(u"", true);
      } else if (choice == 6 && manager.getLinesCount() > 2) {
        manager.deleteLine(place().line);
      } else {
        static const char16_t* const kTexts[] = {u"x", u"a\n", u"\n", u"p\nq\nr", u"\n\n", u"\r", u"a\rb", u"\r\n"};
        const TextPosition at = place();
        manager.setSelectNULL(at);
        manager.setSelectText(kTexts[pick(std::size(kTexts))], true);
      }
    };

    std::vector<std::pair<State, State>> undone;  // before and after each action
    std::vector<std::pair<State, State>> redone;
    // The labels as they were before the changes made since the last action, which wait for the next one.
    std::optional<State> waiting;
    for (int32_t i = 0; i < 300; ++i) {
      const int32_t choice = pick(12);
      const Census before = census();
      manager.take();
      if (choice < 2 && !undone.empty()) {
        waiting.reset();
        ASSERT_TRUE(undo()) << i;
        expectAnnounced(before, "undo at " + std::to_string(i));
        ASSERT_EQ(state(), undone.back().first)
            << "undo at " << i << ": " << print(state()) << " | " << print(undone.back().first);
        redone.push_back(undone.back());
        undone.pop_back();
      } else if (choice < 4 && !redone.empty()) {
        waiting.reset();
        ASSERT_TRUE(redo()) << i;
        expectAnnounced(before, "redo at " + std::to_string(i));
        ASSERT_EQ(state(), redone.back().second)
            << "redo at " << i << ": " << print(state()) << " | " << print(redone.back().second);
        undone.push_back(redone.back());
        redone.pop_back();
      } else if (choice == 4) {
        if (!waiting) waiting = state();
        step(true);
      } else if (choice == 11 && pick(4) == 0) {
        // The history goes: cleared, or by an action that can't be undone.
        if (pick(2) == 0) {
          manager.clearRedoUndo();
        } else {
          IRichDocument& document = *manager.getRichDocument();
          document.openAction(false);
          step(false);
          document.closeAction();
          waiting.reset();
        }
        undone.clear();
        redone.clear();
      } else {
        State earlier = waiting ? *std::exchange(waiting, std::nullopt) : state();
        const bool cancelled = choice == 5;
        Census beforeCancel;
        {
          EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
          for (int32_t n = pick(3) == 0 ? 3 : 1; n > 0; --n) step(false);
          action.setResultState(!cancelled);
          beforeCancel = census();
          manager.take();
        }
        if (cancelled) {
          expectAnnounced(beforeCancel, "cancel at " + std::to_string(i));
          ASSERT_EQ(state(), earlier) << "cancel at " << i << ": " << print(state()) << " | " << print(earlier);
        } else {
          undone.emplace_back(std::move(earlier), state());
          redone.clear();
        }
      }
    }
  }
}

TEST_F(LabelStoreTest, UndoBringsBackKeptLabelsTakenAwayBehindLongHistoriesOfLineShifts) {
  // Long histories of actions that insert, delete, join and split lines or type into them, so that the kept labels of
  // earlier actions go through many line shifts, among actions that take many of them away at once: removed by kind,
  // taken along or away with a deleted block of lines, which brings the lines below down first, or put on other lines,
  // some after lines shifted in the same action, some between actions. Undone and redone in runs, and cancelled: every
  // step gives back the labels of before or after its action.
  constexpr MarkType kKept[] = {kLogged, kSourceLine, MarkType{23}, MarkType{22}};
  const TextManager::MarkTypes kinds(std::begin(kKept), std::end(kKept));
  for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const auto pick = [&](uint32_t n) { return static_cast<int32_t>(random() % std::max(n, 1u)); };
    manager.load(some_lines(60, 3, 4).c_str());
    int32_t serial = 0;
    const auto line = [&] { return pick(static_cast<uint32_t>(manager.getLinesCount())) + 1; };
    const auto label = [&] {
      const MarkType kind = kKept[pick(std::size(kKept))];
      const std::string name = "n" + std::to_string(serial++ % 40);
      const int32_t at = line();
      if (pick(3) == 0) {
        manager.insertStringLabel(kind, name.c_str(), at, pick(2) == 0);
      } else {
        column(kind, name.c_str(), at, pick(static_cast<uint32_t>(manager.getLineLength(at, false) + 1)) + 1);
      }
    };
    const auto labelMany = [&] {
      manager.markStartsOfEachLine(kSourceLine);
      for (int32_t n = pick(30); n > 0; --n) label();
    };
    const auto shiftLines = [&] {
      const int32_t at = line();
      switch (pick(4)) {
        case 0:
          manager.insertLine(at, WString(pick(2) == 0 ? u"new\n" : u"two\nnew\n"));
          break;
        case 1:
          if (manager.getLinesCount() > 3) manager.deleteLine(at);
          break;
        case 2:
          // Joins the line to the one before it.
          if (at > 1) {
            manager.setSelectRange({at - 1, manager.getLineLength(at - 1, false) + 1}, {at, 1});
            manager.setSelectText(u"", true);
          }
          break;
        default:
          manager.setSelectNULL(at, pick(static_cast<uint32_t>(manager.getLineLength(at, false) + 1)) + 1);
          manager.setSelectText(pick(2) == 0 ? u"\n" : u"yy", true);
      }
    };
    const auto takeMany = [&] {
      switch (pick(3)) {
        case 0:
          manager.removeLabelsBy_Type(kKept[pick(std::size(kKept))], Save::ByKind, true);
          break;
        case 1: {
          const int32_t from = line();
          const int32_t to = std::min(from + pick(12) + 1, manager.getLinesCount());
          manager.setSelectRange({from, pick(3) + 1}, {to, 1});
          manager.setSelectText(pick(2) == 0 ? u"" : u"q\n", true);
          break;
        }
        default:
          for (int32_t n = pick(10) + 1; n > 0; --n) {
            const std::string name = "n" + std::to_string(pick(40));
            manager.insertStringLabel(kKept[pick(std::size(kKept))], name.c_str(), line(), true);
            const int32_t at = line();
            column(kLogged, name.c_str(), at, pick(static_cast<uint32_t>(manager.getLineLength(at, false) + 1)) + 1);
          }
      }
    };
    {
      EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      labelMany();
    }
    std::vector<std::pair<Kept, Kept>> undone, redone;  // before and after each action
    std::optional<Kept> waiting;
    // Undoes, or redoes, up to `n` actions, each of which gives back the labels of before, or after, it.
    const auto stepThrough = [&](bool back, int32_t n, int32_t i) {
      auto& from = back ? undone : redone;
      auto& to = back ? redone : undone;
      for (; n > 0 && !from.empty(); --n) {
        waiting.reset();
        const Census counted = census();
        manager.take();
        ASSERT_TRUE(back ? undo() : redo()) << i;
        expectAnnounced(counted, (back ? "undo at " : "redo at ") + std::to_string(i));
        const Kept& expected = back ? from.back().first : from.back().second;
        ASSERT_EQ(kept(kinds), expected) << (back ? "undo at " : "redo at ") << i << ": " << print(kept(kinds)) << " | "
                                         << print(expected);
        to.push_back(from.back());
        from.pop_back();
      }
    };
    for (int32_t i = 0; i < 400; ++i) {
      const int32_t choice = pick(20);
      if (choice < 5) {
        ASSERT_NO_FATAL_FAILURE(stepThrough(choice < 3, pick(8) + 1, i));
      } else if (choice == 5) {
        // Between actions: the next action takes the change in, and an undo or redo drops it.
        if (!waiting) waiting = kept(kinds);
        if (pick(2) == 0) {
          manager.removeLabelsBy_Type(kKept[pick(std::size(kKept))], Save::ByKind, true);
        } else {
          label();
        }
      } else {
        Kept before = waiting ? *std::exchange(waiting, std::nullopt) : kept(kinds);
        const bool cancelled = pick(6) == 0;
        Census counted;
        {
          EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
          if (choice < 13) {
            shiftLines();
          } else if (choice < 17) {
            for (int32_t n = pick(3); n > 0; --n) shiftLines();
            takeMany();
          } else {
            labelMany();
          }
          action.setResultState(!cancelled);
          if (cancelled) counted = census();
          manager.take();
        }
        if (cancelled) {
          expectAnnounced(counted, "cancel at " + std::to_string(i));
          ASSERT_EQ(kept(kinds), before) << "cancel at " << i << ": " << print(kept(kinds)) << " | " << print(before);
        } else {
          undone.emplace_back(std::move(before), kept(kinds));
          redone.clear();
        }
      }
    }
  }
}

TEST_F(LabelStoreTest, EveryLabelFollowsEditsUndoRedoAndCancelsAsAPlainModelOfTheRulesDoes) {
  // The model hears the document's change records itself and moves its labels by the rules of their kinds: every
  // label on an edit, only those that undo doesn't keep on an undo, redo or cancel, which put the kept ones back as
  // they were before or after their action. Labels of each direction, on lines and columns, crowded on a few lines.
  struct Label {
    int32_t kind;
    std::string name;
    int64_t line;    // from 0
    int32_t column;  // from 0, -1 for a line label
    bool operator==(const Label&) const = default;
    bool operator<(const Label& other) const { return name < other.name; }
  };
  using Labels = std::vector<Label>;
  constexpr int32_t kKinds[] = {0, 1, 6, 9, 10, 22, 23};
  const auto logged = [](int32_t kind) {
    return (TextManager::getLabelDirection(MarkType{kind}) & TextManager::kSavedInUndo) != 0;
  };
  IRichDocument& document = *manager.getRichDocument();
  Labels model;
  const auto follow = [&](const Change* changes, uint64_t count, bool replay) {
    const auto considered = [&](const Label& label) { return !replay || !logged(label.kind); };
    std::vector<std::string> endOfLine, check, gone;
    const auto find = [&](const std::string& name) {
      return std::find_if(model.begin(), model.end(), [&](const Label& l) { return l.name == name; });
    };
    const auto shift = [&](int64_t from, int64_t delta) {
      for (Label& label : model)
        if (considered(label) && label.line >= from) label.line += delta;
    };
    const auto displace = [&](Label& label, std::optional<std::pair<int64_t, int32_t>> back, bool toEnd, int64_t line,
                              int32_t column) {
      const uint32_t flags = TextManager::getLabelDirection(MarkType{label.kind});
      if ((flags & TextManager::kMovesBackward) && back) {
        std::tie(label.line, label.column) = *back;
        if (toEnd) endOfLine.push_back(label.name);
      } else if (!(flags & TextManager::kMovesBackward) && (flags & TextManager::kMovesForward)) {
        label.line = line;
        label.column = column;
        check.push_back(label.name);
      } else {
        gone.push_back(label.name);
        label.line = INT64_MIN;  // out of every later change's reach
      }
    };
    for (const Change& change : std::span(changes, count)) {
      const auto L = static_cast<int64_t>(change.line);
      const auto a = static_cast<int32_t>(change.arg1);
      if (change.kind == ChangeKind::LineSplit) {
        std::vector<Label*> moving;
        for (Label& label : model)
          if (considered(label) && label.line == L && label.column >= a) moving.push_back(&label);
        shift(L + 1, 1);
        for (Label* label : moving) {
          label->line = L + 1;
          label->column -= a;
        }
      } else if (change.kind == ChangeKind::LinesJoined) {
        for (Label& label : model)
          if (considered(label) && label.line == L && label.column >= 0) label.column += a;
        shift(L, -1);
      } else if (change.kind == ChangeKind::TextReplaced) {
        const auto e = static_cast<int32_t>(change.arg2);
        const auto e2 = static_cast<int32_t>(change.arg3);
        for (Label& label : model) {
          if (!considered(label) || label.line != L || label.column < a) continue;
          if (label.column >= e) {
            label.column += e2 - e;
          } else if (a > 0) {
            displace(label, std::pair{L, a - 1}, false, L, e2);
          } else if (L > 0) {
            displace(label, std::pair{L - 1, label.column}, true, L, e2);
          } else {
            displace(label, std::nullopt, false, L, e2);
          }
        }
      } else if (change.kind == ChangeKind::LinesReplaced) {
        const auto o = static_cast<int64_t>(change.arg1);
        const auto n = static_cast<int64_t>(change.arg2);
        std::vector<Label*> replaced;
        for (Label& label : model)
          if (considered(label) && label.line >= L && label.line < o) replaced.push_back(&label);
        shift(o, n - o);
        for (Label* label : replaced) {
          const auto back = L > 0 ? std::optional(std::pair{L - 1, label->column}) : std::nullopt;
          displace(*label, back, label->column >= 0, n, label->column < 0 ? -1 : 0);
        }
      }
    }
    const uint64_t lines = document.getLineCount();
    const auto inText = [&](int64_t line) { return line >= 0 && static_cast<uint64_t>(line) < lines; };
    for (const std::string& name : endOfLine) {
      const auto label = find(name);
      if (label == model.end() || label->line == INT64_MIN) continue;
      uint64_t content = 0;
      if (inText(label->line)) document.getLineLength(static_cast<uint64_t>(label->line), &content);
      label->column = static_cast<int32_t>(content);
    }
    for (const std::string& name : check) {
      const auto label = find(name);
      if (label == model.end() || label->line == INT64_MIN) continue;
      if (!inText(label->line) ||
          (label->column >= 0 &&
           document.getLineLength(static_cast<uint64_t>(label->line), nullptr) <= static_cast<uint64_t>(label->column)))
        gone.push_back(name);
    }
    std::erase_if(model,
                  [&](const Label& label) { return std::find(gone.begin(), gone.end(), label.name) != gone.end(); });
  };
  const auto keptOf = [&](const Labels& labels) {
    Labels kept;
    std::copy_if(labels.begin(), labels.end(), std::back_inserter(kept),
                 [&](const Label& l) { return logged(l.kind); });
    return kept;
  };
  // Puts the kept labels of `kept` in the place of the model's.
  const auto restore = [&](const Labels& kept) {
    std::erase_if(model, [&](const Label& label) { return logged(label.kind); });
    model.insert(model.end(), kept.begin(), kept.end());
  };
  auto hearing = make<DocumentSink>();
  hearing->reaction = [&](Event event) {
    const std::vector<Change> changes = hearing->take().back().changes;
    if (event == Event::Changed) follow(changes.data(), changes.size(), false);
    if (event == Event::Undone || event == Event::Redone || event == Event::ActionCancelled)
      follow(changes.data(), changes.size(), true);
  };
  const uint32_t cookie = advise(&document, IRichDocumentSink::kIid, hearing.get());

  const auto labels = [&] {
    TextManager::LabelArray lines, columns;
    TextManager::MarkTypes kinds;
    for (const int32_t kind : kKinds) kinds.insert(MarkType{kind});
    manager.getLabelsPosition(kinds, lines, columns, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, false);
    // Listed kind by kind, and by text within a kind: each name is a label of its own here.
    const auto byName = [](const LabelData& a, const LabelData& b) {
      return std::pair(a.getLabelType(), std::string_view(a.getLabel())) <
             std::pair(b.getLabelType(), std::string_view(b.getLabel()));
    };
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end(), byName));
    EXPECT_TRUE(std::is_sorted(columns.begin(), columns.end(), byName));
    Labels now;
    for (const LabelData& label : lines)
      now.push_back({static_cast<int32_t>(label.getLabelType()), label.getLabel(), label.line, -1});
    for (const LabelData& label : columns)
      now.push_back({static_cast<int32_t>(label.getLabelType()), label.getLabel(), label.line - 1, label.column - 1});
    std::sort(now.begin(), now.end());
    return now;
  };
  const auto print = [](const Labels& set) {
    std::string out;
    for (const Label& l : set)
      out +=
          std::to_string(l.kind) + " " + l.name + " " + std::to_string(l.line) + "," + std::to_string(l.column) + "; ";
    return out;
  };

  for (const uint32_t seed :
       {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 65u, 90u, 103u, 114u, 149u, 155u, 189u, 407u, 481u, 1119u, 2011u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const auto pick = [&](uint32_t n) { return static_cast<int32_t>(random() % std::max(n, 1u)); };
    manager.load(some_lines(12, 4, 5).c_str());
    model.clear();
    int32_t serial = 0;
    const auto place = [&] {
      // An empty text is one empty line, which takes line labels; line 0 takes none.
      const int32_t lines = std::max(manager.getLinesCount(), 1);
      const int32_t line = pick(3) == 0 ? std::min(pick(2) + 1, lines) : pick(static_cast<uint32_t>(lines)) + 1;
      return TextPosition{line, pick(static_cast<uint32_t>(manager.getLineLength(line, false) + 1)) + 1};
    };
    const auto step = [&](bool labelsOnly) {
      const int32_t choice = pick(labelsOnly ? 5 : 10);
      // An empty text takes no labels and gives none up.
      if (choice <= 4 && text().empty()) return;
      if (choice < 3) {
        const int32_t kind = kKinds[pick(std::size(kKinds))];
        const std::string name = "n" + std::to_string(serial++);
        const TextPosition at = place();
        if (choice == 0) {
          ASSERT_TRUE(manager.insertStringLabel(MarkType{kind}, name.c_str(), at.line, false));
          model.push_back({kind, name, at.line - 1, -1});
        } else {
          column(MarkType{kind}, name.c_str(), at.line, at.column);
          model.push_back({kind, name, at.line - 1, at.column - 1});
        }
      } else if (choice == 3 && !model.empty()) {
        const Label label = model[static_cast<size_t>(pick(static_cast<uint32_t>(model.size())))];
        ASSERT_TRUE(manager.removeLabelsBy_Type_Name(MarkType{label.kind}, label.name.c_str(),
                                                     label.column < 0 ? Storage::Line : Storage::Column, Save::ByKind,
                                                     false));
        std::erase(model, label);
      } else if (choice == 4 && !model.empty()) {
        // Moved by putting it again: a line label that is unique, or a column label of a kind that keeps one per
        // text, on its own line or another.
        Label& label = model[static_cast<size_t>(pick(static_cast<uint32_t>(model.size())))];
        TextPosition at = place();
        if (label.column < 0) {
          ASSERT_TRUE(manager.insertStringLabel(MarkType{label.kind}, label.name.c_str(), at.line, true));
          label.line = at.line - 1;
        } else if (label.kind >= 10 && label.kind <= 15 && label.line >= 0 && label.line < manager.getLinesCount()) {
          if (pick(2) == 0) {
            const auto line = static_cast<int32_t>(label.line + 1);
            at = {line, pick(static_cast<uint32_t>(manager.getLineLength(line, false) + 1)) + 1};
          }
          // Column 0 is no column: the label becomes a line label there.
          if (pick(4) == 0) at.column = 0;
          column(MarkType{label.kind}, label.name.c_str(), at.line, at.column);
          label.line = at.line - 1;
          label.column = at.column - 1;
        }
      } else if (choice == 5) {
        TextPosition from = place(), to = place();
        if (to < from) std::swap(from, to);
        static const char16_t* const kTexts[] = {u"", u"q", u"a\nb", u"\n"};
        manager.setSelectRange(from, to);
        manager.setSelectText(kTexts[pick(std::size(kTexts))], true);
      } else if (choice == 6 && manager.getLinesCount() > 3) {
        manager.deleteLine(place().line);
      } else if (choice >= 6) {
        static const char16_t* const kTexts[] = {u"x", u"a\n", u"\n", u"p\nq\nr", u"\r", u"\r\n", u"yy"};
        manager.setSelectNULL(place());
        manager.setSelectText(kTexts[pick(std::size(kTexts))], true);
      }
    };
    if (seed % 2 == 0) {
      // Crowds on a few lines, of more labels than one group of the line index holds.
      const int32_t lines = manager.getLinesCount();
      EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      for (int32_t n = 0; n < 700; ++n) {
        const int32_t kind = kKinds[n % std::size(kKinds)];
        const std::string name = "c" + std::to_string(n);
        const int32_t line = n % 3 == 0 ? pick(static_cast<uint32_t>(lines)) + 1 : 2 + n % 2;
        const int32_t at = pick(static_cast<uint32_t>(manager.getLineLength(line, false) + 1)) + 1;
        column(MarkType{kind}, name.c_str(), line, at);
        model.push_back({kind, name, line - 1, at - 1});
      }
    }
    // Whether the set holds the label in its storage: a label that changes storage is taken away from one and
    // brought to the other.
    const auto among = [](const Labels& set, const Label& label) {
      return std::any_of(set.begin(), set.end(),
                         [&](const Label& l) { return l.name == label.name && (l.column < 0) == (label.column < 0); });
    };
    // The notices of an undo, redo or cancel: each label that it took away, and each that it brought back, with the
    // place where it landed. Every name is a label of its own. Here alone the store goes further than its log: the
    // log would announce a label brought back where its record stood as it came back, before the step's later
    // records and shifts moved it on; the store announces it where the whole step leaves it.
    const auto notices = [&](const Labels& before, const Labels& after) {
      std::vector<std::string> expected;
      for (const Label& label : before)
        if (!among(after, label))
          expected.push_back("-" + std::to_string(label.column < 0 ? 1 : 2) + " " + std::to_string(label.kind) + " " +
                             label.name);
      for (const Label& label : after) {
        if (among(before, label)) continue;
        expected.push_back("+" + std::to_string(label.column < 0 ? 1 : 2) + " " + std::to_string(label.kind) + " " +
                           label.name + " " + std::to_string(label.line + 1) + "," +
                           std::to_string(label.column < 0 ? 1 : label.column + 1));
      }
      std::sort(expected.begin(), expected.end());
      return expected;
    };
    // What was heard, with the places of labels taken away left out.
    const auto heard = [&] {
      std::vector<std::string> said;
      for (std::string notice : manager.take()) {
        if (notice.starts_with("gone ")) {
          std::istringstream words(notice.substr(5));
          std::string kind, name, place, storage;
          words >> kind >> name >> place >> storage;
          notice = "-" + storage + " " + kind + " " + name;
        } else if (notice[0] == '-') {
          notice.erase(notice.rfind(' '));
        }
        said.push_back(notice);
      }
      std::sort(said.begin(), said.end());
      return said;
    };
    // An undo or redo first takes back the kept labels' changes made since the last action: a label taken away
    // there comes back, announced, even where the step then takes it away again, announced too.
    const auto takenBackAndAway = [&](const Labels& waited, const Labels& before, const Labels& after) {
      std::vector<std::string> pair;
      for (const Label& label : waited) {
        if (among(before, label) || among(after, label)) continue;
        const std::string named =
            std::to_string(label.column < 0 ? 1 : 2) + " " + std::to_string(label.kind) + " " + label.name;
        pair.push_back("+" + named + " " + std::to_string(label.line + 1) + "," +
                       std::to_string(label.column < 0 ? 1 : label.column + 1));
        pair.push_back("-" + named);
      }
      return pair;
    };
    std::vector<std::pair<Labels, Labels>> undone, redone;  // the kept labels before and after each action
    std::optional<Labels> waiting;
    for (int32_t i = 0; i < 250; ++i) {
      const int32_t choice = pick(10);
      std::optional<Labels> stepped;  // the labels before an undo, redo or cancel
      std::optional<Labels> waited;   // the kept labels before the changes that an undo or redo takes back
      std::sort(model.begin(), model.end());
      manager.take();
      if (choice < 2 && !undone.empty()) {
        stepped = model;
        waited = std::exchange(waiting, std::nullopt);
        ASSERT_TRUE(undo());
        restore(undone.back().first);
        redone.push_back(undone.back());
        undone.pop_back();
      } else if (choice < 4 && !redone.empty()) {
        stepped = model;
        waited = std::exchange(waiting, std::nullopt);
        ASSERT_TRUE(redo());
        restore(redone.back().second);
        undone.push_back(redone.back());
        redone.pop_back();
      } else if (choice == 9) {
        // Between actions: the next action takes the kept labels' changes in, and an undo or redo drops them.
        if (!waiting) waiting = keptOf(model);
        ASSERT_NO_FATAL_FAILURE(step(true));
      } else {
        const Labels before = waiting ? *std::exchange(waiting, std::nullopt) : keptOf(model);
        const bool cancelled = choice == 4;
        {
          EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
          for (int32_t n = pick(3) + 1; n > 0; --n) ASSERT_NO_FATAL_FAILURE(step(false));
          action.setResultState(!cancelled);
          if (cancelled) {
            std::sort(model.begin(), model.end());
            stepped = model;
            manager.take();
            restore(before);  // before the cancel's records move the others
          }
        }
        if (!cancelled) {
          undone.emplace_back(before, keptOf(model));
          redone.clear();
        }
      }
      std::sort(model.begin(), model.end());
      ASSERT_EQ(print(labels()), print(model)) << i;
      if (stepped) {
        std::vector<std::string> expected = notices(*stepped, model);
        if (waited) {
          const std::vector<std::string> pair = takenBackAndAway(*waited, *stepped, model);
          expected.insert(expected.end(), pair.begin(), pair.end());
          std::sort(expected.begin(), expected.end());
        }
        ASSERT_EQ(heard(), expected) << i << " " << choice;
      }
    }
  }
  unadvise(&document, IRichDocumentSink::kIid, cookie);
}

TEST_F(LabelStoreTest, FindsEachLabelInTurnAfterAnyEditUndoRedoOrCancel) {
  // Labels of kinds that undo keeps and of kinds it doesn't, crowded on a few lines, through edits within lines and
  // across them, undone, redone and cancelled: stepping with findNextLabel and findPrevLabel meets every column label
  // of a kind in the order of its place, as a scan of every label gives it; findLabel finds the first of each name,
  // and findLabelInLine the leftmost of each name on its line.
  constexpr MarkType kKinds[] = {kLogged, kSourceLine, kForward, kBackward};
  const TextManager::MarkTypes kinds(std::begin(kKinds), std::end(kKinds));
  std::u16string initial = u"first line";
  for (int32_t line = 1; line < 30; ++line) initial += u"\nsome text " + std::u16string(line % 7, u'x');
  manager.load(initial.c_str());
  std::mt19937 random(29);
  const auto pick = [&](uint32_t n) { return static_cast<int32_t>(random() % std::max(n, 1u)); };
  const auto place = [&] {
    const int32_t line = pick(static_cast<uint32_t>(manager.getLinesCount())) + 1;
    return TextPosition{line, pick(static_cast<uint32_t>(manager.getLineLength(line, false) + 1)) + 1};
  };
  const auto check = [&](int32_t step) {
    SCOPED_TRACE(step);
    TextManager::LabelArray lines, columns;
    manager.getLabelsPosition(kinds, lines, columns, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, false);
    for (const MarkType kind : kKinds) {
      std::vector<TextPosition> expected;
      for (const LabelData& label : columns)
        if (label.getLabelType() == kind) expected.push_back(label);
      std::sort(expected.begin(), expected.end());
      expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
      std::vector<TextPosition> forward, backward;
      TextPosition at(INT32_MIN, 0);
      while (manager.findNextLabel(kind, at)) forward.push_back(at);
      at = {INT32_MAX, INT32_MAX};
      while (manager.findPrevLabel(kind, at)) backward.push_back(at);
      std::reverse(backward.begin(), backward.end());
      ASSERT_EQ(forward, expected) << static_cast<int32_t>(kind);
      ASSERT_EQ(backward, expected) << static_cast<int32_t>(kind);
    }
    // The first label of each name, and the leftmost of each name on each line of the text, as the scan has them.
    std::map<std::pair<MarkType, std::string>, TextPosition> first;
    std::map<std::tuple<MarkType, std::string, int32_t>, TextPosition> leftmost;
    for (const LabelData& label : columns) {
      const TextPosition at(label);
      const auto nearer = [&](auto& positions, auto key) {
        TextPosition& nearest = positions.try_emplace(key, at).first->second;
        if (at < nearest) nearest = at;
      };
      nearer(first, std::pair(label.getLabelType(), std::string(label.getLabel())));
      if (at.line >= 1 && at.line <= manager.getLinesCount())
        nearer(leftmost, std::tuple(label.getLabelType(), std::string(label.getLabel()), at.line));
    }
    for (const auto& [name, expected] : first) {
      TextPosition found;
      ASSERT_TRUE(manager.findLabel(name.first, name.second.c_str(), found, Storage::Column));
      ASSERT_EQ(found, expected) << name.second;
    }
    for (const auto& [name, expected] : leftmost) {
      const auto& [kind, text, line] = name;
      TextPosition found;
      ASSERT_TRUE(manager.findLabelInLine(kind, text.c_str(), line, found, Storage::Column));
      ASSERT_EQ(found, expected) << text << " on " << line;
    }
  };
  const auto step = [&] {
    const int32_t choice = pick(8);
    const MarkType kind = kKinds[pick(std::size(kKinds))];
    if (choice < 2) {
      // A few lines take crowds.
      const TextPosition at{pick(3) + 1, 1};
      for (int32_t n = pick(20); n > 0; --n)
        column(kind, ("c" + std::to_string(pick(40))).c_str(), at.line,
               pick(static_cast<uint32_t>(manager.getLineLength(at.line, false) + 2)) + 1);
    } else if (choice == 2) {
      manager.removeLabelsBy_Type_Name(kind, ("c" + std::to_string(pick(40))).c_str(), Storage::Column, Save::ByKind,
                                       false);
    } else if (choice == 3) {
      TextPosition from = place(), to = place();
      if (to < from) std::swap(from, to);
      manager.setSelectRange(from, to);
      manager.setSelectText(u"", true);
    } else {
      static const char16_t* const kTexts[] = {u"x", u"ab\n", u"\n", u"p\nq\nr", u"\n\n", u"yy"};
      manager.setSelectNULL(place());
      manager.setSelectText(kTexts[pick(std::size(kTexts))], true);
    }
  };
  for (int32_t i = 0; i < 150; ++i) {
    const int32_t choice = pick(10);
    if (choice == 0) {
      undo();
    } else if (choice == 1) {
      redo();
    } else {
      EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      for (int32_t n = pick(3) + 1; n > 0; --n) step();
      action.setResultState(choice != 2);
    }
    ASSERT_NO_FATAL_FAILURE(check(i));
  }
}

TEST_F(LabelStoreTest, AStepFromTheLastLabelFoundSeesHowThatLabelChangedSince) {
  // The label last found moves or goes by one kind of change, in an action after the one that put it there or in the
  // same one, and the next step starts from where it was found.
  struct Case {
    const char* change;
    MarkType kind;
    bool sameAction;
    std::function<void()> apply;
    bool forward;
    std::optional<TextPosition> next;
  };
  const auto typeAt = [this](TextPosition at, const char16_t* text) {
    manager.setSelectNULL(at);
    manager.setSelectText(text, true);
  };
  const Case cases[] = {
      {"typed before on its line", kVanishing, false,
       [&] {
         typeAt({2, 1}, u"q");
       },
       true, TextPosition(2, 4)},
      {"a line inserted above", kVanishing, false,
       [&] {
         typeAt({1, 1}, u"\n");
       },
       true, TextPosition(3, 3)},
      {"removed", kVanishing, false,
       [this] { manager.removeLabelsBy_Type_Str_Col(kVanishing, 2, 3, Save::ByKind, false); }, false, std::nullopt},
      {"put on another line", kLogged, true, [this] { column(kLogged, "x", 3, 3); }, true, TextPosition(3, 3)},
      {"put on another line under a copy of its record", kLogged, false, [this] { column(kLogged, "x", 1, 2); }, false,
       TextPosition(1, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    manager.load(u"abcdef\nghijkl\nmnopqr");
    std::optional<EditAction> action;
    const auto open = [&] {
      action.emplace(manager, DocActionType{1}, TextPosition(1, 1), TextPosition(1, 1), nullptr);
    };
    open();
    column(c.kind, "x", 2, 3);
    if (!c.sameAction) {
      action.reset();
      open();
    }
    TextPosition place(1, 1);
    ASSERT_TRUE(manager.findNextLabel(c.kind, place));
    ASSERT_EQ(place, TextPosition(2, 3));
    c.apply();
    EXPECT_EQ(c.forward ? manager.findNextLabel(c.kind, place) : manager.findPrevLabel(c.kind, place),
              c.next.has_value());
    EXPECT_EQ(place, c.next.value_or(TextPosition(2, 3)));
  }
}

TEST_F(LabelStoreTest, StepsOnFromTheLastLabelFoundAsAPlainModelDoesWhateverChangesBetweenSteps) {
  // A cursor steps to the next or previous column label of a kind, turns, changes kinds, jumps, and keeps its place
  // while labels are added at its place and elsewhere, removed, moved, edited around, undone, redone, cancelled and
  // reloaded. Each step finds what a scan of every label gives: the nearest reported place beyond the cursor.
  constexpr MarkType kKinds[] = {kVanishing, kLogged, kForward, kBackward};
  std::u16string initial = u"first line";
  for (int32_t line = 1; line < 10; ++line) initial += u"\nsome " + std::u16string(line % 4 * 3, u'x');
  std::mt19937 random(41);
  const auto pick = [&](uint32_t n) { return static_cast<int32_t>(random() % std::max(n, 1u)); };
  const auto somewhere = [&] {
    const int32_t line = pick(static_cast<uint32_t>(manager.getLinesCount()) + 2);  // lines 0 and past the end too
    const int32_t length = line >= 1 && line <= manager.getLinesCount() ? manager.getLineLength(line, false) : 0;
    return TextPosition{line, pick(static_cast<uint32_t>(length) + 4) + 1};  // past the line's end too
  };
  const auto expected = [&](const halvo::Vector<MarkType>& kinds, const TextPosition& from, bool forward) {
    for (const MarkType kind : kinds) {
      TextManager::LabelArray lines, columns;
      manager.getLabelsPosition(TextManager::MarkTypes{kind}, lines, columns, {INT32_MIN, INT32_MIN},
                                {INT32_MAX, INT32_MAX}, false);
      std::optional<TextPosition> best;
      for (const LabelData& label : columns) {
        const TextPosition p(label);
        if (forward ? from < p && (!best || p < *best) : p < from && (!best || *best < p)) best = p;
      }
      if (best) return best;
    }
    return std::optional<TextPosition>();
  };
  const auto labels = [&](int32_t count, const TextPosition& cursor) {
    for (int32_t n = 0; n < count; ++n) {
      const MarkType kind = kKinds[pick(std::size(kKinds))];
      const TextPosition at = pick(3) == 0 ? cursor : somewhere();
      const std::string name = "n" + std::to_string(pick(30));
      if (pick(6) == 0) {
        manager.insertStringLabel(kind, name.c_str(), std::max(at.line, 1), false);
      } else {
        column(kind, name.c_str(), at.line, at.column);  // a kind from 10 moves its namesake
      }
    }
  };
  // A place in the text, at or before the cursor's when it is in the text, where an edit moves what is there.
  const auto before = [&](const TextPosition& cursor) {
    const int32_t lines = manager.getLinesCount();
    const int32_t line = cursor.line >= 1 && cursor.line <= lines && pick(2) == 0 ? cursor.line : pick(lines) + 1;
    const int32_t length = manager.getLineLength(line, false);
    return TextPosition{line, pick(static_cast<uint32_t>(std::min(length + 1, std::max(cursor.column, 1)))) + 1};
  };
  const auto change = [&](MarkType kind, const TextPosition& cursor) {
    const int32_t choice = pick(12);
    if (choice < 2) {
      (choice == 0 ? undo() : redo());
      return;
    }
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    if (choice < 4) {
      labels(pick(4) + 1, cursor);
    } else if (choice == 4) {
      manager.removeLabelsBy_Type_Name(kKinds[pick(std::size(kKinds))], ("n" + std::to_string(pick(30))).c_str(),
                                       Storage::Column, Save::ByKind, false);
    } else if (choice == 5) {
      manager.removeLabelsBy_Type_Str_Col(kind, cursor.line, cursor.column, Save::ByKind, false);
    } else if (choice == 6) {
      // The labels at the cursor that keep one place per name go elsewhere.
      halvo::Deque<LabelData> there;
      manager.getLabelsFast(cursor.line, there);
      for (const LabelData& label : there)
        if (label.getLabelType() == kLogged && TextPosition(label) == cursor) {
          const TextPosition to = somewhere();
          column(kLogged, label.getLabel(), to.line, to.column);
        }
    } else if (choice < 10) {
      static const char16_t* const kTexts[] = {u"", u"q", u"ab\n", u"\n", u"p\nq\nr"};
      TextPosition from = before(cursor), to = choice == 7 ? before(cursor) : from;
      if (to < from) std::swap(from, to);
      manager.setSelectRange(from, to);
      manager.setSelectText(kTexts[pick(std::size(kTexts))], true);
      action.setResultState(choice != 9);
    } else {
      // A reload, kept or cancelled.
      manager.load(initial.c_str());
      labels(pick(3), cursor);
      action.setResultState(choice == 10);
    }
  };
  manager.load(initial.c_str());
  labels(40, {2, 3});
  // Labels pushed past the largest line are reported on it, in no order of their own.
  column(kVanishing, "top", INT32_MAX, 2);
  column(kVanishing, "below", INT32_MAX - 1, 4);
  column(kVanishing, "low", -1, 3);
  edit({1, 1}, {1, 1}, u"\n");
  TextPosition cursor(1, 1);
  halvo::Vector<MarkType> kinds{kVanishing};
  bool forward = true;
  for (int32_t i = 0; i < 3000; ++i) {
    SCOPED_TRACE(i);
    const int32_t choice = pick(16);
    if (choice == 0) {
      ASSERT_NO_FATAL_FAILURE(change(kinds[0], cursor));
    } else if (choice == 1) {
      forward = !forward;
    } else if (choice == 2) {
      kinds = {kKinds[pick(std::size(kKinds))]};
      if (pick(3) == 0) kinds.push_back(kKinds[pick(std::size(kKinds))]);
    } else if (choice == 3) {
      cursor = pick(2) == 0 ? somewhere() : TextPosition(INT32_MAX, 1);
    } else if (choice == 4) {
      // The first label of a kind, found without a bound.
      const std::optional<TextPosition> first = expected({kinds[0]}, {INT32_MIN, INT32_MIN}, true);
      const TextPosition from = cursor;
      ASSERT_EQ(manager.findLabel(kinds[0], nullptr, cursor, Storage::Column), first.has_value());
      ASSERT_EQ(cursor, first.value_or(from));
    } else {
      const std::optional<TextPosition> next = expected(kinds, cursor, forward);
      const TextPosition from = cursor;
      const bool found = forward ? manager.findNextLabel(kinds, cursor)
                                 : std::any_of(kinds.begin(), kinds.end(),
                                               [&](MarkType kind) { return manager.findPrevLabel(kind, cursor); });
      ASSERT_EQ(found, next.has_value()) << from.line << "," << from.column;
      ASSERT_EQ(cursor, next.value_or(from)) << from.line << "," << from.column;
    }
  }
}

TEST_F(LabelStoreTest, LabelsKeepTheirOrderOnLinesThatAreJoinedOrDeletedAcrossManyLabels) {
  // A source-line mark on every line puts the labels in many groups; a few lines, about where groups meet, hold
  // several more labels each, kept with the undo steps.
  constexpr int32_t kLines = 1400;
  std::u16string text = u"line";
  for (int32_t line = 1; line < kLines; ++line) text += u"\nline";
  manager.load(text.c_str());
  manager.markStartsOfEachLine(kSourceLine);
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    for (const int32_t line : {2, 255, 256, 257, 511, 512, 513, 700, 1000, 1001, 1300}) {
      for (int32_t n = 0; n < 3; ++n) {
        const std::string name = "l" + std::to_string(line) + "." + std::to_string(n);
        column(kLogged, name.c_str(), line, 3 - n);
      }
    }
  }
  using Lines = std::vector<std::vector<std::string>>;
  const auto snapshot = [&] {
    Lines lines;
    for (int32_t line = 1; line <= manager.getLinesCount(); ++line) {
      halvo::Deque<LabelData> labels;
      manager.getLabelsFast(line, labels);
      auto& shown = lines.emplace_back();
      for (const LabelData& label : labels) {
        shown.push_back(std::string(label.getLabel()) + "@" + std::to_string(label.column));
      }
    }
    return lines;
  };
  const Lines before = snapshot();
  // Joining two lines puts the labels of the second behind those of the first.
  edit({512, 5}, {513, 1}, u"");
  const Lines joined = snapshot();
  std::vector<std::string> expected = before[511];
  for (const std::string& label : before[512]) {
    const size_t at = label.find('@');
    expected.push_back(label.substr(0, at + 1) + std::to_string(std::stoi(label.substr(at + 1)) + 4));
  }
  EXPECT_EQ(joined[511], expected);
  for (size_t line = 0; line < joined.size(); ++line) {
    if (line != 511) {
      ASSERT_EQ(joined[line], before[line < 511 ? line : line + 1]) << line + 1;
    }
  }

  // Deleting lines that span several groups, then undoing and redoing it.
  edit({254, 2}, {1001, 2}, u"");
  const Lines deleted = snapshot();
  ASSERT_EQ(deleted.size(), joined.size() - 747);
  for (size_t line = 0; line < deleted.size(); ++line) {
    if (line != 253) {
      ASSERT_EQ(deleted[line], joined[line < 253 ? line : line + 747]) << line + 1;
    }
  }
  // Undo and redo give each line its labels back, though not always in their order.
  const auto sorted = [](Lines lines) {
    for (auto& line : lines) std::ranges::sort(line);
    return lines;
  };
  const auto undone = [&] { return undo() ? sorted(snapshot()) : Lines(); };
  const auto redone = [&] { return redo() ? sorted(snapshot()) : Lines(); };
  EXPECT_EQ(undone(), sorted(joined));
  EXPECT_EQ(undone(), sorted(before));
  EXPECT_EQ(redone(), sorted(joined));
  EXPECT_EQ(redone(), sorted(deleted));
}

TEST_F(LabelStoreTest, ALabelThatAShiftTakenBackLeavesInPlaceKeepsItsPlaceAmongTheOthersOfItsLine) {
  // A kept label and another on line 1, kept labels below; an empty line 2 is joined to line 1, and the join is
  // cancelled or undone: the kept labels below go back down, the one on line 1 stays, and in its place.
  for (const bool cancelled : {true, false}) {
    SCOPED_TRACE(cancelled);
    manager.load(u"ab\n\ncd\nef");
    column(kForward, "u", 1, 1);
    {
      EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      column(kLogged, "k", 1, 2);
      column(kLogged, "m", 3, 1);
    }
    {
      EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      manager.setSelectRange({1, 3}, {2, 1});
      manager.setSelectText(u"", true);
      action.setResultState(!cancelled);
    }
    if (!cancelled) {
      ASSERT_TRUE(undo());
    }
    ASSERT_EQ(text(), u"ab\n\ncd\nef");
    std::vector<std::string> shown;
    for (int32_t line = 1; line <= 3; ++line) {
      halvo::Deque<LabelData> labels;
      manager.getLabelsFast(line, labels);
      for (const LabelData& label : labels) shown.push_back(std::to_string(line) + ":" + label.getLabel());
    }
    EXPECT_THAT(shown, testing::ElementsAre("1:u", "1:k", "3:m"));
  }
}

TEST_F(LabelStoreTest, ALineShiftIsLoggedOnlyWhenItMovesLabelsOfEarlierActions) {
  manager.load(u"a\nb\nc");
  IRichDocument& document = *manager.getRichDocument();
  const auto addAndShift = [&](const char* name) {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    column(kLogged, name, 3, 1);
    manager.insertLine(1, u"x\n");
  };
  // Only the new label moves, and its record holds where it went.
  addAndShift("a");
  EXPECT_EQ(document.getDataSize(1, kOwnLog), 8u + 48u);
  EXPECT_EQ(at(kLogged, "a"), "4,1");
  // Now the first label's record is in the log, so the shift is logged after the second label's record.
  addAndShift("b");
  ASSERT_EQ(document.getDataSize(1, kOwnLog), 8u + 3 * 48u);
  // Each label's record holds the line that it had as its action closed; the shift follows the second one's.
  const auto field = [&](uint64_t at, size_t size) {
    uint64_t value = 0;
    document.readData(1, kOwnLog, &value, at, size);
    return value;
  };
  EXPECT_EQ(field(8 + 32, 8), 3u);
  EXPECT_EQ(field(8 + 48 + 32, 8), 3u);
  EXPECT_EQ(static_cast<int32_t>(field(8 + 2 * 48, 4)), -3);
  EXPECT_EQ(static_cast<int32_t>(field(8 + 2 * 48 + 40, 4)), 1);
  EXPECT_EQ(at(kLogged, "a"), "5,1");
  EXPECT_EQ(at(kLogged, "b"), "4,1");
  ASSERT_TRUE(undo());
  EXPECT_EQ(at(kLogged, "a"), "4,1");
  EXPECT_EQ(at(kLogged, "b"), "none");
}

TEST_F(LabelStoreTest, UndoAndRedoTakeLoggedLabelsWithTheText) {
  manager.load(u"one");
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    manager.setSelectNULL(1, 4);
    manager.setSelectText(u" two", true);
    column(kLogged, "k", 1, 5);
  }
  manager.take();
  ASSERT_TRUE(undo());
  EXPECT_EQ(text(), u"one");
  EXPECT_EQ(at(kLogged, "k"), "none");
  EXPECT_THAT(manager.take(), testing::ElementsAre("-2 10 k 1,5"));
  ASSERT_TRUE(redo());
  EXPECT_EQ(text(), u"one two");
  EXPECT_EQ(at(kLogged, "k"), "1,5");
  EXPECT_THAT(manager.take(), testing::ElementsAre("+2 10 k 1,5"));
}

TEST_F(LabelStoreTest, LoggedLabelsMoveBackAndForthWithUndo) {
  manager.load(u"ab\ncd\nef");
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    column(kLogged, "k", 3, 2);
    column(MarkType{11}, "w", 3, 1);
  }
  // Moved to another line, and within its line, in one action; the line above grows by one.
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    column(kLogged, "k", 2, 1);
    column(MarkType{11}, "w", 3, 2);
    manager.setSelectNULL(1, 1);
    manager.setSelectText(u"new\n", true);
  }
  EXPECT_EQ(at(kLogged, "k"), "3,1");
  EXPECT_EQ(at(MarkType{11}, "w"), "4,2");
  manager.take();
  ASSERT_TRUE(undo());
  EXPECT_EQ(at(kLogged, "k"), "3,2");
  EXPECT_EQ(at(MarkType{11}, "w"), "3,1");
  EXPECT_THAT(manager.take(), testing::IsEmpty());
  ASSERT_TRUE(redo());
  EXPECT_EQ(at(kLogged, "k"), "3,1");
  EXPECT_EQ(at(MarkType{11}, "w"), "4,2");
  ASSERT_TRUE(undo());
  ASSERT_TRUE(undo());
  EXPECT_EQ(at(kLogged, "k"), "none");
  EXPECT_EQ(at(MarkType{11}, "w"), "none");
}

TEST_F(LabelStoreTest, UndoReportsALoggedLabelThatItBringsBackWhereTheLabelLands) {
  // The undone action moved the lines down before it removed the label; undo takes both back.
  manager.load(u"a\nb\nc");
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    column(kLogged, "k", 3, 1);
    column(kLogged, "j", 2, 1);
  }
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    manager.setSelectNULL(1, 1);
    manager.setSelectText(u"new\n", true);
    ASSERT_TRUE(manager.removeLabelsBy_Type_Name(kLogged, "k", Storage::Column, Save::ByKind, false));
  }
  EXPECT_EQ(at(kLogged, "j"), "3,1");
  manager.take();
  ASSERT_TRUE(undo());
  EXPECT_EQ(at(kLogged, "k"), "3,1");
  EXPECT_EQ(at(kLogged, "j"), "2,1");
  EXPECT_THAT(manager.take(), testing::ElementsAre("+2 10 k 3,1"));
  ASSERT_TRUE(redo());
  EXPECT_THAT(manager.take(), testing::ElementsAre("-2 10 k 4,1"));
}

TEST_F(LabelStoreTest, UndoAndRedoNameTheLabelsThatTheyTakeAwayAndBringBack) {
  // One action takes away a kept label put between actions and then moves another onto a new line, so the move's
  // records follow a slot that the removal freed; a third label of another kind, with the same text, moves as well.
  constexpr MarkType kLine23{23}, kColumn12{12};
  manager.load(u"ab\ncd\nef\ngh");
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    ASSERT_TRUE(manager.insertStringLabel(kLine23, "_c", 3, false));
  }
  column(kColumn12, "a", 2, 1);
  ASSERT_TRUE(manager.insertStringLabel(kSourceLine, "_c", 3, false));
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    ASSERT_TRUE(manager.removeLabelsBy_Type_Name(kColumn12, "a", Storage::Column, Save::ByKind, false));
    ASSERT_TRUE(manager.insertStringLabel(kLine23, "_c", 4, true));
    ASSERT_TRUE(manager.insertStringLabel(kSourceLine, "_c", 2, true));
  }
  manager.take();
  ASSERT_TRUE(undo());
  EXPECT_EQ(at(kLine23, "_c", Storage::Line), "3,1");
  EXPECT_EQ(at(kSourceLine, "_c", Storage::Line), "none");
  EXPECT_THAT(manager.take(), testing::ElementsAre("-1 20 _c 2,1"));
  ASSERT_TRUE(redo());
  EXPECT_EQ(at(kLine23, "_c", Storage::Line), "4,1");
  EXPECT_EQ(at(kSourceLine, "_c", Storage::Line), "2,1");
  EXPECT_THAT(manager.take(), testing::ElementsAre("+1 20 _c 2,1"));
}

TEST_F(LabelStoreTest, AKeptLabelThatAnEditMovedAndThenTookAwayIsAnnouncedWhenItComesBack) {
  // Deleting every line carries the line label forward onto a line that isn't there, and then takes it away.
  constexpr MarkType kLine23{23};
  manager.load(u"ab\ncd");
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    ASSERT_TRUE(manager.insertStringLabel(kLine23, "k", 1, false));
  }
  const auto deleteAll = [&](bool keep) {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    manager.setSelectRange({1, 1}, {2, 3});
    manager.setSelectText(u"", true);
    EXPECT_EQ(at(kLine23, "k", Storage::Line), "none");
    action.setResultState(keep);
  };
  manager.take();
  deleteAll(false);
  EXPECT_EQ(at(kLine23, "k", Storage::Line), "1,1");
  EXPECT_THAT(manager.take(), testing::ElementsAre("gone 23 k 2,1 1", "+1 23 k 1,1"));
  deleteAll(true);
  manager.take();
  ASSERT_TRUE(undo());
  EXPECT_EQ(at(kLine23, "k", Storage::Line), "1,1");
  EXPECT_THAT(manager.take(), testing::ElementsAre("+1 23 k 1,1"));
  ASSERT_TRUE(redo());
  EXPECT_EQ(at(kLine23, "k", Storage::Line), "none");
  EXPECT_THAT(manager.take(), testing::ElementsAre("-1 23 k 1,1"));
}

TEST_F(LabelStoreTest, ALineShiftOfAnyNumberOfLoggedLabelsIsOneRecord) {
  manager.load(u"a\nb\nc\nd");
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    for (int32_t line = 2; line <= 4; ++line) column(kLogged, std::to_string(line).c_str(), line, 1);
  }
  IRichDocument& document = *manager.getRichDocument();
  const uint64_t before = document.getDataSize(1, kOwnLog);
  edit({1, 2}, {1, 2}, u"\nnew");
  EXPECT_EQ(document.getDataSize(1, kOwnLog), before + 48);
  EXPECT_EQ(at(kLogged, "2"), "3,1");
  EXPECT_EQ(at(kLogged, "4"), "5,1");
  ASSERT_TRUE(undo());
  EXPECT_EQ(at(kLogged, "2"), "2,1");
  EXPECT_EQ(at(kLogged, "4"), "4,1");
  ASSERT_TRUE(redo());
  EXPECT_EQ(at(kLogged, "4"), "5,1");
}

TEST_F(LabelStoreTest, ACancelledActionLeavesTheLabelsAsTheyWere) {
  loadWithLoggedLabel();
  column(kVanishing, "v", 2, 1);
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    manager.setSelectNULL(1, 1);
    manager.setSelectText(u"x\ny\n", true);
    column(kLogged, "k", 1, 1);
    column(kLogged, "n", 1, 1);
    EXPECT_EQ(at(kVanishing, "v"), "4,1");
    action.setResultState(false);
  }
  EXPECT_EQ(text(), u"ab\ncd");
  EXPECT_EQ(at(kLogged, "k"), "2,2");
  EXPECT_EQ(at(kLogged, "n"), "none");
  EXPECT_EQ(at(kVanishing, "v"), "2,1");
}

TEST_F(LabelStoreTest, KeptLabelsChangedBetweenActionsGoWithTheNextAction) {
  // Put or removed while no action is open, a label that undo keeps joins the next action, however unrelated, and
  // goes with its undo; an undo, or a cancel of that action, that comes first takes the change back. A label of a kind
  // that undo doesn't keep stays where it was put.
  loadWithLoggedLabel();
  column(kLogged, "p", 1, 1);
  column(kForward, "f", 1, 2);
  ASSERT_TRUE(manager.removeLabelsBy_Type_Name(kLogged, "k", Storage::Column, Save::No, false));
  edit({2, 3}, {2, 3}, u"!");
  EXPECT_EQ(at(kLogged, "p"), "1,1");
  ASSERT_TRUE(undo());
  EXPECT_EQ(text(), u"ab\ncd");
  EXPECT_EQ(at(kLogged, "p"), "none");
  EXPECT_EQ(at(kLogged, "k"), "2,2");
  EXPECT_EQ(at(kForward, "f"), "1,2");
  ASSERT_TRUE(redo());
  EXPECT_EQ(at(kLogged, "p"), "1,1");
  EXPECT_EQ(at(kLogged, "k"), "none");

  column(kLogged, "q", 2, 1);
  ASSERT_TRUE(undo());
  EXPECT_EQ(at(kLogged, "q"), "none");
  EXPECT_EQ(at(kLogged, "p"), "none");

  column(kLogged, "r", 1, 2);
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    manager.setSelectNULL(1, 1);
    manager.setSelectText(u"x", true);
    action.setResultState(false);
  }
  EXPECT_EQ(at(kLogged, "r"), "none");
  EXPECT_EQ(at(kForward, "f"), "1,2");
}

TEST_F(LabelStoreTest, ACancelledReloadBringsEveryLabelBack) {
  loadWithLoggedLabel();
  column(kVanishing, "v", 1, 2);
  // A commit that fails cancels the reload.
  refuseCommits(true);
  EXPECT_THROW(manager.load(u"fresh\ntext"), IllegalStateException);
  refuseCommits(false);
  EXPECT_EQ(text(), u"ab\ncd");
  EXPECT_EQ(at(kLogged, "k"), "2,2");
  EXPECT_EQ(at(kVanishing, "v"), "1,2");
  ASSERT_TRUE(manager.load(u"fresh\ntext"));
  EXPECT_EQ(at(kLogged, "k"), "none");
  EXPECT_EQ(at(kVanishing, "v"), "none");
}

TEST_F(LabelStoreTest, AFailedCommitTakesTheActionsLabelsBack) {
  loadWithLoggedLabel();
  refuseCommits(true);
  const auto edit = [&] {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    column(kLogged, "k", 1, 1);
    column(kLogged, "n", 1, 2);
    manager.setSelectNULL(1, 1);
    manager.setSelectText(u"x\n", true);
  };
  EXPECT_THROW(edit(), IllegalStateException);
  manager.getRichDocument()->cancelAction();
  refuseCommits(false);
  EXPECT_EQ(text(), u"ab\ncd");
  EXPECT_EQ(at(kLogged, "k"), "2,2");
  EXPECT_EQ(at(kLogged, "n"), "none");
  // The log goes on where it stood.
  ASSERT_TRUE(undo());
  EXPECT_EQ(at(kLogged, "k"), "none");
}

TEST_F(LabelStoreTest, KeepsTheLabelsInStepWhenMemoryRunsOutInAnAction) {
  for (uint64_t failAt = 0;; ++failAt) {
    SCOPED_TRACE(failAt);
    loadWithLoggedLabel();
    column(kVanishing, "v", 2, 1);
    manager.setSelectRange(2, 2, 2, 3);
    bool failed = false;
    {
      const AllocationWatch watch(failAt);
      try {
        EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
        manager.setSelectNULL(1, 1);
        manager.setSelectText(u"x\ny\n", true);
        column(kLogged, "k", 1, 1);
        column(kLogged, "n", 2, 1);
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      if (!watch.hasFailed()) break;
    }
    ASSERT_FALSE(manager.getRichDocument()->isActionOpen());
    if (text() == u"ab\ncd") {
      EXPECT_TRUE(failed);
      EXPECT_EQ(at(kLogged, "k"), "2,2");
      EXPECT_EQ(at(kLogged, "n"), "none");
      EXPECT_EQ(at(kVanishing, "v"), "2,1");
    } else {
      EXPECT_EQ(text(), u"x\ny\nab\ncd");
      // The labels count against the memory limits too: a label call that ran out leaves its label as it stood,
      // and the action keeps the text and whatever labels came before.
      if (failed) {
        EXPECT_THAT(at(kLogged, "k"), testing::AnyOf("1,1", "4,2"));
        EXPECT_THAT(at(kLogged, "n"), testing::AnyOf("2,1", "none"));
      } else {
        EXPECT_EQ(at(kLogged, "k"), "1,1");
        EXPECT_EQ(at(kLogged, "n"), "2,1");
      }
      EXPECT_EQ(at(kVanishing, "v"), "4,1");
      ASSERT_TRUE(undo());
      EXPECT_EQ(at(kLogged, "k"), "2,2");
      EXPECT_EQ(at(kLogged, "n"), "none");
    }
  }
}

TEST_F(LabelStoreTest, AnActionWhoseEditRanOutOfMemoryIsCancelledWithTheLabelsWhereTheyWere) {
  // An edit that runs out of memory, in the text or in the labels, cancels its action, or leaves it open for a cancel
  // of its own; either way every label is back in its place, those that the failed edit never moved as well ("e",
  // past the end of its line, moves as the line grows and shrinks). "g" stands in the text that the second edit
  // replaces, and moves forward out of it: once it has, a cancel leaves it at the end of the text put back, or gone
  // with the text as the edit went on.
  struct Edit {
    TextPosition from, to;
    const char16_t* text;
    std::vector<std::string> carried;
  };
  for (const Edit& edit : {Edit{{2, 1}, {2, 1}, u"y\n", {"1,2"}}, Edit{{2, 2}, {3, 2}, u"y\nz", {"1,2", "1,4", "none"}},
                           Edit{{2, 2}, {3, 2}, u"y\nzzz", {"1,2", "1,4", "none"}}}) {
    for (uint64_t failAt = 0;; ++failAt) {
      SCOPED_TRACE(std::string(tsu::to_utf8(edit.text).view()) + " " + std::to_string(failAt));
      loadWithLoggedLabel();
      column(kForward, "f", 2, 2);
      column(kForward, "g", 1, 2);
      column(kForward, "h", 1, 1);
      column(kForward, "e", 2, 4);
      bool failed = false;
      {
        EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
        manager.setSelectNULL(1, 1);
        manager.setSelectText(u"x\n", true);
        {
          const AllocationWatch watch(failAt);
          try {
            manager.setSelectRange(edit.from, edit.to);
            manager.setSelectText(edit.text, true);
          } catch (const std::bad_alloc&) {
            failed = true;
          }
        }
        if (manager.getRichDocument()->isActionOpen()) {
          manager.setSelectNULL(1, 1);
          manager.setSelectText(u"z\n", true);
          action.setResultState(false);
        }
      }
      EXPECT_EQ(text(), u"ab\ncd");
      EXPECT_EQ(at(kForward, "f"), "2,2");
      EXPECT_EQ(at(kForward, "h"), "1,1");
      EXPECT_EQ(at(kForward, "e"), "2,4");
      EXPECT_EQ(at(kLogged, "k"), "2,2");
      EXPECT_THAT(edit.carried, testing::Contains(at(kForward, "g")));
      if (!failed) break;
    }
  }
}

TEST_F(LabelStoreTest, KeepsTheLabelsInStepWhenMemoryRunsOutInACommitACancelAnUndoOrARedo) {
  // Kept labels moved to other lines, within their lines and removed, behind inserted lines and onto lines that are
  // joined, beside a label that undo doesn't keep: whatever allocation fails as the action is committed or cancelled,
  // undone or redone, the kept labels are those of the text that the document holds after it, and the history goes on
  // from there.
  const TextManager::MarkTypes kinds{kLogged, MarkType{11}};
  const auto kept = [&] {
    TextManager::LabelArray lines, columns;
    manager.getLabelsPosition(kinds, lines, columns, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, false);
    std::vector<std::string> labels{std::string(tsu::to_utf8(text()).view())};
    for (const LabelData& label : columns)
      labels.push_back(std::string(label.getLabel()) + " " + std::to_string(label.line) + "," +
                       std::to_string(label.column));
    std::sort(labels.begin() + 1, labels.end());
    return labels;
  };
  const auto prepare = [&] {
    manager.load(u"ab\ncd\nef");
    {
      EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      column(kLogged, "k", 2, 2);
      column(kLogged, "j", 3, 1);
      column(MarkType{11}, "w", 3, 2);
      column(kLogged, "t", 2, 1);
      column(MarkType{11}, "s", 3, 1);
    }
    column(kVanishing, "v", 3, 2);
  };
  IRichDocument& document = *manager.getRichDocument();
  const auto change = [&] {
    document.openAction(true);
    manager.setSelectNULL(1, 1);
    manager.setSelectText(u"x\ny\n", true);
    column(kLogged, "k", 1, 2);
    column(MarkType{11}, "w", 5, 1);
    ASSERT_TRUE(manager.removeLabelsBy_Type_Name(kLogged, "j", Storage::Column, Save::ByKind, false));
    column(kLogged, "n", 4, 1);
    // Joins the last two lines: the labels of the last come down onto one that holds labels already.
    manager.setSelectRange(4, 3, 5, 1);
    manager.setSelectText(u"", true);
  };
  prepare();
  const std::vector<std::string> before = kept();
  change();
  document.closeAction();
  const std::vector<std::string> after = kept();
  ASSERT_NE(before, after);

  const std::string movedWithText = at(kVanishing, "v");

  enum class Work { Commit, Cancel, Undo, Redo, Reload };
  for (const Work work : {Work::Commit, Work::Cancel, Work::Undo, Work::Redo, Work::Reload}) {
    SCOPED_TRACE(static_cast<int>(work));
    for (uint64_t failAt = 0;; ++failAt) {
      SCOPED_TRACE(failAt);
      prepare();
      change();
      if (work != Work::Commit && work != Work::Cancel) document.closeAction();
      if (work == Work::Redo) {
        ASSERT_TRUE(undo());
      }
      {
        const AllocationWatch watch(failAt);
        try {
          switch (work) {
            case Work::Commit:
              document.closeAction();
              break;
            case Work::Cancel:
              document.cancelAction();
              break;
            case Work::Undo:
              undo();
              break;
            case Work::Redo:
              redo();
              break;
            case Work::Reload:
              manager.load(u"fresh");
              break;
          }
        } catch (const std::bad_alloc&) {
        }
        if (!watch.hasFailed()) break;
      }
      ASSERT_FALSE(document.isActionOpen());
      const std::vector<std::string> now = kept();
      if (work == Work::Reload) {
        // The history goes with any load; a reload that failed brings every label back.
        ASSERT_THAT(now, testing::AnyOf(after, std::vector<std::string>{"fresh"}));
        EXPECT_EQ(at(kVanishing, "v"), now == after ? movedWithText : "none");
        continue;
      }
      ASSERT_THAT(now, testing::AnyOf(before, after));
      if (now == after) {
        ASSERT_TRUE(undo());
        ASSERT_EQ(kept(), before);
        ASSERT_TRUE(redo());
        ASSERT_EQ(kept(), after);
      } else if (work == Work::Undo || work == Work::Redo) {
        ASSERT_TRUE(redo());
        ASSERT_EQ(kept(), after);
        ASSERT_TRUE(undo());
        ASSERT_EQ(kept(), before);
      }
    }
  }
}

TEST_F(LabelStoreTest, TheLogBlockHoldsItsRecordsByteForByte) {
  // 48-byte records, little-endian, every byte that a record doesn't use zero.
  using Bytes = std::vector<uint8_t>;
  const auto number = [](Bytes& bytes, size_t at, uint64_t value, size_t size) {
    for (size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  const auto record = [&](int32_t type, const char* text, uint64_t line, int32_t column) {
    Bytes bytes(48);
    number(bytes, 0, static_cast<uint32_t>(type), 4);
    std::copy(text, text + std::strlen(text), bytes.begin() + 4);
    number(bytes, 32, line, 8);
    number(bytes, 40, static_cast<uint32_t>(column), 4);
    return bytes;
  };
  manager.load(u"ab\ncd");
  {
    // "x" is released again, leaving a free slot in front of "k".
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    column(kLogged, "x", 1, 1);
    column(kLogged, "k", 2, 2);
    ASSERT_TRUE(manager.removeLabelsBy_Type_Name(kLogged, "x", Storage::Column, Save::ByKind, false));
  }
  edit({1, 1}, {1, 1}, u"\n");  // shifts "k" a line down
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    column(kLogged, "k", 1, 1);  // moves it to another line: a removal and a copy
  }
  IRichDocument& document = *manager.getRichDocument();
  // A commit that fails leaves no trace; one that can't be undone, and one that changes no text, add their records.
  refuseCommits(true);
  EXPECT_THROW(
      {
        EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
        column(kLogged, "f", 2, 1);
        manager.setSelectNULL(1, 1);
        manager.setSelectText(u"\n", true);
      },
      IllegalStateException);
  refuseCommits(false);
  document.openAction(false);
  column(kLogged, "u", 2, 2);
  document.closeAction();
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    column(kLogged, "e", 2, 1);
  }
  Bytes expected(8);
  number(expected, 0, 8 + 6 * 48, 8);  // where the last action's records begin
  for (const Bytes& bytes :
       {record(-1, "", 0, 0), record(10, "k", 1, 1), record(-3, "", 0, 1), record(-2, "", 8 + 48, 1),
        record(10, "k", 0, 0), record(10, "u", 1, 1), record(10, "e", 1, 0)})
    expected.insert(expected.end(), bytes.begin(), bytes.end());
  Bytes block(document.getDataSize(1, kOwnLog));
  document.readData(1, kOwnLog, block.data(), 0, block.size());
  ASSERT_EQ(block.size(), expected.size());
  for (size_t at = 0; at < block.size(); at = at == 0 ? 8 : at + 48) {
    const size_t end = at == 0 ? 8 : at + 48;
    EXPECT_EQ(std::vector<int>(block.begin() + at, block.begin() + end),
              std::vector<int>(expected.begin() + at, expected.begin() + end))
        << "at " << at;
  }
}

TEST_F(LabelStoreTest, ALogThatACancelEmptiedStartsAgainBehindItsHeader) {
  // The document's first action is cancelled, and its log block with it.
  const auto type = [&](const char16_t* text, bool keep) {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    manager.setSelectNULL(1, 1);
    manager.setSelectText(text, true);
    action.setResultState(keep);
  };
  type(u"gone", false);
  type(u"ab\ncd", true);
  const auto logged = [&](const char* name, int32_t line) {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    column(kLogged, name, line, 1);
    manager.setSelectNULL(1, 1);
    manager.setSelectText(u"+", true);
  };
  logged("a", 1);
  // The log of a text manager's own document: its header, then the action's record.
  IRichDocument& document = *manager.getRichDocument();
  ASSERT_EQ(document.getDataSize(1, kOwnLog), 8u + 48u);
  uint64_t header = 0;
  document.readData(1, kOwnLog, &header, 0, sizeof header);
  EXPECT_EQ(header, 8u);
  logged("b", 2);
  ASSERT_TRUE(undo());
  EXPECT_EQ(at(kLogged, "b"), "none");
  EXPECT_EQ(at(kLogged, "a"), "1,2");  // the insertion in front of it stays
  ASSERT_TRUE(undo());
  EXPECT_EQ(at(kLogged, "a"), "none");
  ASSERT_TRUE(redo());
  ASSERT_TRUE(redo());
  EXPECT_EQ(at(kLogged, "a"), "1,3");
  EXPECT_EQ(at(kLogged, "b"), "2,1");
}

TEST_F(LabelStoreTest, ALogBlockEmptiedUnderTheStoreLeavesTheLabelsThatItHolds) {
  // Another user of the document empties the log's block; the labels that it held go, and come back with its undo.
  manager.load(u"ab\ncd\nef\ngh\nij");
  IRichDocument& document = *manager.getRichDocument();
  const auto act = [&](const std::function<void()>& body) {
    EXPECT_NO_THROW({
      EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      body();
    });
  };
  act([&] { column(MarkType{24}, "b", 6, 1); });
  act([&] { column(kLogged, "a", 1, 1); });
  act([&] { document.setData(1, kOwnLog, nullptr, 0); });
  act([&] { column(MarkType{14}, "a", 1, 6); });
  act([&] { column(kLogged, "a", 1, 1); });
  const auto places = [&] { return at(MarkType{24}, "b") + " " + at(kLogged, "a") + " " + at(MarkType{14}, "a"); };
  EXPECT_EQ(places(), "none 1,1 1,6");
  for (int32_t round = 0; round < 2; ++round) {
    ASSERT_TRUE(undo());
    ASSERT_TRUE(undo());
    EXPECT_EQ(places(), "none none none");
    ASSERT_TRUE(undo());
    EXPECT_EQ(places(), "6,1 1,1 none");
    ASSERT_TRUE(redo());
    ASSERT_TRUE(redo());
    ASSERT_TRUE(redo());
    EXPECT_EQ(places(), "none 1,1 1,6");
  }
}

TEST_F(LabelStoreTest, ALogBlockChangedUnderTheStoreGivesAnExceptionOrTheLabelsThatItHolds) {
  // The block is cut, written over or given records that no log writes, and the store goes on: through edits, label
  // changes, undo, redo and cancels every step either raises or leaves labels that the look-ups agree on.
  IRichDocument& document = *manager.getRichDocument();
  const auto record = [](int32_t type, int64_t line, int32_t column) {
    std::string bytes(48, '\0');
    std::memcpy(bytes.data(), &type, 4);
    if (type >= 0) bytes[4] = 'z';
    std::memcpy(bytes.data() + 32, &line, 8);
    std::memcpy(bytes.data() + 40, &column, 4);
    return bytes;
  };
  const auto header = [](uint64_t start) { return std::string(reinterpret_cast<const char*>(&start), 8); };
  const std::vector<std::function<std::string(const std::string&)>> damages = {
      [](const std::string&) { return std::string(); },
      [](const std::string&) { return std::string(3, '\x7F'); },
      [](const std::string& block) { return block.substr(0, 8 + 48 + 20); },
      [](const std::string& block) { return std::string(block.size(), '\xFF'); },
      [&](const std::string& block) { return header(1u << 30) + block.substr(8); },
      [&](const std::string& block) { return block + record(-2, INT64_MAX, 1) + record(-2, 9, 0); },
      [&](const std::string& block) { return block + record(-3, INT64_MAX, INT32_MAX) + record(10, INT64_MAX, 5); },
      [&](const std::string& block) { return header(8) + record(10, INT64_MIN, -7) + block.substr(8); },
      [&](const std::string& block) { return block + record(12, 1, INT32_MAX); },
      [&](const std::string&) { return header(8) + record(-1, 0, 0) + record(24, 1, 1) + record(-2, 56, 1); },
  };
  for (size_t damage = 0; damage < damages.size(); ++damage) {
    SCOPED_TRACE(damage);
    manager.load(u"ab\ncd\nef\ngh\nij");
    const auto act = [&](bool keep, const std::function<void()>& body) {
      try {
        EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
        body();
        action.setResultState(keep);
      } catch (const Exception&) {
      } catch (const std::exception&) {
      }
    };
    act(true, [&] { column(MarkType{24}, "b", 6, 1); });
    act(true, [&] { column(kLogged, "a", 2, 2); });
    act(true, [&] { ASSERT_TRUE(manager.insertStringLabel(MarkType{23}, "l", 3, false)); });
    column(kLogged, "p", 4, 1);  // between actions
    act(true, [&] {
      std::string block(document.getDataSize(1, kOwnLog), '\0');
      document.readData(1, kOwnLog, block.data(), 0, block.size());
      const std::string damaged = damages[damage](block);
      document.setData(1, kOwnLog, damaged.data(), damaged.size());
    });
    // From the start of one line to the start of another.
    const auto replace = [&](int32_t from, int32_t to, const char16_t* text) {
      manager.setSelectRange({from, 1}, {to, 1});
      manager.setSelectText(text, true);
    };
    const auto agree = [&] {
      // Every label listed is found by its name.
      TextManager::MarkTypes kinds{kLogged, MarkType{14}, MarkType{23}, MarkType{24}};
      TextManager::LabelArray lines, columns;
      manager.getLabelsPosition(kinds, lines, columns, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, false);
      for (const auto* set : {&lines, &columns}) {
        for (const LabelData& label : *set) {
          TextPosition place;
          EXPECT_TRUE(manager.findLabel(label.getLabelType(), label.getLabel(), place,
                                        set == &lines ? Storage::Line : Storage::Column))
              << label.getLabel();
        }
      }
    };
    const std::vector<std::function<void()>> steps = {
        [&] { act(true, [&] { column(MarkType{14}, "a", 1, 6); }); },
        [&] { act(true, [&] { column(kLogged, "a", 1, 1); }); },
        [&] { act(true, [&] { column(kLogged, "z", 3, 1); }); },
        [&] { act(false, [&] { column(kLogged, "c", 2, 1); }); },
        [&] { act(true, [&] { manager.insertStringLabel(MarkType{23}, "l", 1, true); }); },
        [&] { act(true, [&] { replace(1, 3, u"x\n"); }); },
        [&] { act(false, [&] { replace(2, 2, u"\n\n"); }); },
        [&] { act(true, [&] { manager.removeLabelsBy_Type(kLogged, Save::ByKind, true); }); },
        [&] { undo(); },
        [&] { undo(); },
        [&] { redo(); },
        [&] { column(kLogged, "q", 2, 1); },
        [&] { undo(); },
        [&] { redo(); },
        [&] { redo(); },
    };
    for (size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(i);
      try {
        steps[i]();
      } catch (const Exception&) {
      } catch (const std::exception&) {
      }
      ASSERT_NO_FATAL_FAILURE(agree());
    }
  }
}

TEST_F(LabelStoreTest, RemovalTakesEachLabelOnce) {
  manager.load(u"abc\ndef");
  column(kVanishing, "a", 1, 1);
  column(kVanishing, "b", 2, 1);
  column(kBackward, "c", 2, 2);
  // A kind listed twice, and a hook that removes a label still to come.
  manager.onRemoved = [&] {
    manager.onRemoved = nullptr;
    manager.removeLabelsBy_Type(kBackward, Save::No, false);
  };
  manager.take();
  EXPECT_TRUE(manager.removeLabelsBy_Types({kVanishing, kBackward, kVanishing}, Save::No, true));
  EXPECT_THAT(manager.take(), testing::ElementsAre("-2 6 a 1,1", "-2 6 b 2,1"));
  EXPECT_EQ(at(kBackward, "c"), "none");
  EXPECT_FALSE(manager.removeLabelsBy_Type(kVanishing, Save::No, true));
}

TEST_F(LabelStoreTest, RemovesByNameLineAndColumn) {
  manager.load(u"abc\ndef");
  column(kVanishing, "a", 1, 1);
  column(kVanishing, "a", 2, 2);
  column(kVanishing, "b", 2, 2);
  ASSERT_TRUE(manager.insertStringLabel(kVanishing, "a", 2, false));
  EXPECT_FALSE(manager.removeLabelsBy_Type_Name_Str_Col(kVanishing, nullptr, 2, 2, Save::No, false));
  EXPECT_TRUE(manager.removeLabelsBy_Type_Name_Str_Col(kVanishing, "a", 2, 2, Save::No, false));
  EXPECT_EQ(at(kVanishing, "a"), "1,1");
  EXPECT_EQ(at(kVanishing, "b"), "2,2");
  EXPECT_EQ(at(kVanishing, "a", Storage::Line), "2,1");
  EXPECT_TRUE(manager.removeLabelsBy_Type_Name_Str(kVanishing, "a", 2, Save::No, false));
  EXPECT_EQ(at(kVanishing, "a", Storage::Line), "none");
  EXPECT_FALSE(manager.removeLabelsBy_Types_Str({kVanishing}, 3, Save::No, false));
  EXPECT_TRUE(manager.removeLabelsBy_Types_Str({kVanishing}, 2, Save::No, false));
  EXPECT_EQ(at(kVanishing, "b"), "none");
  EXPECT_EQ(at(kVanishing, "a"), "1,1");
}

TEST_F(LabelStoreTest, InsertingAColumnLabelReplacesItsNamesakes) {
  manager.load(u"abc\ndef");
  column(kVanishing, "a", 1, 1);
  column(kVanishing, "b", 1, 2);
  ASSERT_TRUE(manager.insertColumnLabel(kVanishing, "a", 2, 2, Strategy::UnlessUnderscore, true));
  EXPECT_EQ(at(kVanishing, "a"), "2,2");
  // Without a name nothing is removed first.
  ASSERT_TRUE(manager.insertColumnLabel(kVanishing, nullptr, 2, 3, Strategy::Always, false));
  EXPECT_EQ(at(kVanishing, "b"), "1,2");
  // Kinds 10 to 15 keep one column label per text, unless it begins with "_".
  column(kLogged, "k", 1, 1);
  column(kLogged, "k", 2, 1);
  column(kLogged, "_u", 1, 1);
  column(kLogged, "_u", 2, 1);
  halvo::List<std::pair<TextPosition, LabelData>> labels;
  manager.getLabelsPosition({kLogged}, labels);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(at(kLogged, "k"), "2,1");
}

TEST_F(LabelStoreTest, ANamesakeMovedToColumnZeroBecomesALineLabel) {
  // Column 0 is no column: the column label that a kind from 10 to 15 keeps for its text moves there as a line label,
  // and is found, replaced and removed as one, in an action and out of one.
  manager.load(u"abc\ndef");
  for (const bool inAction : {false, true}) {
    SCOPED_TRACE(inAction);
    std::optional<EditAction> action;
    if (inAction) action.emplace(manager, DocActionType{1}, TextPosition{1, 1}, TextPosition{1, 1}, nullptr);
    column(kLogged, "k", 2, 3);
    column(kLogged, "k", 2, 0);
    EXPECT_EQ(at(kLogged, "k", Storage::Line), "2,1");
    EXPECT_EQ(at(kLogged, "k"), "none");
    column(kLogged, "k", 1, 2);
    EXPECT_EQ(at(kLogged, "k"), "1,2");
    ASSERT_TRUE(manager.insertStringLabel(kLogged, "k", 1, true));
    EXPECT_EQ(at(kLogged, "k", Storage::Line), "1,1");
    EXPECT_TRUE(manager.removeLabelsBy_Type_Name(kLogged, "k", Storage::Line, Save::ByKind, false));
    EXPECT_EQ(at(kLogged, "k", Storage::Line), "none");
    EXPECT_EQ(at(kLogged, "k"), "1,2");
    EXPECT_TRUE(manager.removeLabelsBy_Type(kLogged, Save::ByKind, false));
  }
  // Undo and redo of the move, which rewrote the column in place, change its form back and forth.
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    column(kLogged, "k", 2, 3);
  }
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    column(kLogged, "k", 2, 0);
  }
  TextPosition place(1, 1);
  EXPECT_FALSE(manager.findNextLabel(kLogged, place));
  ASSERT_TRUE(undo());
  EXPECT_EQ(at(kLogged, "k", Storage::Line), "none");
  ASSERT_TRUE(manager.findNextLabel(kLogged, place));
  EXPECT_EQ(place, TextPosition(2, 3));
  ASSERT_TRUE(redo());
  EXPECT_EQ(at(kLogged, "k", Storage::Line), "2,1");
  EXPECT_EQ(at(kLogged, "k"), "none");
}

TEST_F(LabelStoreTest, CarriesLabelsWithACopiedArea) {
  manager.load(u"abc\ndef\nghi");
  column(kVanishing, "first", 1, 3);
  column(kVanishing, "second", 2, 2);
  column(kVanishing, "outside", 3, 2);
  ASSERT_TRUE(manager.insertStringLabel(kBackward, "line", 2, true));

  manager.setSelectRange(1, 2, 3, 1);
  TextManager::LabelArray lines, columns;
  manager.getSelectionLabels(lines, columns, {kVanishing, kBackward});
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_STREQ(columns[0].getLabel(), "first");
  ASSERT_EQ(lines.size(), 1u);

  manager.getLabelsPosition({kVanishing, kBackward}, lines, columns, {1, 2}, {3, 1}, true);
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(TextPosition(columns[0]), TextPosition(0, 1));  // on the area's first line: from its column
  EXPECT_EQ(TextPosition(columns[1]), TextPosition(1, 1));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].line, 1);

  // Put at the start of the last line, the labels keep their places relative to it and their namesakes go; a line
  // label past the text stays where it was.
  manager.setSelectNULL(3, 1);
  manager.take();
  manager.setSelectionLabels(lines, columns, false);
  EXPECT_EQ(at(kVanishing, "first"), "3,2");
  EXPECT_EQ(at(kVanishing, "second"), "4,2");
  EXPECT_EQ(at(kBackward, "line", Storage::Line), "2,1");
  EXPECT_THAT(manager.take(),
              testing::ElementsAre("-2 6 first 1,3", "+2 6 first 3,2", "-2 6 second 2,2", "+2 6 second 3,2"));
}

TEST_F(LabelStoreTest, MovesTheLabelsOfKindsFromOnePlaceToAnother) {
  manager.load(u"abc\ndef\nghi");
  for (const char* name : {"a", "_u", "_u"}) column(kVanishing, name, 1, 2);
  column(kVanishing, "a", 2, 1);  // a namesake elsewhere goes too
  column(kVanishing, "beside", 1, 3);
  column(kForward, "other kind", 1, 2);
  column(kLogged, "k", 1, 2);
  manager.take();
  manager.moveLabels({kVanishing, kLogged}, {1, 2}, {3, 1}, Save::ByKind);
  // Only the kinds kept with the undo steps are reported, as the removals and insertions of the move.
  EXPECT_THAT(manager.take(), testing::ElementsAre("-2 10 k 1,2", "+2 10 k 3,1"));
  TextManager::LabelArray lines, columns;
  const auto where = [&] {
    std::vector<std::string> seen;
    manager.getLabelsPosition({kVanishing, kForward, kLogged}, lines, columns, {1, 0}, {INT32_MAX, 0}, false);
    for (const LabelData& label : columns)
      seen.push_back(std::string(label.getLabel()) + " " + std::to_string(label.line) + "," +
                     std::to_string(label.column));
    for (const LabelData& label : lines)
      seen.push_back(std::string(label.getLabel()) + " line " + std::to_string(label.line + 1));
    std::sort(seen.begin(), seen.end());
    return seen;
  };
  EXPECT_THAT(where(), testing::ElementsAre("_u 3,1", "_u 3,1", "a 3,1", "beside 1,3", "k 3,1", "other kind 1,2"));

  // To column -1: a line label. Told to, every kind is reported.
  manager.moveLabels({kVanishing}, {1, 3}, {2, -1}, Save::Yes);
  EXPECT_THAT(manager.take(), testing::ElementsAre("-2 6 beside 1,3", "+2 6 beside 2,-1"));
  EXPECT_EQ(at(kVanishing, "beside", Storage::Line), "2,1");
  // Nothing moves from a line outside the text, nor from a place where no label is.
  manager.moveLabels({kVanishing}, {4, 1}, {1, 1}, Save::Yes);
  manager.moveLabels({kVanishing}, {3, 2}, {1, 1}, Save::Yes);
  EXPECT_TRUE(manager.take().empty());
  EXPECT_THAT(where(), testing::ElementsAre("_u 3,1", "_u 3,1", "a 3,1", "beside line 2", "k 3,1", "other kind 1,2"));

  // The kept kinds come back with undo.
  manager.load(u"abc\ndef");
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    column(kLogged, "k", 1, 2);
  }
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    manager.moveLabels({kLogged}, {1, 2}, {2, 3}, Save::ByKind);
  }
  EXPECT_EQ(at(kLogged, "k"), "2,3");
  ASSERT_TRUE(undo());
  EXPECT_EQ(at(kLogged, "k"), "1,2");
}

TEST_F(LabelStoreTest, FindsTheNextAndPreviousLabel) {
  manager.load(u"abc\ndef");
  column(kVanishing, "a", 1, 2);
  column(kVanishing, "b", 2, 1);
  TextPosition place(1, 2);
  ASSERT_TRUE(manager.findNextLabel(kVanishing, place));
  EXPECT_EQ(place, TextPosition(2, 1));
  EXPECT_FALSE(manager.findNextLabel(kVanishing, place));
  ASSERT_TRUE(manager.findPrevLabel(kVanishing, place));
  EXPECT_EQ(place, TextPosition(1, 2));
}

TEST_F(LabelStoreTest, FindsLabelsPutBeforeTheFirstLine) {
  // A column label may be put on line 0 or below; it is found where it was put, before every line.
  manager.load(u"abc\ndef");
  column(kVanishing, "low", 0, 2);
  TextPosition place(2, 1);
  ASSERT_TRUE(manager.findPrevLabel(kVanishing, place));
  EXPECT_EQ(place, TextPosition(0, 2));
  column(kVanishing, "lower", -3, 1);
  column(kVanishing, "first", 1, 1);
  EXPECT_EQ(at(kVanishing, nullptr), "-3,1");
  place = {-5, 1};
  ASSERT_TRUE(manager.findNextLabel(kVanishing, place));
  EXPECT_EQ(place, TextPosition(-3, 1));
  ASSERT_TRUE(manager.findNextLabel(kVanishing, place));
  EXPECT_EQ(place, TextPosition(0, 2));
  ASSERT_TRUE(manager.findNextLabel(kVanishing, place));
  EXPECT_EQ(place, TextPosition(1, 1));
  ASSERT_TRUE(manager.findPrevLabel(kVanishing, place));
  EXPECT_EQ(place, TextPosition(0, 2));
}

TEST_F(LabelStoreTest, LabelsBeforeTheFirstLineStayWhereTheyWerePutThroughEdits) {
  manager.load(u"abc\ndef");
  column(kVanishing, "low", 0, 2);
  column(kLogged, "kept", -1, 1);
  ASSERT_TRUE(manager.insertColumnLabel(kBackward, "line", 0, -1, Strategy::Never, false));
  column(kVanishing, "on", 1, 1);
  column(kVanishing, "on", 2, 3);
  edit({1, 1}, {1, 1}, u"x\n");
  edit({2, 1}, {2, 1}, u"y\n");
  EXPECT_EQ(at(kVanishing, "low"), "0,2");
  EXPECT_EQ(at(kLogged, "kept"), "-1,1");
  EXPECT_EQ(at(kBackward, "line", Storage::Line), "0,1");
  // The labels of the text are found by their lines.
  halvo::Deque<LabelData> labels;
  ASSERT_TRUE(manager.getLabelsFast(3, labels));
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_STREQ(labels[0].getLabel(), "on");
  TextPosition place;
  ASSERT_TRUE(manager.findLabelInLine(kVanishing, "on", 4, place, Storage::Column));
  EXPECT_EQ(place, TextPosition(4, 3));
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    ASSERT_TRUE(manager.deleteLine(1));
  }
  EXPECT_EQ(at(kVanishing, "low"), "0,2");
  EXPECT_EQ(at(kLogged, "kept"), "-1,1");
  ASSERT_TRUE(undo());
  ASSERT_TRUE(undo());
  EXPECT_EQ(at(kLogged, "kept"), "-1,1");
  EXPECT_EQ(at(kVanishing, "on"), "2,1");
  EXPECT_TRUE(manager.removeLabelsBy_Type(kVanishing, Save::No, false));
  EXPECT_EQ(at(kVanishing, nullptr), "none");
  EXPECT_EQ(at(kLogged, "kept"), "-1,1");
}

TEST_F(LabelStoreTest, ALabelOnTheLargestLineStaysThereAsLinesAreInsertedAbove) {
  // Its line can go no further, so it is reported on the largest line, after every other.
  manager.load(u"abc\ndef");
  column(kVanishing, "top", INT32_MAX, 2);
  column(kVanishing, "below", INT32_MAX - 1, 1);
  edit({1, 1}, {1, 1}, u"x\n");
  EXPECT_EQ(at(kVanishing, "top"), std::to_string(INT32_MAX) + ",2");
  EXPECT_EQ(at(kVanishing, "below"), std::to_string(INT32_MAX) + ",1");
  TextPosition place(2, 1);
  ASSERT_TRUE(manager.findNextLabel(kVanishing, place));
  EXPECT_EQ(place, TextPosition(INT32_MAX, 1));
  ASSERT_TRUE(manager.findNextLabel(kVanishing, place));
  EXPECT_EQ(place, TextPosition(INT32_MAX, 2));
  EXPECT_TRUE(undo());
  EXPECT_EQ(at(kVanishing, "top"), std::to_string(INT32_MAX) + ",2");
  EXPECT_EQ(at(kVanishing, "below"), std::to_string(INT32_MAX - 1) + ",1");
}

TEST_F(LabelStoreTest, LabelsBeforeTheFirstLineStayPutAndEveryLookUpAgreesWithAPlainModel) {
  // Labels on lines 0 and below, on the lines of the text and past its end, of kinds that go each way and that undo
  // keeps, with names shared and not: lines are inserted and deleted around them, undone and redone, and then the
  // labels are removed by each predicate. After each step every look-up answers as the model does.
  struct Label {
    MarkType kind;
    std::string name;
    Storage storage;
    int32_t line;
    int32_t column;  // 1 for a line label

    TextPosition at() const { return {line, column}; }
  };
  using Model = std::vector<Label>;
  constexpr MarkType kKinds[] = {kVanishing, kForward, kBackward, kLogged};
  const TextManager::MarkTypes kinds(std::begin(kKinds), std::end(kKinds));
  const char* const kNames[] = {"a", "b", "стоп"};
  std::u16string text = u"abcdef";
  for (int32_t line = 1; line < 24; ++line) text += u"\nabcdef";
  manager.load(text.c_str());
  std::mt19937 random(20261230);
  const auto pick = [&](int32_t from, int32_t to) { return std::uniform_int_distribution<int32_t>(from, to)(random); };

  Model model;
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    int32_t serial = 0;
    for (int32_t i = 0; i < 90; ++i) {
      const MarkType kind = kKinds[pick(0, 3)];
      // The kept kind has one column label per name, so each gets a name of its own.
      const std::string name = kind == kLogged ? "k" + std::to_string(serial++) : kNames[pick(0, 2)];
      const int32_t line = i < 4 ? (i % 2 == 0 ? INT32_MIN : INT32_MIN + 1) : pick(-3, manager.getLinesCount() + 2);
      // A line label's line, listed, is one less: none goes on the smallest line.
      const bool lineLabel = kind != kLogged && line != INT32_MIN && pick(0, 3) == 0;
      if (lineLabel) {
        // A line label stays unique by kind and name: a second one moves the first.
        ASSERT_TRUE(manager.insertColumnLabel(kind, name.c_str(), line, -1, Strategy::Never, false));
        std::erase_if(model, [&](const Label& label) {
          return label.kind == kind && label.name == name && label.storage == Storage::Line;
        });
        model.push_back({kind, name, Storage::Line, line, 1});
      } else {
        const int32_t at = pick(1, 7);
        column(kind, name.c_str(), line, at);
        model.push_back({kind, name, Storage::Column, line, at});
      }
    }
  }

  const auto nearest = [&](MarkType kind, const char* name, Storage storage, const TextPosition* bound, bool forward) {
    std::optional<TextPosition> best;
    for (const Label& label : model) {
      if (label.kind != kind || label.storage != storage || (name && label.name != name)) continue;
      if (bound && (forward ? !(*bound < label.at()) : !(label.at() < *bound))) continue;
      if (!best || (forward ? label.at() < *best : *best < label.at())) best = label.at();
    }
    return best;
  };
  const auto found = [](bool found, const TextPosition& place) {
    return found ? std::optional<TextPosition>(place) : std::nullopt;
  };
  const auto describe = [](MarkType kind, const std::string& name, int32_t line, int32_t column, bool lineLabel) {
    return std::to_string(static_cast<int32_t>(kind)) + " " + name + (lineLabel ? " L " : " C ") +
           std::to_string(line) + "," + std::to_string(column);
  };
  const auto check = [&](const std::string& step) {
    SCOPED_TRACE(step);
    const int32_t lines = manager.getLinesCount();
    // Every label, by kind and text, and the column labels of the listed kinds.
    std::vector<std::string> listed, expected, columns, expectedColumns;
    TextManager::LabelArray lineLabels, columnLabels;
    manager.getLabelsPosition(kinds, lineLabels, columnLabels, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, false);
    for (const LabelData& label : lineLabels)
      listed.push_back(describe(label.getLabelType(), label.getLabel(), label.line + 1, 1, true));
    for (const LabelData& label : columnLabels)
      listed.push_back(describe(label.getLabelType(), label.getLabel(), label.line, label.column, false));
    halvo::List<std::pair<TextPosition, LabelData>> positions;
    manager.getLabelsPosition(halvo::Vector<MarkType>(std::begin(kKinds), std::end(kKinds)), positions);
    for (const auto& [place, label] : positions)
      columns.push_back(describe(label.getLabelType(), label.getLabel(), place.line, place.column, false));
    for (const Label& label : model) {
      expected.push_back(describe(label.kind, label.name, label.line, label.column, label.storage == Storage::Line));
      if (label.storage == Storage::Column) expectedColumns.push_back(expected.back());
    }
    for (auto* list : {&listed, &expected, &columns, &expectedColumns}) std::sort(list->begin(), list->end());
    ASSERT_EQ(listed, expected);
    ASSERT_EQ(columns, expectedColumns);
    // By line.
    for (int32_t line = 1; line <= lines; ++line) {
      halvo::Deque<LabelData> onLine;
      manager.getLabelsFast(line, onLine);
      std::vector<std::string> got, want;
      for (const LabelData& label : onLine)
        got.push_back(
            describe(label.getLabelType(), label.getLabel(), label.line, label.column + label.getOffset(), false));
      for (const Label& label : model)
        if (label.line == line && label.storage == Storage::Column)
          want.push_back(describe(label.kind, label.name, label.line, label.column, false));
      std::sort(got.begin(), got.end());
      std::sort(want.begin(), want.end());
      ASSERT_EQ(got, want) << "line " << line;
    }
    for (int i = 0; i < 40; ++i) {
      const MarkType kind = kKinds[pick(0, 3)];
      const char* const name = pick(0, 2) ? kNames[pick(0, 2)] : nullptr;
      const Storage storage = pick(0, 1) ? Storage::Column : Storage::Line;
      TextPosition place;
      // By kind and by name.
      ASSERT_EQ(found(manager.findLabel(kind, name, place, storage), place),
                nearest(kind, name, storage, nullptr, true));
      // In one line, which looks only at the lines of the text.
      const int32_t line = pick(1, lines);
      std::optional<TextPosition> inLine;
      for (const Label& label : model)
        if (label.kind == kind && label.storage == storage && label.line == line && (!name || label.name == name) &&
            (!inLine || label.at() < *inLine))
          inLine = label.at();
      ASSERT_EQ(found(manager.findLabelInLine(kind, name, line, place, storage), place), inLine) << "line " << line;
      // Next and previous, from bounds before, in and past the text.
      const TextPosition bound(pick(0, 5) == 0 ? INT32_MIN + pick(0, 1) : pick(-5, lines + 4), pick(-1, 9));
      const bool forward = pick(0, 1) != 0;
      place = bound;
      const bool any = forward ? manager.findNextLabel(kind, place) : manager.findPrevLabel(kind, place);
      ASSERT_EQ(found(any, place), nearest(kind, nullptr, Storage::Column, &bound, forward))
          << static_cast<int32_t>(kind) << " from " << bound.line << "," << bound.column << (forward ? " on" : " back");
    }
  };
  ASSERT_NO_FATAL_FAILURE(check("added"));

  // Lines inserted and deleted, and steps undone, redone and cancelled. A label on a line that moves moves with it,
  // whatever its kind; labels on line 0 or below stay where they were put.
  std::vector<Model> undone, redone;
  for (int32_t step = 0; step < 80; ++step) {
    const int32_t choice = pick(0, 9);
    std::string what;
    if (choice == 0 && !undone.empty()) {
      ASSERT_TRUE(undo());
      redone.push_back(std::exchange(model, undone.back()));
      undone.pop_back();
      what = "undo";
    } else if (choice == 1 && !redone.empty()) {
      ASSERT_TRUE(redo());
      undone.push_back(std::exchange(model, redone.back()));
      redone.pop_back();
      what = "redo";
    } else if (choice == 2) {
      // A cancelled insertion changes nothing.
      const int32_t line = pick(1, manager.getLinesCount());
      EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      manager.setSelectNULL({line, 1});
      manager.setSelectText(u"x\n", true);
      action.setResultState(false);
      what = "cancel at " + std::to_string(line);
    } else {
      Model before = model;
      const int32_t line = pick(1, manager.getLinesCount() - 1);
      const bool occupied =
          std::any_of(model.begin(), model.end(), [&](const Label& label) { return label.line == line; });
      if (choice < 7 || occupied) {
        edit({line, 1}, {line, 1}, u"x\n");
        for (Label& label : model)
          if (label.line >= line && label.line < INT32_MAX) ++label.line;
        what = "insert at " + std::to_string(line);
      } else {
        {
          EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
          ASSERT_TRUE(manager.deleteLine(line));
        }
        for (Label& label : model)
          if (label.line > line && label.line < INT32_MAX) --label.line;
        what = "delete " + std::to_string(line);
      }
      undone.push_back(std::move(before));
      redone.clear();
    }
    ASSERT_NO_FATAL_FAILURE(check(std::to_string(step) + " " + what));
  }

  // Removals by each predicate: of a kind, of a name, on a line, at a column; a line label has no column.
  for (int32_t round = 0; round < 60 && !model.empty(); ++round) {
    const Label& target = model[static_cast<size_t>(pick(0, static_cast<int32_t>(model.size()) - 1))];
    TextManager::RemoveLabelOptions options;
    options.types = {target.kind};
    if (pick(0, 3) == 0) options.types.push_back(kKinds[pick(0, 3)]);
    options.storages = static_cast<uint32_t>(pick(1, 3));
    options.scope = static_cast<uint32_t>(pick(0, 2));
    if (pick(0, 1)) options.name = target.name.c_str();
    options.line = target.line;
    options.column = target.column;
    const bool inText = target.line >= 1 && target.line <= manager.getLinesCount();
    const auto selected = [&](const Label& label) {
      if (std::find(options.types.begin(), options.types.end(), label.kind) == options.types.end()) return false;
      if ((options.storages & static_cast<uint32_t>(label.storage)) == 0) return false;
      if (!options.name.empty() && label.name != options.name.c_str()) return false;
      if (options.scope >= 1 && (!inText || label.line != options.line)) return false;
      return options.scope != 2 || (label.storage == Storage::Column && label.column == options.column);
    };
    const bool any = std::any_of(model.begin(), model.end(), selected);
    const std::string what =
        "remove " + describe(target.kind, target.name, target.line, target.column, target.storage == Storage::Line) +
        " scope " + std::to_string(options.scope) + " storages " + std::to_string(options.storages) +
        (options.name.empty() ? "" : " by name");
    ASSERT_EQ(manager.removeLabels(options), any) << what;
    std::erase_if(model, selected);
    ASSERT_NO_FATAL_FAILURE(check(what));
  }
  for (const MarkType kind : kKinds) {
    manager.removeLabelsBy_Type(kind, Save::No, false);
    std::erase_if(model, [&](const Label& label) { return label.kind == kind; });
    ASSERT_NO_FATAL_FAILURE(check("all of " + std::to_string(static_cast<int32_t>(kind))));
  }
}

TEST_F(LabelStoreTest, FindsTheNearestLabelAsAScanOfEveryLabelDoes) {
  struct Placed {
    MarkType kind;
    std::string name;
    Storage storage;
    TextPosition at;
  };
  std::u16string text;
  for (int line = 0; line < 40; ++line) text += u"abcdefghijklmnopqrstuvwxyz0123\n";
  manager.load(text.c_str());
  // Dense and sparse kinds, so that the labels of a kind are sometimes few and sometimes near the bound.
  const MarkType kinds[] = {kVanishing, kLogged, kForward, kBackward};
  // A text that starts with a byte above 127 comes before the others in the order of names, as bytes compare signed.
  const char* const names[] = {"a", "b", "стоп"};
  std::mt19937 random(20261229);
  const auto pick = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
  for (int i = 0; i < 400; ++i) {
    const MarkType kind = kinds[std::min(pick(0, 9), 3)];
    const char* const name = names[pick(0, 2)];
    const int32_t line = pick(1, 40);
    if (pick(0, 1)) {
      column(kind, name, line, pick(1, 25));
    } else {
      ASSERT_TRUE(manager.insertStringLabel(kind, name, line, false));
    }
  }
  // The labels where they are now; this list gives a line label's line from 0, and finding it gives its line's first
  // column.
  const auto labels = [&] {
    TextManager::LabelArray lineLabels, columnLabels;
    manager.getLabelsPosition(TextManager::MarkTypes(std::begin(kinds), std::end(kinds)), lineLabels, columnLabels,
                              {0, 0}, {manager.getLinesCount() + 1, 1}, false);
    std::vector<Placed> placed;
    for (const LabelData& label : lineLabels)
      placed.push_back({label.getLabelType(), label.getLabel(), Storage::Line, {label.line + 1, 1}});
    for (const LabelData& label : columnLabels)
      placed.push_back({label.getLabelType(), label.getLabel(), Storage::Column, {label.line, label.column}});
    return placed;
  };
  const auto scan = [](const std::vector<Placed>& placed, MarkType kind, const char* name, Storage storage,
                       const TextPosition* bound, bool forward) {
    std::optional<TextPosition> best;
    for (const Placed& label : placed) {
      if (label.kind != kind || label.storage != storage || (name && label.name != name)) continue;
      if (bound && (forward ? !(*bound < label.at) : !(label.at < *bound))) continue;
      if (!best || (forward ? label.at < *best : *best < label.at)) best = label.at;
    }
    return best;
  };
  const auto found = [](bool found, const TextPosition& place) {
    return found ? std::optional<TextPosition>(place) : std::nullopt;
  };
  for (int round = 0; round < 30; ++round) {
    // Lines come and go, so that the labels stand in the index as edits leave them.
    const int32_t line = pick(1, manager.getLinesCount() - 1);
    if (pick(0, 1)) {
      edit({line, 1}, {line, 1}, u"new line\n");
    } else {
      edit({line, 3}, {line + 1, 2}, u"");
    }
    const std::vector<Placed> placed = labels();
    ASSERT_FALSE(placed.empty());
    for (int i = 0; i < 100; ++i) {
      const MarkType kind = kinds[pick(0, 3)];
      const TextPosition bound(pick(-1, manager.getLinesCount() + 2), pick(-1, 32));
      TextPosition place = bound;
      const bool forward = pick(0, 1) != 0;
      const bool any = forward ? manager.findNextLabel(kind, place) : manager.findPrevLabel(kind, place);
      ASSERT_EQ(found(any, place), scan(placed, kind, nullptr, Storage::Column, &bound, forward))
          << static_cast<int32_t>(kind) << " from " << bound.line << "," << bound.column << (forward ? " on" : " back");
      const char* const name = pick(0, 3) ? names[pick(0, 2)] : nullptr;
      const Storage storage = pick(0, 1) ? Storage::Column : Storage::Line;
      ASSERT_EQ(found(manager.findLabel(kind, name, place, storage), place),
                scan(placed, kind, name, storage, nullptr, true))
          << static_cast<int32_t>(kind) << " " << (name ? name : "any");
    }
  }
}

TEST_F(LabelStoreTest, ListsTheLabelsOfALineWithTheirOffsets) {
  manager.load(u"ab\ncd");
  column(kVanishing, "far", 1, 7);
  column(kVanishing, "near", 1, 2);
  WString line;
  halvo::Deque<LabelData> labels;
  ASSERT_TRUE(manager.getLineFast(1, &line, &labels));
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_STREQ(labels[0].getLabel(), "far");
  EXPECT_EQ(labels[0].column, 4);
  EXPECT_EQ(labels[0].getOffset(), 3);
  EXPECT_EQ(TextPosition(labels[0]), TextPosition(1, 7));
  EXPECT_EQ(labels[1].column, 2);
  ASSERT_TRUE(manager.getLabelsFast(2, labels));
  EXPECT_TRUE(labels.empty());
  labels.emplace_back();
  ASSERT_TRUE(manager.getLabelsFast(3, labels));
  EXPECT_EQ(labels.size(), 1u);
}

TEST_F(LabelStoreTest, TwoManagersOnOneDocumentKeepTheirLabelsApart) {
  LabelManager other(manager.getRichDocument());
  manager.load(u"ab\ncd");
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    column(kLogged, "k", 2, 1);
    ASSERT_TRUE(other.insertColumnLabel(kLogged, "o", 1, 1, Strategy::Never, false));
    manager.setSelectNULL(1, 1);
    manager.setSelectText(u"z\n", true);
  }
  TextPosition place;
  EXPECT_FALSE(other.findLabel(kLogged, "k", place, Storage::Column));
  ASSERT_TRUE(other.findLabel(kLogged, "o", place, Storage::Column));
  EXPECT_EQ(place, TextPosition(2, 1));
  ASSERT_TRUE(undo());
  EXPECT_FALSE(other.findLabel(kLogged, "o", place, Storage::Column));
  EXPECT_EQ(at(kLogged, "k"), "none");
  ASSERT_TRUE(redo());
  EXPECT_TRUE(other.findLabel(kLogged, "o", place, Storage::Column));
  EXPECT_EQ(at(kLogged, "k"), "3,1");
}

TEST_F(LabelStoreTest, AManagerMadeWhileAnActionIsOpenKeepsItsLabelsWithThatAction) {
  // Its log begins with the first action it sees close; the other edits of that action are committed with it.
  IRichDocument& document = *manager.getRichDocument();
  manager.load(u"ab\ncd");
  document.openAction(true);
  LabelManager late(&document);
  ASSERT_TRUE(late.insertColumnLabel(kLogged, "late", 2, 2, Strategy::Never, false));
  document.replace({0, 0}, {0, 0}, u"x", 1);
  ASSERT_NO_THROW(document.closeAction());
  EXPECT_EQ(text(), u"xab\ncd");
  TextPosition place;
  ASSERT_TRUE(late.findLabel(kLogged, "late", place, Storage::Column));
  EXPECT_EQ(place, TextPosition(2, 2));
  ASSERT_TRUE(undo());
  EXPECT_EQ(text(), u"ab\ncd");
  EXPECT_FALSE(late.findLabel(kLogged, "late", place, Storage::Column));
  ASSERT_TRUE(redo());
  ASSERT_TRUE(late.findLabel(kLogged, "late", place, Storage::Column));
  EXPECT_EQ(place, TextPosition(2, 2));
}

TEST_F(LabelStoreTest, AManagerMadeWhileAnActionIsOpenFollowsItsWholeCancel) {
  // Its labels are put on the text as the action's first edit left it, so a cancel takes that edit back from them
  // too, whether it comes alone or after a later edit that ran out of memory.
  IRichDocument& document = *manager.getRichDocument();
  for (uint64_t failAt = 0;; ++failAt) {
    SCOPED_TRACE(failAt);
    manager.load(u"ab\ncd");
    document.openAction(true);
    document.replace({0, 0}, {0, 0}, u"x\n", 2);
    LabelManager late(&document);
    ASSERT_TRUE(late.insertColumnLabel(kForward, "u", 3, 2, Strategy::Never, false));
    ASSERT_TRUE(late.insertColumnLabel(kForward, "e", 3, 4, Strategy::Never, false));
    bool failed = false;
    {
      const AllocationWatch watch(failAt);
      try {
        late.setSelectNULL(3, 1);
        late.setSelectText(u"y", true);
      } catch (const std::bad_alloc&) {
        failed = true;
      }
    }
    document.cancelAction();
    EXPECT_EQ(text(), u"ab\ncd");
    for (const auto& [name, place] : {std::pair{"u", TextPosition(2, 2)}, std::pair{"e", TextPosition(2, 4)}}) {
      TextPosition found;
      ASSERT_TRUE(late.findLabel(kForward, name, found, Storage::Column)) << name;
      EXPECT_EQ(found, place) << name;
    }
    if (!failed) break;
  }
}

TEST_F(LabelStoreTest, AManagerMadeOnADocumentWithAHistoryFollowsUndoAndRedoPastItsOwnActions) {
  // Undone back beyond the manager's first action and redone again, its label's move within a line comes back.
  IRichDocument& document = *manager.getRichDocument();
  manager.load(u"abcdef\nxyz");
  replace_in_action(document, {1, 0}, {1, 0}, u"w");
  LabelManager late(&document);
  const auto kept = [&](int32_t column) {
    EditAction action(late, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    ASSERT_TRUE(late.insertColumnLabel(kLogged, "k", 1, column, Strategy::Never, false));
  };
  const auto where = [&] {
    TextPosition place;
    return late.findLabel(kLogged, "k", place, Storage::Column) ? std::to_string(place.column) : "none";
  };
  kept(2);
  kept(5);  // rewrites the column of its record in place
  ASSERT_EQ(where(), "5");
  for (const char* column : {"2", "none", "none"}) {
    ASSERT_TRUE(undo());
    EXPECT_EQ(where(), column);
  }
  EXPECT_EQ(text(), u"abcdef\nxyz");
  for (const char* column : {"none", "2", "5"}) {
    ASSERT_TRUE(redo());
    EXPECT_EQ(where(), column);
  }
}

TEST_F(LabelStoreTest, AnUndoThatAnotherSinkStopsLeavesTheLabelsAsTheyWere) {
  // Told that an undo starts, another sink opens an action or clears the history, and the document doesn't undo.
  IRichDocument& document = *manager.getRichDocument();
  for (const bool opens : {true, false}) {
    SCOPED_TRACE(opens);
    manager.load(u"ab\ncd");
    {
      EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      column(kLogged, "k", 2, 2);
      column(kVanishing, "v", 1, 2);
      manager.insertLine(1, u"new\n");
    }
    column(kLogged, "between", 1, 1);  // a change that waits for the next action
    const auto stop = [&](Event event) {
      if (event != Event::UndoStarting) return;
      if (opens) {
        document.openAction(true);
      } else {
        document.clearUndoRedo();
      }
    };
    withSink(stop, [&] { EXPECT_FALSE(undo()); });
    document.cancelAction();
    EXPECT_EQ(text(), u"new\nab\ncd");
    EXPECT_EQ(at(kLogged, "k"), "3,2");
    EXPECT_EQ(at(kVanishing, "v"), "2,2");
    // The waiting change went with the undo that was asked for.
    EXPECT_EQ(at(kLogged, "between"), "none");
    // The labels of the action still go and come back with it.
    if (opens) {
      ASSERT_TRUE(undo());
      EXPECT_EQ(at(kLogged, "k"), "none");
      ASSERT_TRUE(redo());
      EXPECT_EQ(at(kLogged, "k"), "3,2");
    }
  }
}

TEST_F(LabelStoreTest, KeptLabelsChangedByASinkAsTheActionClosesGoWithThatAction) {
  // Another sink hears that the action closes after the text manager has, and changes labels and the text: the
  // label changes are undone and redone with the action, as its text changes are.
  IRichDocument& document = *manager.getRichDocument();
  for (const bool edits : {true, false}) {
    SCOPED_TRACE(edits);
    manager.load(u"ab\ncd");
    {
      EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      column(kLogged, "gone", 2, 1);
    }
    const auto change = [&](Event event) {
      if (event != Event::ActionClosing) return;
      column(kLogged, "late", 1, 2);
      ASSERT_TRUE(manager.removeLabelsBy_Type_Name(kLogged, "gone", Storage::Column, Save::ByKind, false));
      if (edits) document.replace({0, 0}, {0, 0}, u"\n", 1);  // moves the labels a line down
    };
    withSink(change, [&] {
      EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      column(kLogged, "k", 1, 1);
    });
    const std::string down = edits ? "2" : "1";
    const auto after = [&] {
      EXPECT_EQ(at(kLogged, "late"), down + ",2");
      EXPECT_EQ(at(kLogged, "k"), down + ",1");
      EXPECT_EQ(at(kLogged, "gone"), "none");
    };
    after();
    ASSERT_TRUE(undo());
    EXPECT_EQ(text(), u"ab\ncd");
    EXPECT_EQ(at(kLogged, "late"), "none");
    EXPECT_EQ(at(kLogged, "k"), "none");
    EXPECT_EQ(at(kLogged, "gone"), "2,1");
    ASSERT_TRUE(redo());
    after();
    edit({1, 1}, {1, 1}, u"xy");
    EXPECT_TRUE(manager.removeLabelsBy_Type_Name(kLogged, "late", Storage::Column, Save::ByKind, false));
    ASSERT_TRUE(undo());
    after();
  }
}

TEST_F(LabelStoreTest, KeptLabelsPutWhileAnUndoIsUnderWayGoWithIt) {
  // Another sink puts labels once an undo has started: changes between actions, which the undo takes back.
  manager.load(u"ab\ncd");
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    column(kLogged, "k", 2, 2);
  }
  const auto put = [&](Event event) {
    if (event != Event::UndoStarting) return;
    column(kLogged, "during", 1, 2);
    column(kVanishing, "plain", 1, 2);
  };
  withSink(put, [&] { ASSERT_TRUE(undo()); });
  EXPECT_EQ(at(kLogged, "k"), "none");
  EXPECT_EQ(at(kLogged, "during"), "none");
  EXPECT_EQ(at(kVanishing, "plain"), "1,2");
  // The labels put since go with the next action.
  column(kLogged, "after", 1, 1);
  edit({1, 1}, {1, 1}, u"x");
  EXPECT_EQ(at(kLogged, "after"), "1,2");
  ASSERT_TRUE(undo());
  EXPECT_EQ(at(kLogged, "after"), "none");
  ASSERT_TRUE(redo());
  EXPECT_EQ(at(kLogged, "after"), "1,2");
}

TEST_F(LabelStoreTest, KeptLabelsPutByASinkThatHearsOfTheCommitFirstGoWithTheNextAction) {
  // A sink advised before the text manager's hears that the action closed first, and puts a label and removes one:
  // changes between actions.
  const InterfacePtr<IRichDocument> document = new_document();
  auto first = make<DocumentSink>();
  const uint32_t cookie = advise(document.get(), IRichDocumentSink::kIid, first.get());
  LabelManager later(document.get());
  later.load(u"ab\ncd");
  const auto at = [&](const char* name) {
    TextPosition place;
    return later.findLabel(kLogged, name, place, Storage::Column)
               ? std::to_string(place.line) + "," + std::to_string(place.column)
               : "none";
  };
  {
    EditAction action(later, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    ASSERT_TRUE(later.insertColumnLabel(kLogged, "gone", 1, 2, Strategy::Never, false));
  }
  bool once = true;
  first->reaction = [&](Event event) {
    if (event == Event::ActionClosed && std::exchange(once, false)) {
      ASSERT_TRUE(later.insertColumnLabel(kLogged, "closed", 2, 1, Strategy::Never, false));
      ASSERT_TRUE(later.removeLabelsBy_Type_Name(kLogged, "gone", Storage::Column, Save::ByKind, false));
    }
  };
  const auto act = [&](TextPosition place, const char16_t* text) {
    EditAction action(later, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    later.setSelectNULL(place);
    later.setSelectText(text, true);
  };
  act({1, 1}, u"x");
  EXPECT_EQ(at("closed"), "2,1");
  EXPECT_EQ(at("gone"), "none");
  act({2, 1}, u"y");
  EXPECT_EQ(at("closed"), "2,2");
  TextPosition start, stop;
  ASSERT_TRUE(later.undo(start, stop, nullptr, nullptr));
  EXPECT_EQ(at("closed"), "none");
  EXPECT_EQ(at("gone"), "1,3");
  ASSERT_TRUE(later.redo(start, stop, nullptr, nullptr));
  EXPECT_EQ(at("closed"), "2,2");
  EXPECT_EQ(at("gone"), "none");
  EXPECT_TRUE(later.removeLabelsBy_Type_Name(kLogged, "closed", Storage::Column, Save::ByKind, false));
  unadvise(document.get(), IRichDocumentSink::kIid, cookie);
}

TEST_F(LabelStoreTest, AnActionThatASinkMakesAsAnotherClosesKeepsItsColumnMovesApart) {
  // A sink heard before or after the text manager's makes an action of its own as the document tells that the last
  // one closed, and types in front of a kept label, or undoes the action that closed: undo and redo move the label
  // with the action that moved it alone.
  for (const bool heardFirst : {true, false}) {
    SCOPED_TRACE(heardFirst);
    const InterfacePtr<IRichDocument> document = new_document();
    auto sink = make<DocumentSink>();
    uint32_t cookie = heardFirst ? advise(document.get(), IRichDocumentSink::kIid, sink.get()) : 0;
    LabelManager later(document.get());
    if (!heardFirst) cookie = advise(document.get(), IRichDocumentSink::kIid, sink.get());
    later.load(u"ab\ncd");
    const auto type = [&](TextPosition place, const char16_t* text) {
      EditAction action(later, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      later.setSelectNULL(place);
      later.setSelectText(text, true);
    };
    int step = 0;
    const auto expect = [&](int32_t column, const char16_t* text) {
      SCOPED_TRACE(testing::Message() << "step " << ++step);
      TextPosition place;
      EXPECT_TRUE(later.findLabel(kLogged, "k", place, Storage::Column));
      EXPECT_EQ(place, TextPosition(1, column));
      EXPECT_EQ(text_of(later), text);
    };
    {
      EditAction action(later, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      ASSERT_TRUE(later.insertColumnLabel(kLogged, "k", 1, 2, Strategy::Never, false));
    }
    bool once = true;
    sink->reaction = [&](Event event) {
      if (event == Event::ActionClosed && std::exchange(once, false)) type({1, 1}, u"y");
    };
    type({2, 1}, u"x");
    expect(3, u"yab\nxcd");
    TextPosition start, stop;
    ASSERT_TRUE(later.undo(start, stop, nullptr, nullptr));
    expect(2, u"ab\nxcd");
    ASSERT_TRUE(later.undo(start, stop, nullptr, nullptr));
    expect(2, u"ab\ncd");
    ASSERT_TRUE(later.redo(start, stop, nullptr, nullptr));
    expect(2, u"ab\nxcd");
    ASSERT_TRUE(later.redo(start, stop, nullptr, nullptr));
    expect(3, u"yab\nxcd");
    ASSERT_TRUE(later.undo(start, stop, nullptr, nullptr));
    expect(2, u"ab\nxcd");
    // The sink undoes the action that just closed, which moved the label.
    once = true;
    sink->reaction = [&](Event event) {
      if (event == Event::ActionClosed && std::exchange(once, false)) later.undo(start, stop, nullptr, nullptr);
    };
    type({1, 1}, u"z");
    expect(2, u"ab\nxcd");
    sink->reaction = nullptr;
    ASSERT_TRUE(later.redo(start, stop, nullptr, nullptr));
    expect(3, u"zab\nxcd");
    ASSERT_TRUE(later.undo(start, stop, nullptr, nullptr));
    ASSERT_TRUE(later.undo(start, stop, nullptr, nullptr));
    expect(2, u"ab\ncd");
    unadvise(document.get(), IRichDocumentSink::kIid, cookie);
  }
}

TEST_F(LabelStoreTest, LabelsKeptWithTheTextSurviveStorage) {
  manager.load(u"one\ntwo\nthree");
  ASSERT_TRUE(manager.insertStringLabel(MarkType{9}, "line", 2, true));
  column(MarkType{23}, "стоп", 3, 2);
  column(kVanishing, "dropped", 1, 1);
  const WString stored = write_text([&](IOutPersistenceStorage* storage) { manager.serializeLabels(storage); });
  EXPECT_EQ(on_one_line(stored), u"{1,{1,{9,2,0,\"line\"}},{1,{23,3,2,\"стоп\"}}}");

  LabelManager other;
  other.load(u"one\ntwo\nthree");
  ASSERT_TRUE(other.insertColumnLabel(MarkType{20}, "old", 1, 1, Strategy::Never, false));
  read_labels(stored.view(), other);
  TextPosition place;
  ASSERT_TRUE(other.findLabel(MarkType{9}, "line", place, Storage::Line));
  EXPECT_EQ(place, TextPosition(2, 1));
  ASSERT_TRUE(other.findLabel(MarkType{23}, "стоп", place, Storage::Column));
  EXPECT_EQ(place, TextPosition(3, 2));
  EXPECT_FALSE(other.findLabel(MarkType{20}, "old", place, Storage::Column));
  EXPECT_FALSE(other.findLabel(kVanishing, "dropped", place, Storage::Column));
}

TEST_F(LabelStoreTest, StoredLabelsThatUndoKeepsGoWithTheNextActionUnlessReadInOneWithoutUndo) {
  // Read back between actions, labels of kinds that undo keeps are a change of the labels as any other: the next
  // action takes them in, and its undo takes them away, even after the history was cleared. Read inside an action
  // that leaves no undo step, they stay.
  const std::u16string stored = u"{1,{1,{23,2,0,\"l\"}},{1,{20,3,2,\"c\"}}}";
  const auto labels = [&] { return at(MarkType{23}, "l", Storage::Line) + " " + at(MarkType{20}, "c"); };
  for (const bool withoutUndo : {false, true}) {
    SCOPED_TRACE(withoutUndo);
    manager.load(u"one\ntwo\nthree");
    IRichDocument& document = *manager.getRichDocument();
    if (withoutUndo) document.openAction(false);
    read_labels(stored, manager);
    if (withoutUndo) document.closeAction();
    manager.clearRedoUndo();
    EXPECT_EQ(labels(), "2,1 3,2");
    edit({1, 1}, {1, 1}, u"x");
    ASSERT_TRUE(undo());
    EXPECT_EQ(labels(), withoutUndo ? "2,1 3,2" : "none none");
    ASSERT_TRUE(redo());
    EXPECT_EQ(labels(), "2,1 3,2");
  }
}

TEST_F(LabelStoreTest, StoredLabelsAreReadUpToADamagedList) {
  manager.load(u"one\ntwo");
  column(MarkType{20}, "old", 1, 1);
  struct Case {
    const char16_t* stored;
    bool oldKept;
    bool newFound;
  };
  const Case cases[] = {
      {u"{0}", true, false},
      {u"", true, false},                                    // nothing stored at all
      {u"{\"x\"}", true, false},                             // no flag where it belongs
      {u"{1,{1,{9,2,0,\"new\"}}", false, true},              // the column group is missing
      {u"{1,{2,{9,2,0,\"new\"},{9,1,0,\"x\"", false, true},  // cut inside a label
      {u"{1,{1,{9,2,0,\"new\",7,8}},{0}}", false, true},     // items a later form added
      {u"{1,{1,{6,2,0,\"new\"}},{0}}", true, false},         // a kind not kept with the text
      {u"{1,{1,{9,0,0,\"new\"}},{0}}", false, true},         // before the text
      {u"{1,{0},{1,{9,2,0,\"new\"}}}", false, true},         // a column label without a column marks its line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(tsu::to_utf8(c.stored).view()));
    column(MarkType{20}, "old", 1, 1);
    read_labels(c.stored, manager);
    TextPosition place;
    EXPECT_EQ(manager.findLabel(MarkType{20}, "old", place, Storage::Column), c.oldKept);
    EXPECT_EQ(manager.findLabel(MarkType{9}, "new", place, Storage::Line), c.newFound);
    manager.removeLabelsBy_Type(MarkType{9}, Save::No, false);
  }
}

TEST_F(LabelStoreTest, AnEmptyTextStoresNoLabels) {
  EXPECT_EQ(on_one_line(write_text([&](IOutPersistenceStorage* storage) { manager.serializeLabels(storage); })),
            u"{0}");
  read_labels(u"{1,{1,{9,1,0,\"new\"}},{0}}", manager);
  TextPosition place;
  EXPECT_FALSE(manager.findLabel(MarkType{9}, "new", place, Storage::Line));
}

TEST_F(LabelStoreTest, KeptLabelsTakenAwayAndThenDeletedLinesInOneActionComeBackAtEachUndo) {
  // Labels taken away first, then lines deleted over them and below them, in one action after lines were put in or
  // not, and the deleted lines replaced by nothing or by one: each undo, including those after a redo, gives them back
  // where they were.
  for (int variant = 0; variant < 4; ++variant) {
    SCOPED_TRACE(variant);
    manager.load(some_lines(30, 100, 3).c_str());
    {
      EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      column(kLogged, "a", 10, 2);
      column(kLogged, "b", 25, 2);
      manager.insertStringLabel(kSourceLine, "c", 12, false);
    }
    const Kept before = kept({kLogged, kSourceLine});
    {
      EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      if (variant & 1) manager.insertLine(2, WString(u"x\ny\n"));
      manager.removeLabelsBy_Type(kLogged, Save::ByKind, true);
      manager.removeLabelsBy_Type(kSourceLine, Save::ByKind, true);
      manager.setSelectRange({5, 1}, {20, 1});
      manager.setSelectText(variant & 2 ? u"q\n" : u"", true);
    }
    const Kept after = kept({kLogged, kSourceLine});
    for (int round = 0; round < 3; ++round) {
      ASSERT_TRUE(undo());
      ASSERT_EQ(kept({kLogged, kSourceLine}), before) << round << ": " << print(kept({kLogged, kSourceLine}));
      ASSERT_TRUE(redo());
      ASSERT_EQ(kept({kLogged, kSourceLine}), after) << round << ": " << print(kept({kLogged, kSourceLine}));
    }
  }
}

TEST_F(LabelStoreTest, AMovedKeptLabelThatThenChangesItsStorageIsAnnouncedAsOneGoneAndAnotherBack) {
  // The label moves to another line, and its copy, still pending, becomes a line label at column 0 (and a column
  // label of its text is put again): to the owner a line label and a column label come or go, at a cancel, an undo
  // and a redo alike, and the notices must say so.
  for (const int32_t finalColumn : {0, 3}) {
    SCOPED_TRACE(finalColumn);
    manager.load(u"abc\ndef");
    {
      EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      column(kLogged, "k", 2, 3);
    }
    Census before;
    const auto moves = [&](bool keep) {
      EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
      column(kLogged, "k", 1, 2);
      column(kLogged, "k", 1, 0);
      if (finalColumn > 0) column(kLogged, "k", 1, finalColumn);
      action.setResultState(keep);
      manager.take();
      before = census();
    };
    moves(false);
    expectAnnounced(before, "cancel");
    EXPECT_EQ(at(kLogged, "k"), "2,3");
    moves(true);
    before = census();
    ASSERT_TRUE(undo());
    expectAnnounced(before, "undo");
    EXPECT_EQ(at(kLogged, "k"), "2,3");
    before = census();
    ASSERT_TRUE(redo());
    expectAnnounced(before, "redo");
  }
}

TEST_F(LabelStoreTest, ARedoAnnouncesAKeptLabelThatItBringsBackWhereTheRedoLeavesIt) {
  // The redone action moved the label to another line; between the undo and the redo the label was taken away, so
  // the redo first brings it back where it stood and then moves it on: the notice names the label where it lands.
  manager.load(u"abcd\nefgh\nijkl");
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    column(MarkType{12}, "k", 1, 4);
  }
  {
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    column(MarkType{12}, "k", 2, 3);
  }
  ASSERT_TRUE(undo());
  ASSERT_EQ(at(MarkType{12}, "k"), "1,4");
  ASSERT_TRUE(manager.removeLabelsBy_Type_Name(MarkType{12}, "k", Storage::Column, Save::ByKind, false));
  manager.take();
  ASSERT_TRUE(redo());
  EXPECT_EQ(at(MarkType{12}, "k"), "2,3");
  EXPECT_THAT(manager.take(), testing::ElementsAre("+2 12 k 2,3"));
}

TEST_F(LabelStoreTest, AStoredColumnLabelWithoutAColumnIsReadBackAsALineLabel) {
  // Read back as any column label, through the column label's insertion at its line and column; column 0 or less is
  // no column there, so the label marks the line. It replaces the labels kept with the text, as any label read.
  manager.load(u"one\ntwo");
  column(MarkType{20}, "old", 1, 1);
  read_labels(u"{1,{0},{1,{9,2,0,\"new\"}}}", manager);
  EXPECT_EQ(at(MarkType{9}, "new", Storage::Line), "2,1");
  EXPECT_EQ(at(MarkType{20}, "old"), "none");
}

}  // namespace
}  // namespace vorn::test
