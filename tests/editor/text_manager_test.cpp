/*
 * Drives a text manager through loading, saving, editing, searching, clipboard copies and undo,
 * and checks the text, the selection and the calls it makes back. Each fixture test gets a fresh
 * manager that logs its hook calls, while small site objects count modifications or answer undo
 * questions from a script. Lines and columns passed to the manager count from 1, but places passed
 * straight to its rich document count from 0. An EditAction groups edits for as long as its scope
 * lasts, so undo codes and site counts are read after the closing brace.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include <vorn/base/com/implements.h>
#include <vorn/base/io/failures.h>
#include <vorn/editor/text_manager.h>
#include <vorn/errors/exceptions.h>
#include <vorn/files/file_streams.h>
#include <vorn/files/global_memory.h>

#include "document.h"
#include "support/files.h"
#include "support/process_test.h"

namespace vorn::test {
namespace {

/// Records each hook call with its arguments.
class RecordingManager : public TextManager {
 public:
  using TextManager::getLabelForSrcLine;
  using TextManager::getLineStart;
  using TextManager::getSrcLineNoFromLabel;
  using TextManager::getTextAreaStartStop;
  using TextManager::TextManager;

  void onLoad() override { calls.push_back("load"); }
  void onClearText() override { calls.push_back("clear"); }
  void onSelectionRecalculateFinished() override { calls.push_back("recalculated"); }
  void onTextAreaModifyPrepare(const TextPosition& start, const TextPosition& stop) override {
    calls.push_back("prepare " + text(start) + text(stop));
  }
  void onTextAreaModified(bool modifying, const TextPosition& a, const TextPosition& b, const TextPosition& c,
                          const TextPosition& d) override {
    // The flag and all four places go into one string, so a test can compare a whole call, such as
    // "modified 1 (1,2)(1,3)(0,0)(0,0)", with a single matcher.
    calls.push_back(std::string("modified ") + (modifying ? "1 " : "0 ") + text(a) + text(b) + text(c) + text(d));
  }
  void onChangeTextStart(const TextPosition& start, const TextPosition& stop) override {
    calls.push_back("start " + text(start) + text(stop));
  }
  void onChangeTextStop(const TextPosition&, const TextPosition&) override { calls.push_back("stop"); }

  // Hands over the log and leaves it empty, so the next call returns just what was recorded since
  // this one. Tests call it after load() to drop the hooks of the setup.
  std::vector<std::string> take() { return std::exchange(calls, {}); }

  std::vector<std::string> calls;

 private:
  static std::string text(const TextPosition& place) {
    return "(" + std::to_string(place.line) + "," + std::to_string(place.column) + ")";
  }
};

// Counts the two notifications separately, because they need not come in pairs: an action can
// raise `after` while `before` stays as it was.
struct Site final : Implements<Site, ITextManagerSite> {
  void beforeModify() override { ++before; }
  void afterModify() override { ++after; }
  int before = 0;
  int after = 0;
};

/// Answers each step with the next decision.
struct Steps final : Implements<Steps, IRedoUndoProcessingSite> {
  explicit Steps(std::vector<int32_t> answers) : answers(std::move(answers)) {}
  int32_t processStep(bool isUndo, DocActionType type) override {
    asked.emplace_back(isUndo, static_cast<int32_t>(type));
    // An empty script answers 0. The last answer is never removed, so {2} answers 2 however often
    // it is asked, and {1, 0} would answer 1, then 0 from there on.
    const int32_t answer = answers.empty() ? 0 : answers.front();
    if (answers.size() > 1) answers.erase(answers.begin());
    return answer;
  }
  std::vector<int32_t> answers;
  // Holds the direction and the action type of each question in order, which shows how many steps
  // were offered and not just how many were undone.
  std::vector<std::pair<bool, int32_t>> asked;
};

class TextManagerTest : public ProcessTest {
 protected:
  std::u16string text() { return text_of(manager); }
  // Returns the line with its line end, if it has one, and an empty string for a line that
  // getLine() does not find.
  std::u16string line(int32_t number) {
    WString text;
    manager.getLine(number, &text);
    return std::u16string(text.view());
  }
  TextPosition selectionStart() {
    TextPosition start, stop;
    manager.getSelectRange(start, stop);
    return start;
  }
  TextPosition selectionStop() {
    TextPosition start, stop;
    manager.getSelectRange(start, stop);
    return stop;
  }
  // Takes over the block: it copies the bytes out and then frees it, so a block must not be used
  // again after this call. The length comes from the block's size, not from a terminator, so zero
  // bytes inside the text and at its end are kept.
  static std::string bytes_of(GlobalBlock* block) {
    const auto* data = static_cast<const char*>(GlobalLock(block));
    std::string bytes(data, GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return bytes;
  }

  // Built after the base class, so whatever ProcessTest's constructor prepares is in place by
  // then. The manager's default constructor depends on it and throws outside this fixture.
  RecordingManager manager;
};

TEST_F(TextManagerTest, StartsEmptyWithADocumentOfItsOwn) {
  ASSERT_NE(manager.getRichDocument(), nullptr);
  EXPECT_TRUE(manager.empty());
  EXPECT_EQ(manager.getLinesCount(), 0);
  EXPECT_EQ(selectionStart(), TextPosition(1, 1));
  EXPECT_EQ(selectionStop(), TextPosition(1, 1));

  const InterfacePtr<IRichDocument> document = new_document();
  const RecordingManager given(document.get());
  EXPECT_EQ(given.getRichDocument(), document.get());
}

// A plain TEST, not a TEST_F, because the point is to construct the manager without the fixture's
// setup.
TEST(TextManagerWithoutProcess, RefusesToStartWithoutADocument) { EXPECT_THROW(TextManager(), IllegalStateException); }

TEST_F(TextManagerTest, GivesLinesWithAndWithoutTheirEnds) {
  EXPECT_TRUE(manager.load(u"a\r\nb"));
  EXPECT_THAT(manager.take(), testing::Contains("load"));
  EXPECT_EQ(manager.getLinesCount(), 2);
  EXPECT_EQ(line(1), u"a\r\n");
  // The second argument says whether the line end counts: "a\r\n" is 1 unit long without it and 3
  // with it.
  EXPECT_EQ(manager.getLineLength(1, false), 1);
  EXPECT_EQ(manager.getLineLength(1, true), 3);
  EXPECT_FALSE(manager.isLastLineFull());
  // Starts with text in it, so the check below shows that a failed getLine() empties the string
  // instead of leaving it alone.
  WString missing(u"x");
  EXPECT_FALSE(manager.getLine(3, &missing));
  EXPECT_TRUE(missing.empty());
  // Line numbers start at 1, so 0 and -1 must be refused by reads and edits alike. The text is
  // compared after the loop to show that the refused edits changed nothing.
  for (const int32_t below : {0, -1}) {
    EXPECT_FALSE(manager.getLine(below, &missing));
    EXPECT_EQ(manager.getLineLength(below, true), 0);
    EXPECT_FALSE(manager.replaceLine(below, WString(u"z")));
    EXPECT_FALSE(manager.insertLine(below, WString(u"z")));
  }
  EXPECT_EQ(text(), u"a\r\nb");

  manager.load(u"a\r\nb\r\n");
  // A line end at the end of the text does not open a third line. isLastLineFull() tells this text
  // from the one above, which has the same line count.
  EXPECT_EQ(manager.getLinesCount(), 2);
  EXPECT_TRUE(manager.isLastLineFull());
  // The cast gives the null pointer a type, so that the overload for character pointers is chosen.
  EXPECT_FALSE(manager.load(static_cast<const char16_t*>(nullptr)));
}

TEST_F(TextManagerTest, LoadsAndSavesThroughTextStreams) {
  std::u16string big(70000, u'x');
  big += u"\r\nend";
  // The stream reads bytes, so the units are passed as raw memory, two bytes each: 70005 units
  // make 140010 bytes. This matches UTF-16LE only where char16_t is stored low byte first.
  const auto source = make<ModelFile>(std::string(reinterpret_cast<const char*>(big.data()), big.size() * 2));
  InputFileStream in;
  in.open(source.get(), WString(u"UTF-16LE"), false, nullptr);
  // Leaves "o!d" in the manager before the stream is read, so the checks show that loading
  // replaces the old text and ends unmodified, with nothing to undo.
  manager.load(u"old");
  manager.setSelectRange(1, 2, 1, 3);
  manager.setSelectText(u"!", true);
  EXPECT_TRUE(manager.load(in));
  EXPECT_EQ(text(), big);
  EXPECT_FALSE(manager.isModified());
  EXPECT_FALSE(manager.isUndoData());

  const auto target = make<ModelFile>();
  {
    // Lives in a scope of its own, so the stream is destroyed before the target's bytes are
    // compared.
    OutputFileStream out;
    out.open(target.get(), WString(u"UTF-8"), false, nullptr);
    manager.load(u"a\r\nб");
    EXPECT_TRUE(manager.save(out));
  }
  // The Cyrillic letter becomes two bytes in UTF-8, the line end is kept as it was, and no byte
  // order mark is written in front.
  EXPECT_EQ(target->bytes, "a\r\n\xD0\xB1");

  RecordingManager copy;
  EXPECT_TRUE(copy.load(manager));
  EXPECT_EQ(copy.getLinesCount(), 2);
  RecordingManager empty;
  // Loading from an empty manager reports false and keeps the present text: "a\r\nб" still counts
  // 4 units.
  EXPECT_FALSE(copy.load(empty));
  EXPECT_EQ(copy.getCharsCount(), 4);
  copy.clearText();
  EXPECT_TRUE(copy.empty());
  EXPECT_THAT(copy.take(), testing::Contains("clear"));
}

TEST_F(TextManagerTest, EditsWholeLines) {
  manager.writeLine_(WString(u"x\n"));
  manager.writeLine_(WString(u"y\n"));
  EXPECT_EQ(text(), u"x\ny\n");
  // The second line went after the first, and the selection covers just the line written last.
  EXPECT_EQ(manager.getSelectText().view(), u"y\n");

  manager.load(u"a\r\nb\r\nc");
  EXPECT_TRUE(manager.replaceLine(2, WString(u"z\r\n")));
  EXPECT_EQ(text(), u"a\r\nz\r\nc");
  EXPECT_TRUE(manager.insertLine(1, WString(u"0\n")));
  EXPECT_EQ(text(), u"0\na\r\nz\r\nc");

  // deleteLine() works only inside an open action. The same call succeeds below once openAction()
  // has run, and a refused line number there leaves the action open.
  EXPECT_FALSE(manager.deleteLine(1));
  manager.getRichDocument()->openAction(true);
  EXPECT_FALSE(manager.deleteLine(0));
  EXPECT_TRUE(manager.getRichDocument()->isActionOpen());
  EXPECT_TRUE(manager.deleteLine(1));
  manager.getRichDocument()->closeAction();
  EXPECT_EQ(text(), u"a\r\nz\r\nc");
}

TEST_F(TextManagerTest, KeepsTheSelectionInStepWithTheText) {
  manager.load(u"abc\ndef\nghi");
  manager.setSelectRange(3, 1, 1, 1);
  EXPECT_EQ(selectionStart(), TextPosition(3, 1));
  EXPECT_EQ(manager.getLinesCountSelection(), 3);
  EXPECT_EQ(manager.getSelectText().view(), u"abc\ndef\n");

  manager.setSelectRange(2, 2, 2, 3);
  manager.getRichDocument()->openAction(true);
  manager.getRichDocument()->replace({0, 0}, {0, 0}, u"x\n", 2);
  EXPECT_EQ(selectionStart(), TextPosition(3, 2));
  EXPECT_EQ(selectionStop(), TextPosition(3, 3));
  manager.getRichDocument()->cancelAction();
  EXPECT_EQ(selectionStart(), TextPosition(2, 2));
  EXPECT_EQ(manager.getSelectText().view(), u"e");

  manager.setSelectRange(2, 1, 0, 0);
  EXPECT_EQ(manager.getSelectText().view(), u"def\nghi");
}

TEST_F(TextManagerTest, ReplacesTheSelectionWithoutLeavingAnUndoStepOnAFreshText) {
  manager.load(u"abc");
  manager.take();
  manager.setSelectRange(1, 2, 1, 3);
  manager.setSelectText(u"XY", true);
  EXPECT_EQ(text(), u"aXYc");
  // Two units replace one, so the selection grows from columns 2 to 3 to columns 2 to 4. The stop
  // column is the one after the last selected unit.
  EXPECT_EQ(selectionStart(), TextPosition(1, 2));
  EXPECT_EQ(selectionStop(), TextPosition(1, 4));
  EXPECT_FALSE(manager.isModified());
  EXPECT_FALSE(manager.isUndoData());
  // ElementsAre fixes the order as well as the calls: both prepare calls come before start and
  // stop, and the recalculation comes last.
  EXPECT_THAT(manager.take(), testing::ElementsAre("prepare (1,2)(1,3)", "prepare (1,1)(1,1)", "start (1,2)(1,4)",
                                                   "stop", "modified 1 (1,1)(1,1)(1,1)(1,1)",
                                                   "modified 1 (1,2)(1,3)(0,0)(0,0)", "recalculated"));

  {
    // Within an action the same kind of replacement does count as a modification and leaves an
    // undo step, which carries the action's type.
    EditAction action(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    manager.setSelectText(u"!", true);
  }
  EXPECT_TRUE(manager.isModified());
  DocActionType type{};
  EXPECT_TRUE(manager.getUndoActionCode(type));
  EXPECT_EQ(type, DocActionType{1});
}

TEST_F(TextManagerTest, FindsStringsBetweenPlaces) {
  manager.load(u"one two\nTwo");
  TextPosition found;
  // The flags are bits. With 4 the search runs towards the end of the text, without it towards the
  // start; 1 ignores case, and 2 accepts only whole words.
  EXPECT_TRUE(manager.findString({1, 1}, {2, 4}, WString(u"two"), 4 | 1, found));
  EXPECT_EQ(found, TextPosition(1, 5));
  EXPECT_TRUE(manager.findString({2, 4}, {1, 6}, WString(u"two"), 1, found));
  EXPECT_EQ(found, TextPosition(2, 1));
  // "two" lies between these places, but the search finds nothing, because the order of the places
  // contradicts the direction. The next call is the opposite case, without the 4.
  EXPECT_FALSE(manager.findString({2, 1}, {1, 1}, WString(u"two"), 4, found));
  EXPECT_FALSE(manager.findString({1, 1}, {2, 1}, WString(u"two"), 0, found));
  EXPECT_TRUE(manager.findString({1, 1}, {2, 4}, WString(u"tw"), 4, found));
  EXPECT_FALSE(manager.findString({1, 1}, {2, 4}, WString(u"tw"), 4 | 2, found));

  int32_t distance = 7;
  EXPECT_TRUE(manager.getDistance({2, 1}, {1, 2}, distance));
  // The result is signed, second place minus first: (2,1) is at offset 8 and (1,2) at offset 1,
  // which gives -7. The "\n" counts as one unit, and it is also what the offset below crosses from
  // (1,7) to (2,1).
  EXPECT_EQ(distance, -7);
  TextPosition moved;
  EXPECT_TRUE(manager.getTextPositionByOffset({1, 7}, 2, moved));
  EXPECT_EQ(moved, TextPosition(2, 1));
}

TEST_F(TextManagerTest, ClassifiesCharacters) {
  const struct {
    char16_t unit;
    ClassesOfChars kind;
  } cases[] = {{u'_', ClassesOfChars::Word},        {u'5', ClassesOfChars::Word},   {u' ', ClassesOfChars::Space},
               {u'\t', ClassesOfChars::Space},      {u'\r', ClassesOfChars::Space}, {u'\a', ClassesOfChars::Control},
               {u'.', ClassesOfChars::Punctuation}, {u'+', ClassesOfChars::Other}};
  // The failure message shows the unit as a number, since several of the cases are not printable.
  for (const auto& c : cases) EXPECT_EQ(TextManager::getCharSetID(c.unit), c.kind) << static_cast<int>(c.unit);
}

TEST_F(TextManagerTest, CopiesAnAreaForTheClipboard) {
  manager.load(u"a\nb");
  EXPECT_EQ(bytes_of(manager.copyAreaToHGlobal({1, 1}, {3, 1}, true)), std::string("a\0\r\0\n\0b\0\0\0", 10));
  EXPECT_EQ(bytes_of(manager.copyAreaToHGlobal({1, 1}, {3, 1}, false)), std::string("a\0\n\0b\0\0\0", 8));
  // An empty area gives no bytes at all, not even a terminator.
  EXPECT_EQ(bytes_of(manager.copyAreaToHGlobal({1, 2}, {1, 2}, true)), "");
  EXPECT_EQ(bytes_of(manager.copyAreaToHGlobal({1, 2}, {1, 5}, true)), std::string("\r\0\n\0\0\0", 6));

  manager.setSelectRange(1, 1, 2, 1);
  EXPECT_EQ(bytes_of(manager.copySelectionToHGlobal(true)), std::string("a\0\r\0\n\0\0\0", 8));
  // Copying the selection this way also cut it out of the text, and the selection collapsed to
  // where it began.
  EXPECT_EQ(text(), u"b");
  EXPECT_EQ(selectionStart(), TextPosition(1, 1));
  EXPECT_EQ(selectionStop(), TextPosition(1, 1));
}

TEST_F(TextManagerTest, GroupsEditsIntoActionsThatItUndoesAndRedoes) {
  const auto site = make<Site>();
  manager.setTextManagerSite(site.get());
  manager.load(u"abc");
  {
    EditAction outer(manager, kReplaceSelectionAction, {1, 1}, {1, 1}, nullptr);
    {
      // A nested action joins the outer one: when it ends, the document's action stays open, and
      // the undo step later carries the outer type, not 3.
      EditAction inner(manager, DocActionType{3}, {1, 1}, {1, 1}, nullptr);
      manager.getRichDocument()->replace({0, 0}, {0, 0}, u"1", 1);
    }
    EXPECT_TRUE(manager.getRichDocument()->isActionOpen());
    manager.getRichDocument()->replace({0, 0}, {0, 0}, u"2", 1);
  }
  EXPECT_EQ(site->before, 2);
  EXPECT_EQ(site->after, 2);  // from the closed action and from the end of the scope
  DocActionType type{};
  EXPECT_TRUE(manager.getUndoActionCode(type));
  EXPECT_EQ(type, kReplaceSelectionAction);
  EXPECT_TRUE(manager.isLastEditActionModify());

  {
    EditAction quiet(manager, DocActionType{15}, {1, 1}, {1, 1}, nullptr);
    manager.getRichDocument()->replace({0, 0}, {0, 0}, u"3", 1);
  }
  // An action of type 15 can be undone but does not count as a modification. The site's `before`
  // stays at 2, and only `after` rises.
  EXPECT_FALSE(manager.isLastEditActionModify());
  EXPECT_EQ(site->before, 2);
  EXPECT_EQ(site->after, 3);

  {
    EditAction cancelled(manager, DocActionType{1}, {1, 1}, {1, 1}, nullptr);
    manager.getRichDocument()->replace({0, 0}, {0, 0}, u"4", 1);
    // Makes the end of the scope cancel the action, so "4" never reaches the text compared below.
    cancelled.setResultState(false);
  }
  EXPECT_EQ(text(), u"321abc");

  TextPosition start, stop;
  // The answer 1 undoes one step and ends there: "3" goes, "21" stays, and the site was asked
  // once. The answer 0 undoes nothing and makes undo() return false.
  const auto once = make<Steps>(std::vector<int32_t>{1});
  EXPECT_TRUE(manager.undo(start, stop, nullptr, once.get()));
  EXPECT_EQ(text(), u"21abc");
  EXPECT_EQ(once->asked, (std::vector<std::pair<bool, int32_t>>{{true, 15}}));
  const auto none = make<Steps>(std::vector<int32_t>{0});
  EXPECT_FALSE(manager.undo(start, stop, nullptr, none.get()));
  const auto all = make<Steps>(std::vector<int32_t>{2});
  EXPECT_TRUE(manager.undo(start, stop, nullptr, all.get()));
  EXPECT_EQ(text(), u"abc");
  EXPECT_FALSE(manager.isUndoData());
  // Without a site, redo() takes a single step: "21" comes back as one action, but "3" does not.
  EXPECT_TRUE(manager.redo(start, stop, nullptr, nullptr));
  EXPECT_EQ(text(), u"21abc");

  // While an action is open, undo() and createNewAction() are refused, but its type can still be
  // changed, and clearRedoUndo() ends it along with both histories.
  manager.getRichDocument()->openAction(true);
  EXPECT_FALSE(manager.undo(start, stop, nullptr, all.get()));
  EXPECT_FALSE(manager.createNewAction(DocActionType{2}, {}, {}, nullptr));
  manager.setNextActionType(DocActionType{8});
  EXPECT_TRUE(manager.getUndoActionCode(type));
  EXPECT_EQ(type, DocActionType{8});
  EXPECT_EQ(manager.getLastActionItemCount(), 1U);
  manager.clearRedoUndo();
  EXPECT_FALSE(manager.getRichDocument()->isActionOpen());
  EXPECT_FALSE(manager.isUndoData());
  EXPECT_FALSE(manager.isRedoData());
}

TEST_F(TextManagerTest, PassesAFailedCloseToTheCallerUnlessAnotherFailureIsOnItsWay) {
  manager.load(u"abc");
  const auto sink = make<DocumentSink>();
  sink->reaction = [](Event event) {
    if (event == Event::ActionClosing) throw_illegal_state(u"refused");
  };
  const uint32_t cookie = advise(manager.getRichDocument(), IRichDocumentSink::kIid, sink.get());
  // The action closes in its destructor when the lambda is left, so the sink's refusal is thrown
  // from there, either on a normal return or while another exception is passing.
  const auto edit = [&](bool fail) {
    EditAction action(manager, kReplaceSelectionAction, {1, 1}, {1, 1}, nullptr);
    manager.getRichDocument()->replace({0, 0}, {0, 0}, u"1", 1);
    if (fail) throw_illegal_argument(u"from the editor");
  };
  EXPECT_THROW(edit(false), IllegalStateException);
  // Clears away the action whose close was refused, so that the next edit starts on its own.
  manager.getRichDocument()->cancelAction();
  // The destructor now runs during unwinding, where a second exception leaving it would terminate
  // the program. The failed close must therefore be swallowed, and the editor's own exception
  // arrives.
  EXPECT_THROW(edit(true), IllegalArgumentException);
  unadvise(manager.getRichDocument(), IRichDocumentSink::kIid, cookie);
}

TEST_F(TextManagerTest, StopsTheChangeTextHooksButNotTheOthersWhenTold) {
  manager.load(u"abc");
  manager.take();
  EXPECT_TRUE(manager.setChangeTextNotificationState(false));
  manager.setSelectText(u"x", false);
  EXPECT_THAT(manager.take(), testing::AllOf(testing::Contains("prepare (1,1)(1,1)"),
                                             testing::Not(testing::Contains(testing::StartsWith("start"))),
                                             testing::Not(testing::Contains("stop"))));
  // The return value is the previous state: true when the hooks were switched off above, false
  // here when they are switched on again.
  EXPECT_FALSE(manager.setChangeTextNotificationState(true));
  manager.setSelectText(u"y", false);
  EXPECT_THAT(manager.take(),
              testing::AllOf(testing::Contains(testing::StartsWith("start")), testing::Contains("stop")));
}

TEST_F(TextManagerTest, FindsWhereAPlaceLiesInItsLine) {
  manager.load(u"ab\ncd");
  TextManager::TextPositionPlacementInText a, b;
  EXPECT_TRUE(manager.getLineStart({1, 6}, a));
  // The excess is counted from the place after the last character, without the line end: "ab" ends
  // at column 3, so column 6 is 3 too far.
  EXPECT_EQ(a.columnExcess, 3);
  EXPECT_FALSE(manager.getLineStart({3, 1}, a));
  // The stop comes before the start here, and its excess is reported as 0. With the places in
  // order, the same stop gives 9 - 3 = 6.
  manager.getTextAreaStartStop({2, 1}, {1, 9}, a, b);
  EXPECT_EQ(a.columnExcess, 0);
  EXPECT_EQ(b.columnExcess, 0);
  manager.getTextAreaStartStop({1, 1}, {1, 9}, a, b);
  EXPECT_EQ(b.columnExcess, 6);
}

TEST(LabelKinds, HaveTheirBehaviourFlags) {
  using Info = TextManager::LabelExternalInfo;
  // For kind 21 the flags are 48 plus a part chosen by this info. The four values matter only when
  // the first number is 1: `plain` has the same values as `backward` but gives 49, not 50.
  const Info backward{1, {1, 0, 0, 0}};
  const Info forward{1, {1, 1, 1, 0}};
  const Info neither{1, {1, 1, 1, 1}};
  const Info plain{2, {1, 0, 0, 0}};
  const Info other{7, {}};
  const struct {
    int32_t kind;
    const Info* info;
    uint32_t flags;
  } cases[] = {{0, nullptr, 4},     {18, nullptr, 4},   {1, nullptr, 2},    {19, nullptr, 2},  {9, nullptr, 18},
               {10, nullptr, 8},    {24, nullptr, 8},   {20, nullptr, 28},  {23, nullptr, 28}, {21, nullptr, 49},
               {21, &backward, 50}, {21, &forward, 52}, {21, &neither, 49}, {21, &plain, 49},  {21, &other, 48},
               {6, nullptr, 1},     {25, nullptr, 1},   {26, nullptr, 1},   {-3, nullptr, 1}};
  // The message names the kind, but kind 21 appears six times, so the expected flags are needed to
  // tell which row failed.
  for (const auto& c : cases) {
    EXPECT_EQ(TextManager::getLabelDirection(MarkType{c.kind}, c.info), c.flags) << c.kind;
  }
  // ByKind lets the mark's kind decide, and Yes overrides it for kind 9. The value 2 gives false
  // even for kind 20, which ByKind would save.
  EXPECT_TRUE(TextManager::resolveSaveToRedoUndo(MarkType{20}, TextManager::SaveLabelInRedoUndo::ByKind));
  EXPECT_FALSE(TextManager::resolveSaveToRedoUndo(MarkType{9}, TextManager::SaveLabelInRedoUndo::ByKind));
  EXPECT_TRUE(TextManager::resolveSaveToRedoUndo(MarkType{9}, TextManager::SaveLabelInRedoUndo::Yes));
  EXPECT_FALSE(TextManager::resolveSaveToRedoUndo(MarkType{20}, static_cast<TextManager::SaveLabelInRedoUndo>(2)));
}

TEST(LabelKinds, WriteAndReadSourceLineMarks) {
  char mark[16];
  RecordingManager::getLabelForSrcLine(7, mark, sizeof mark);
  // The number is padded on the left to a fixed width, so the 15 characters and the terminator
  // exactly fill the 16 bytes. Reading does not depend on the padding, as "SRCL 12" shows.
  EXPECT_STREQ(mark, "SRCL          7");
  EXPECT_EQ(RecordingManager::getSrcLineNoFromLabel(mark), 7);
  EXPECT_EQ(RecordingManager::getSrcLineNoFromLabel("xyz"), -1);
  EXPECT_EQ(RecordingManager::getSrcLineNoFromLabel("SRCL 12"), 12);
  char small[8] = "1234567";
  // The size passed is smaller than the array. Of 6 bytes, 5 hold text and the last the
  // terminator, so the mark is cut short; the old digits in the buffer would show up if the
  // terminator were left out.
  RecordingManager::getLabelForSrcLine(7, small, 6);
  EXPECT_STREQ(small, "SRCL ");
}

}  // namespace
}  // namespace vorn::test
