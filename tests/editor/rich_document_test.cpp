/*
 * Holds a document, reached through its interface, against plain strings and expected event lists.
 * The fixture connects one recording sink to a fresh document. Tests edit inside an action, then
 * compare the text, the line lengths and what the sink heard since its records were last taken.
 * The random tests keep the expected texts on their own undo and redo stacks and move them in step
 * with the document. The memory tests repeat one scenario, failing a later allocation each round,
 * until a round finishes with no failure.
 */
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include <vorn/errors/exceptions.h>

#include "document.h"
#include "support/allocation_watch.h"
#include "support/process_test.h"
#include "support/raised.h"

namespace vorn::test {

// Works out the expected line lengths straight from the text, delimiters included. There is always
// at least one entry, and a text that ends in a delimiter has an empty last line: "" gives {0},
// "a\n" gives {2, 0} and "a\r\nb" gives {3, 1}.
std::vector<uint64_t> model_lines(std::u16string_view text) {
  std::vector<uint64_t> lengths{0};
  for (size_t i = 0; i < text.size(); ++i) {
    ++lengths.back();
    // A CR directly before an LF does not end the line, because the LF that follows does;
    // otherwise CRLF would count as two delimiters. A CR at the very end of the text has no
    // partner and ends its line.
    if (text[i] == u'\n' || (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'))) lengths.push_back(0);
  }
  return lengths;
}

namespace {

// The units in columns [from, to) of the line give way to text that now ends at column `end`.
// Putting "X" over columns 1 to 3 of "abcd" gives (0, 1, 3, 2), and undoing it gives (0, 1, 2, 3).
Change replaced(uint64_t line, uint64_t from, uint64_t to, uint64_t end) {
  return {ChangeKind::TextReplaced, line, from, to, end};
}
// Starting at `line`, `before` lines become `after` lines. Inserting "a\r\nb" into an empty
// document gives (0, 1, 2).
Change lines(uint64_t line, uint64_t before, uint64_t after) {
  return {ChangeKind::LinesReplaced, line, before, after, 0};
}
Change joined(uint64_t line, uint64_t column) { return {ChangeKind::LinesJoined, line, column, 0, 0}; }
// Here `line` is the one that is cut, and the units from `column` on become the next line, so the
// line number means something different than in a join.
Change split(uint64_t line, uint64_t column) { return {ChangeKind::LineSplit, line, column, 0, 0}; }

class RichDocument : public ProcessTest {
 protected:
  // The document and sink are declared further down, but their initializers run before this body,
  // so both exist by now.
  RichDocument() { cookie_ = advise(document.get(), IRichDocumentSink::kIid, sink.get()); }
  // The cookie from the constructor identifies this connection. The body runs before the members
  // are released, so the document is still there to disconnect from.
  ~RichDocument() override { unadvise(document.get(), IRichDocumentSink::kIid, cookie_); }

  void load(std::u16string_view text) {
    load_text(*document, text);
    // Drops whatever the loading reported, so that a test which compares a whole event list sees
    // its own steps only.
    sink->take();
  }

  /// The changes of the Changed events of one replacement, and its result.
  std::pair<std::vector<Change>, TextPos> changesOf(TextPos from, TextPos to, std::u16string_view text) {
    // The document takes edits only inside an action. The first take drops the report of the
    // opening, and the records are read before the close adds its own.
    document->openAction(true);
    sink->take();
    const TextPos end = document->replace(from, to, text.data(), text.size());
    std::vector<Change> changes;
    for (const auto& heard : sink->take()) {
      if (heard.event == Event::Changed) changes.insert(changes.end(), heard.changes.begin(), heard.changes.end());
    }
    document->closeAction();
    sink->take();
    return {changes, end};
  }

  // Returns nothing because the ASSERT macros inside it leave the function with a plain return. A
  // failed ASSERT therefore ends this function, not the test that called it.
  void editRandomly(uint32_t seed, std::u16string_view alphabet, std::u16string model, int rounds);

  const InterfacePtr<IRichDocument> document = new_document();
  const InterfacePtr<DocumentSink> sink = make<DocumentSink>();

 private:
  uint32_t cookie_ = 0;
};

TEST_F(RichDocument, StartsAsOneEmptyLine) {
  EXPECT_EQ(document->getLineCount(), 1U);
  EXPECT_EQ(document->getLineLength(0, nullptr), 0U);
  EXPECT_EQ(document->getLength(), 0U);
  // A position at column 0 of the line just past the last one is accepted and means the end of the
  // text. Asking for the length of that line raises, as the last check shows.
  EXPECT_EQ(document->getDistance({1, 0}, {0, 0}), 0);
  EXPECT_FALSE(document->isModified());
  EXPECT_FALSE(document->undo(true));
  EXPECT_THROW(document->getLineLength(1, nullptr), IllegalArgumentException);
}

TEST_F(RichDocument, KeepsLinesUndoesAndRedoes) {
  replace_in_action(*document, {0, 0}, {0, 0}, u"one\r\ntwo");
  uint64_t content = 0;
  // The returned length counts the delimiter and the out value leaves it out: "one\r\n" is 5 and
  // 3. The last line has no delimiter, so both are 3 there.
  EXPECT_EQ(document->getLineLength(0, &content), 5U);
  EXPECT_EQ(content, 3U);
  EXPECT_EQ(document->getLineLength(1, &content), 3U);
  EXPECT_TRUE(document->isModified());

  EXPECT_TRUE(document->undo(false));
  EXPECT_EQ(text_of(*document), u"");
  EXPECT_FALSE(document->isModified());
  EXPECT_TRUE(document->redo(false));
  EXPECT_EQ(text_of(*document), u"one\r\ntwo");

  TextPos from{0, 0};
  TextPos to{2, 0};
  EXPECT_TRUE(document->find(from, to, WString(u"TWO"), {.ignoreCase = true}));
  EXPECT_EQ(from, (TextPos{1, 0}));
  EXPECT_EQ(to, (TextPos{1, 3}));
}

TEST_F(RichDocument, GroupsTheEditsOfAnActionAndCancelsThemTogether) {
  load(u"one\r\ntwo");
  document->openAction(true);
  document->replace({0, 0}, {0, 3}, u"1", 1);
  document->replace({0, 0}, {0, 0}, u"0", 1);
  EXPECT_EQ(text_of(*document), u"01\r\ntwo");
  document->cancelAction();
  EXPECT_EQ(text_of(*document), u"one\r\ntwo");
  EXPECT_EQ(line_lengths(*document), (std::vector<uint64_t>{5, 3}));
  // A cancelled action leaves nothing behind to undo.
  EXPECT_FALSE(document->undo(true));
}

TEST_F(RichDocument, DescribesEachReplacementByItsChanges) {
  const struct {
    std::u16string_view text;
    TextPos from, to;
    std::u16string_view with;
    std::vector<Change> changes;
    TextPos end;
  } cases[] = {
      {u"", {0, 0}, {0, 0}, u"a\r\nb", {lines(0, 1, 2)}, {1, 1}},
      {u"x\n", {0, 1}, {0, 1}, u"\r", {split(0, 1), replaced(0, 1, 1, 2), joined(1, 2)}, {0, 2}},
      {u"x\r\nz", {0, 2}, {0, 3}, u"y", {replaced(0, 2, 3, 3), joined(1, 3), split(0, 2)}, {1, 1}},
      {u"abcd", {0, 1}, {0, 3}, u"X", {replaced(0, 1, 3, 2)}, {0, 2}},
      {u"a\nb\nc", {2, 0}, {2, 0}, u"", {}, {2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    load(c.text);
    const auto [changes, end] = changesOf(c.from, c.to, c.with);
    EXPECT_EQ(changes, c.changes);
    EXPECT_EQ(end, c.end);
  }
}

TEST_F(RichDocument, KeepsOneDelimiterAtTheEndOfEveryLineButTheLast) {
  // Edits that break, form or remove a delimiter. "z" between CR and LF turns one delimiter into
  // two, and "\nb" after a final CR turns the two halves into one. Column 9 of the two-unit line
  // "a\n" counts as the end of that line, so erasing from there to {1, 1} removes only the "b".
  // {0, 2} and {1, 0} in "a\rb\nc" are the same place, so nothing is erased.
  const struct {
    std::u16string_view text;
    TextPos from, to;
    std::u16string_view with;
    std::u16string_view result;
  } cases[] = {
      {u"a\r\nb", {0, 2}, {0, 2}, u"z", u"a\rz\nb"},
      {u"a\nb", {0, 9}, {1, 1}, u"", u"a\n"},
      {u"a\r", {1, 0}, {1, 0}, u"\nb", u"a\r\nb"},
      {u"a\rb\nc", {0, 2}, {1, 0}, u"", u"a\rb\nc"},
      {u"one\ntwo\nthree", {0, 2}, {2, 1}, u"x\r\ny\rz", u"onx\r\ny\rzhree"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.result.begin(), c.result.end()));
    load(c.text);
    replace_in_action(*document, c.from, c.to, c.with);
    EXPECT_EQ(text_of(*document), c.result);
    EXPECT_EQ(line_lengths(*document), model_lines(c.result));
  }
}

TEST_F(RichDocument, ReadsRangesInEitherOrderAndWithEachDelimiterMode) {
  load(u"ab\r\ncd\nef");
  WString text;
  document->getText(&text, {0, 5}, {0, 1}, IRichDocument::AsStored);
  EXPECT_EQ(text.view(), u"b\r\n");
  text = WString();
  // Column 3 lies between the CR and the LF. With a converting mode the delimiter is written whole
  // once the range takes in its CR, while the stored form below gives just the CR.
  document->getText(&text, {0, 3}, {0, 0}, IRichDocument::AsCRLF);
  EXPECT_EQ(text.view(), u"ab\r\n");
  text = WString();
  document->getText(&text, {0, 0}, {0, 3}, IRichDocument::AsStored);
  EXPECT_EQ(text.view(), u"ab\r");
  EXPECT_EQ(text_of(*document, IRichDocument::AsLF), u"ab\ncd\nef");
  EXPECT_EQ(text_of(*document, IRichDocument::AsCRLF), u"ab\r\ncd\r\nef");
  // A value that is none of the named modes leaves the delimiters out.
  EXPECT_EQ(text_of(*document, 7), u"abcdef");
  // The result is signed, the second offset minus the first: {1, 0} is offset 4 and {0, 1} is
  // offset 1, which gives -3.
  EXPECT_EQ(document->getDistance({1, 0}, {0, 1}), -3);
  EXPECT_THROW(document->getDistance({3, 1}, {0, 0}), IllegalArgumentException);
  EXPECT_THROW(document->getDistance({4, 0}, {0, 0}), IllegalArgumentException);
}

TEST_F(RichDocument, ReportsActionsAndTheirChangesToItsSinks) {
  load(u"abcd");
  document->openAction(true);
  document->replace({0, 1}, {0, 3}, u"X", 1);
  document->closeAction();
  EXPECT_THAT(sink->take(), testing::ElementsAre(DocumentSink::Heard{Event::ActionOpened, {}},
                                                 DocumentSink::Heard{Event::Changed, {replaced(0, 1, 3, 2)}},
                                                 DocumentSink::Heard{Event::ActionClosing, {}},
                                                 DocumentSink::Heard{Event::ActionClosed, {}}));
  EXPECT_TRUE(document->undo(false));
  // The undo reports the change that it makes itself, so the old and new ends trade places:
  // columns 1 to 2 become text that ends at 3.
  EXPECT_THAT(sink->take(), testing::ElementsAre(DocumentSink::Heard{Event::UndoStarting, {}},
                                                 DocumentSink::Heard{Event::Undone, {replaced(0, 1, 2, 3)}}));
  EXPECT_TRUE(document->redo(false));
  EXPECT_THAT(sink->take(), testing::ElementsAre(DocumentSink::Heard{Event::RedoStarting, {}},
                                                 DocumentSink::Heard{Event::Redone, {replaced(0, 1, 3, 2)}}));

  // The second edit erases the line break that the first one added, so the text is back to "a\nb"
  // before anything is cancelled. The text check alone would prove nothing here; the cancellation
  // must also carry changes.
  load(u"a\nb");
  document->openAction(true);
  document->replace({0, 1}, {0, 1}, u"\n", 1);
  document->replace({1, 0}, {2, 0}, u"", 0);
  sink->take();
  // Opening an action while another is open cancels the open one first, so the sink hears the
  // cancellation before the new opening.
  document->openAction(true);
  const auto heard = sink->take();
  ASSERT_EQ(heard.size(), 2U);
  EXPECT_EQ(heard[0].event, Event::ActionCancelled);
  EXPECT_EQ(heard[1].event, Event::ActionOpened);
  ASSERT_FALSE(heard[0].changes.empty());
  EXPECT_EQ(text_of(*document), u"a\nb");
  document->cancelAction();
}

TEST_F(RichDocument, GivesEverySinkTheRecordsEvenWhenAnEarlierOneOpensAnAction) {
  const auto opener = make<DocumentSink>();
  const auto later = make<DocumentSink>();
  const InterfacePtr<IRichDocument> other = new_document();
  const uint32_t first = advise(other.get(), IRichDocumentSink::kIid, opener.get());
  const uint32_t second = advise(other.get(), IRichDocumentSink::kIid, later.get());
  replace_in_action(*other, {0, 0}, {0, 0}, u"ab");
  // This sink was connected first and opens an action while the undo is still being reported. The
  // sink after it must still get the changes of the undo, not an empty or altered list.
  opener->reaction = [&](Event event) {
    if (event == Event::Undone) other->openAction(true);
  };
  later->take();
  EXPECT_TRUE(other->undo(false));
  EXPECT_THAT(later->take(), testing::Contains(DocumentSink::Heard{Event::Undone, {replaced(0, 0, 2, 0)}}));
  // The action opened by the reaction is still open and has to be ended here.
  other->cancelAction();
  unadvise(other.get(), IRichDocumentSink::kIid, second);
  unadvise(other.get(), IRichDocumentSink::kIid, first);
}

TEST_F(RichDocument, CancelsAnActionThatASinkFailsToClose) {
  load(u"ab");
  // The sink records an event before it runs its reaction, so the closing is in its list even
  // though the reaction throws.
  sink->reaction = [&](Event event) {
    if (event == Event::ActionClosing) throw std::bad_alloc();
  };
  document->openAction(true);
  document->replace({0, 2}, {0, 2}, u"c", 1);
  sink->take();
  EXPECT_THROW(document->closeAction(), std::bad_alloc);
  // Takes the throwing reaction away before the checks, so that what follows is not disturbed by
  // it.
  sink->reaction = nullptr;
  EXPECT_FALSE(document->isActionOpen());
  EXPECT_EQ(text_of(*document), u"ab");
  const auto heard = sink->take();
  ASSERT_EQ(heard.size(), 2U);
  EXPECT_EQ(heard[1].event, Event::ActionCancelled);
  EXPECT_FALSE(document->undo(true));
}

TEST_F(RichDocument, LeavesTheActionThatASinkOpensAsAnotherClosesOpen) {
  // The close stops: the action that the sink opened is its own, and its own close commits it.
  load(u"ab");
  bool once = true;
  sink->reaction = [&](Event event) {
    // The flag is read and cleared only when a closing is reported, since the first test cuts the
    // expression short for other events. Without the flag, the second close below would open yet
    // another action.
    if (event != Event::ActionClosing || !std::exchange(once, false)) return;
    document->openAction(true);
    document->replace({0, 0}, {0, 0}, u"x", 1);
  };
  document->openAction(true);
  document->replace({0, 2}, {0, 2}, u"c", 1);
  sink->take();
  document->closeAction();
  EXPECT_TRUE(document->isActionOpen());
  // The insertion of "c" was cancelled when the sink opened its own action, which brought "abc"
  // back to "ab". The "x" then went in front.
  EXPECT_EQ(text_of(*document), u"xab");
  std::vector<Event> events;
  for (const auto& heard : sink->take()) events.push_back(heard.event);
  EXPECT_THAT(events,
              testing::ElementsAre(Event::ActionClosing, Event::ActionCancelled, Event::ActionOpened, Event::Changed));
  document->closeAction();
  EXPECT_FALSE(document->isActionOpen());
  ASSERT_TRUE(document->undo(false));
  EXPECT_EQ(text_of(*document), u"ab");
  EXPECT_FALSE(document->undo(true));
}

TEST_F(RichDocument, StopsAnUndoWhenASinkMakesAnActionAsItStarts) {
  load(u"ab");
  replace_in_action(*document, {0, 2}, {0, 2}, u"c");
  bool once = true;
  sink->reaction = [&](Event event) {
    // The flag makes this happen on the first undo only; otherwise the two undos further down
    // would be stopped in the same way.
    if (event == Event::UndoStarting && std::exchange(once, false)) replace_in_action(*document, {0, 0}, {0, 0}, u"x");
  };
  // The sink's new action is now the newest one, so the undo that was announced no longer fits. It
  // returns false and leaves both insertions in the text.
  EXPECT_FALSE(document->undo(false));
  EXPECT_EQ(text_of(*document), u"xabc");
  // The sink's action is undone first, then the one before it, each reported with its own changes.
  sink->take();
  ASSERT_TRUE(document->undo(false));
  EXPECT_EQ(text_of(*document), u"abc");
  EXPECT_THAT(sink->take(), testing::Contains(DocumentSink::Heard{Event::Undone, {replaced(0, 0, 1, 0)}}));
  ASSERT_TRUE(document->undo(false));
  EXPECT_EQ(text_of(*document), u"ab");
}

TEST_F(RichDocument, RefusesEditsOutsideAnActionAndTextEditsWhileOneIsReported) {
  EXPECT_THROW(document->replace({0, 0}, {0, 0}, u"a", 1), IllegalStateException);
  EXPECT_THROW(document->setData(0, kChangeListKey, "a", 1), IllegalStateException);
  EXPECT_THROW(document->setActionCode(1), IllegalStateException);

  bool refused = false;
  sink->reaction = [&](Event event) {
    if (event != Event::Changed) return;
    // Text edits raise while a change is being reported, but data can still be set in the same
    // action. The exception is caught here so that it does not pass out of the sink and upset the
    // edit that is being reported.
    refused = raised<IllegalStateException>([&] { document->replace({0, 0}, {0, 0}, u"b", 1); }).has_value();
    document->setData(0, "d9d4a2b8-2a3b-4b4c-9a2e-1a2b3c4d5e6f"_guid, "x", 1);
  };
  replace_in_action(*document, {0, 0}, {0, 0}, u"a");
  EXPECT_TRUE(refused);
  EXPECT_EQ(document->getDataSize(0, "d9d4a2b8-2a3b-4b4c-9a2e-1a2b3c4d5e6f"_guid), 1U);

  document->openAction(true);
  // While an action is open the history can be neither cleared nor stepped through.
  EXPECT_THROW(document->clearUndoRedo(), IllegalStateException);
  EXPECT_FALSE(document->undo(true));
  document->cancelAction();
}

TEST_F(RichDocument, CountsStatesForTheSavePoint) {
  replace_in_action(*document, {0, 0}, {0, 0}, u"a");
  document->setSavePoint();
  replace_in_action(*document, {0, 1}, {0, 1}, u"b");
  EXPECT_TRUE(document->isModified());
  EXPECT_TRUE(document->undo(false));
  // Undoing back to the state that was saved makes the document unmodified again, and going one
  // step past it in either direction makes it modified.
  EXPECT_FALSE(document->isModified());
  EXPECT_TRUE(document->undo(false));
  EXPECT_TRUE(document->isModified());
  EXPECT_TRUE(document->redo(false));
  EXPECT_FALSE(document->isModified());

  // An unrecorded change keeps the number, but never hands it out again.
  EXPECT_TRUE(document->redo(false));
  document->setSavePoint();
  EXPECT_TRUE(document->undo(false));
  // The save point is at "ab" and the undo returns to "a". The unrecorded "x" and then the
  // recorded "y" give "yxa", which is as many recorded actions from the start as the saved state.
  // Counting actions alone would wrongly call it unmodified.
  document->openAction(false);
  document->replace({0, 0}, {0, 0}, u"x", 1);
  document->closeAction();
  replace_in_action(*document, {0, 0}, {0, 0}, u"y");
  EXPECT_TRUE(document->isModified());
}

TEST_F(RichDocument, StopsUndoingAtAnUnrecordedChangeOrAfterClearing) {
  replace_in_action(*document, {0, 0}, {0, 0}, u"a");
  document->openAction(true);
  document->setActionCode(7);
  uint64_t code = 0;
  // The code can be read back while its action is still open, and stays with the action after the
  // close.
  EXPECT_TRUE(document->getUndoActionCode(&code));
  EXPECT_EQ(code, 7U);
  document->replace({0, 1}, {0, 1}, u"b", 1);
  document->closeAction();
  EXPECT_TRUE(document->getUndoActionCode(&code));
  EXPECT_EQ(code, 7U);
  document->clearUndoRedo();
  EXPECT_FALSE(document->undo(false));
  EXPECT_FALSE(document->getUndoActionCode(&code));

  // Clearing dropped the history but kept the text, so "c" goes after "ab". An action that was
  // given no code reports 0.
  replace_in_action(*document, {0, 2}, {0, 2}, u"c");
  EXPECT_TRUE(document->undo(false));
  EXPECT_TRUE(document->getRedoActionCode(&code));
  EXPECT_EQ(code, 0U);
  // A new recorded action discards what could be redone.
  replace_in_action(*document, {0, 2}, {0, 2}, u"d");
  EXPECT_FALSE(document->redo(false));
  EXPECT_EQ(text_of(*document), u"abd");
}

TEST_F(RichDocument, UndoesAnEmptyActionWithNoChanges) {
  document->openAction(true);
  // Replacing nothing with nothing reports no change, and a null pointer is fine with length 0.
  // The action still counts as a step, so the undo succeeds with an empty list.
  document->replace({0, 0}, {0, 0}, nullptr, 0);
  document->closeAction();
  EXPECT_THAT(sink->take(), testing::Not(testing::Contains(DocumentSink::Heard{Event::Changed, {}})));
  EXPECT_TRUE(document->undo(false));
  EXPECT_THAT(sink->take(), testing::ElementsAre(DocumentSink::Heard{Event::UndoStarting, {}},
                                                 DocumentSink::Heard{Event::Undone, {}}));
}

/// Edits, undoes, redoes and cancels at random, from `model`, with units of `alphabet`, and holds the document
/// against a plain string all the way.
void RichDocument::editRandomly(uint32_t seed, std::u16string_view alphabet, std::u16string model, int rounds) {
  // This generator gives the same numbers for a seed with any standard library, and the values are
  // reduced with plain remainders, so a failing run can be repeated anywhere.
  std::mt19937 random(seed);
  load(model);
  // Whole texts, newest last: `undo` holds the text before each committed action, `redo` the text
  // before each undo.
  std::vector<std::u16string> undo;
  std::vector<std::u16string> redo;
  // Turns an offset into a line and column of `model`. An offset equal to a line's length moves on
  // to column 0 of the next line, except on the last line, where it is the end of the text. In
  // "ab\r\nc", offset 3 is {0, 3}, between CR and LF, and offset 4 is {1, 0}.
  const auto position = [&](uint64_t offset) {
    uint64_t line = 0;
    for (const uint64_t length : model_lines(model)) {
      if (offset < length || line + 1 == model_lines(model).size()) return TextPos{line, offset};
      offset -= length;
      ++line;
    }
    return TextPos{line, offset};
  };
  for (int round = 0; round < rounds; ++round) {
    // 0 undoes, 1 redoes, 2 edits and cancels, the rest edit and commit. A 0 or 1 with nothing on
    // its stack falls through to a committed edit.
    const int choice = static_cast<int>(random() % 10);
    if (choice == 0 && !undo.empty()) {
      ASSERT_TRUE(document->undo(false));
      redo.push_back(model);
      model = undo.back();
      undo.pop_back();
    } else if (choice == 1 && !redo.empty()) {
      ASSERT_TRUE(document->redo(false));
      undo.push_back(model);
      model = redo.back();
      redo.pop_back();
    } else {
      const bool cancel = choice == 2;
      document->openAction(true);
      std::u16string changed = model;
      std::string log;
      for (int edits = static_cast<int>(random() % 3) + 1; edits > 0; --edits) {
        const uint64_t from = random() % (changed.size() + 1);
        // The remainders apply left to right before the sum, so at most 5 units are erased and
        // never past the end.
        const uint64_t to = from + random() % (changed.size() - from + 1) % 6;
        std::u16string with;
        for (int i = static_cast<int>(random() % 5); i > 0; --i) with += alphabet[random() % alphabet.size()];
        // The position helper reads `model`, but the earlier edits of this action are only in
        // `changed`. The swap lends it the current text, and the second swap puts the text from
        // before the action back for the undo stack.
        std::swap(model, changed);
        const TextPos a = position(from);
        const TextPos b = position(to);
        std::swap(model, changed);
        document->replace(a, b, with.data(), with.size());
        changed.replace(from, to - from, with);
        log += testing::PrintToString(std::vector<uint64_t>{a.line, a.column, b.line, b.column}) + " " +
               testing::PrintToString(std::string(with.begin(), with.end())) + "\n";
        ASSERT_EQ(text_of(*document), changed);
        ASSERT_EQ(line_lengths(*document), model_lines(changed))
            << testing::PrintToString(std::string(model.begin(), model.end())) << "\n"
            << log;
      }
      if (cancel) {
        document->cancelAction();
      } else {
        document->closeAction();
        // `model` still holds the text from before the action, which is what an undo must bring
        // back. On a cancel it simply stays and `changed` is dropped.
        undo.push_back(model);
        redo.clear();
        model = changed;
      }
    }
    ASSERT_EQ(text_of(*document), model) << round;
    ASSERT_EQ(line_lengths(*document), model_lines(model)) << round;
  }
}

// Four of the ten units are CR or LF, so edits keep making, breaking and joining delimiters.
TEST_F(RichDocument, AgreesWithAPlainStringThroughRandomEdits) { editRandomly(26, u"ab\r\n\r\nxy z", u"", 1000); }

TEST_F(RichDocument, AgreesWithAPlainStringThroughRandomEditsOfLongLines) {
  // Lines much longer than the blocks that hold the text, and delimiters far apart.
  std::u16string text;
  for (int line = 0; line < 4; ++line) text += std::u16string(5000 + 1000 * line, u'a') + u"\r\n";
  editRandomly(41, u"abcdefghijklmnopqrstuvwxyz\r\n", text, 400);
}

TEST_F(RichDocument, EditsAtACarriageReturnAndLineFeedWhoseHalvesLieInTwoBlocks) {
  // 3,000 units lie in two blocks of 1,500, so in one of these texts the pair begins at the last unit of a block.
  struct Edit {
    uint64_t from;  // after the units before the pair: 0 before the CR, 1 between the two, 2 after the LF
    uint64_t to;
    std::u16string_view with;
  };
  constexpr Edit kEdits[] = {{1, 1, u"z"}, {1, 1, u"\r"}, {1, 1, u"\n"}, {1, 1, u"\n\r"},
                             {0, 1, u""},  {1, 2, u""},   {0, 1, u"a"},  {1, 2, u"\r"}};
  // The text is 3,000 units long in each case. With 1499 units before it, the CR is the last unit
  // of the first 1,500 and the LF opens the second half; the other two values put the pair wholly
  // on one side.
  for (const uint64_t before : {1498u, 1499u, 1500u}) {
    const std::u16string text = std::u16string(before, u'x') + u"\r\n" + std::u16string(2998 - before, u'y');
    const auto position = [&](uint64_t offset) {
      return offset <= before + 1 ? IRichDocument::TextPos{0, offset} : IRichDocument::TextPos{1, offset - before - 2};
    };
    for (const Edit& edit : kEdits) {
      load(text);
      std::u16string changed = text;
      changed.replace(before + edit.from, edit.to - edit.from, edit.with);
      document->openAction(true);
      document->replace(position(before + edit.from), position(before + edit.to), edit.with.data(), edit.with.size());
      document->closeAction();
      EXPECT_EQ(text_of(*document), changed) << before << ' ' << edit.from;
      EXPECT_EQ(line_lengths(*document), model_lines(changed)) << before << ' ' << edit.from;
      ASSERT_TRUE(document->undo(false));
      EXPECT_EQ(line_lengths(*document), model_lines(text)) << before << ' ' << edit.from;
    }
  }
}

TEST_F(RichDocument, LeavesItselfWholeWhenMemoryRunsOutInAnAction) {
  const std::u16string before = u"one\r\ntwo\nthree";
  const std::u16string after = u"1\r\nwo\nth\rx\nree";
  // Each round fails one allocation further on. The first round in which nothing fails ends the
  // loop before the checks.
  for (uint64_t failAt = 0;; ++failAt) {
    SCOPED_TRACE(failAt);
    load(before);
    bool failed = false;
    {
      // The inner scope ends the watch before the checks, which allocate memory themselves.
      const AllocationWatch watch(failAt);
      try {
        document->openAction(true);
        document->replace({0, 0}, {0, 3}, u"1", 1);
        document->replace({1, 0}, {1, 1}, nullptr, 0);
        document->replace({2, 2}, {2, 2}, u"\rx\n", 3);
        document->closeAction();
      } catch (const std::bad_alloc&) {
        failed = true;
      }
      if (!watch.hasFailed()) break;
    }
    const std::u16string text = text_of(*document);
    EXPECT_EQ(line_lengths(*document), model_lines(text));
    // The test never cancels after an exception, so the document must have ended the action by
    // itself.
    EXPECT_FALSE(document->isActionOpen());
    const auto heard = sink->take();
    // There are three outcomes: the action closed, it was cancelled, or it never opened. Hearing
    // the closing is not enough to call it closed, because a failure during the close is followed
    // by a cancellation.
    const bool cancelled =
        std::ranges::any_of(heard, [](const DocumentSink::Heard& h) { return h.event == Event::ActionCancelled; });
    const bool closed =
        std::ranges::any_of(heard, [](const DocumentSink::Heard& h) { return h.event == Event::ActionClosing; }) &&
        !cancelled;
    if (closed) {
      EXPECT_EQ(text, after);
      EXPECT_TRUE(document->undo(false));
      EXPECT_EQ(text_of(*document), before);
    } else {
      EXPECT_TRUE(failed);
      EXPECT_EQ(text, before);
      const bool opened =
          std::ranges::any_of(heard, [](const DocumentSink::Heard& h) { return h.event == Event::ActionOpened; });
      // A cancellation is reported exactly when the opening was, so a failure while opening leaves
      // the sink with neither.
      EXPECT_EQ(cancelled, opened);
    }
  }
}

TEST_F(RichDocument, UndoesRedoesAndCancelsWholeOrNotAtAllWhenMemoryRunsOut) {
  const std::u16string before = u"one\ntwo";
  const std::u16string after = u"oX\r\nYwo";
  const auto edit = [&] { replace_in_action(*document, {0, 1}, {1, 1}, u"X\r\nY"); };
  // `prepare` runs with memory available and only `step` runs under the watch. Cancelling has no
  // result to refuse with, so its step always answers true and must restore the text at whichever
  // allocation fails.
  const struct {
    Event reported;
    std::function<void()> prepare;
    std::function<bool()> step;  ///< whether it was done
    const std::u16string& done;
    const std::u16string& refused;
  } cases[] = {
      {Event::Undone, edit, [&] { return document->undo(false); }, before, after},
      {Event::Redone,
       [&] {
         edit();
         document->undo(false);
       },
       [&] { return document->redo(false); }, after, before},
      {Event::ActionCancelled,
       [&] {
         document->openAction(true);
         document->replace({0, 1}, {1, 1}, u"X\r\nY", 4);
       },
       [&] {
         document->cancelAction();
         return true;
       },
       before, after},
  };
  // Each step is either done and reported, or refused with the text as it was; it never raises.
  for (const auto& c : cases) {
    for (uint64_t failAt = 0;; ++failAt) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(c.reported) << ", failing allocation " << failAt);
      load(before);
      c.prepare();
      sink->take();
      bool done = false;
      bool failed = false;
      {
        const AllocationWatch watch(failAt);
        ASSERT_NO_THROW(done = c.step());
        failed = watch.hasFailed();
      }
      const auto heard = sink->take();
      const auto told = [&](Event event) {
        return std::ranges::any_of(heard, [&](const DocumentSink::Heard& h) { return h.event == event; });
      };
      EXPECT_EQ(told(c.reported), done);
      // The sinks act on the start of an undo, so it is announced only when it can be done.
      if (c.reported == Event::Undone) {
        EXPECT_EQ(told(Event::UndoStarting), done);
      }
      EXPECT_EQ(text_of(*document), done ? c.done : c.refused);
      EXPECT_FALSE(document->isActionOpen());
      // Unlike the test above, this one leaves the loop after the checks, so the round without a
      // failure is verified too.
      if (!failed) break;
    }
  }
}

TEST_F(RichDocument, UndoesRedoesAndCancelsActionsOfEveryShapeWhole) {
  // Actions of thousands of small edits, of a few large ones, and of large erasures with small insertions, over the
  // text, its lines and both kinds of data block, committed, cancelled, undone and redone in random order. Each step
  // sets aside the memory that it takes before it starts, while a closed action leaves little spare, so a step that
  // set aside too little would run out halfway.
  struct Shape {
    int edits;
    uint64_t erased;   // at most
    uint64_t brought;  // fewer
  };
  constexpr Shape kShapes[] = {{2000, 2, 4}, {10, 6000, 8000}, {6, 20000, 3}, {500, 300, 3}};
  constexpr GUID kKeys[] = {"3c9e54a1-7d2b-4f61-8e0a-5b1c2d3e4f50"_guid, "8a7b6c5d-4e3f-4a1b-9c2d-0e1f2a3b4c5d"_guid};
  constexpr std::u16string_view kUnits = u"ab\r\nxy";
  struct Contents {
    std::u16string text;
    std::string data[2];  // of each kind
  };
  std::mt19937 random(8);
  // Gives a value from 0 to bound - 1; the bound must not be 0, so callers that pass a size add 1.
  const auto below = [&](uint64_t bound) { return random() % bound; };
  const auto position = [](std::u16string_view text, uint64_t offset) {
    TextPos place{0, 0};
    for (uint64_t i = 0; i < offset; ++i) {
      const bool ends = text[i] == u'\n' || (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'));
      place = ends ? TextPos{place.line + 1, 0} : TextPos{place.line, place.column + 1};
    }
    return place;
  };
  const auto edit = [&](Contents& contents, const Shape& shape) {
    // 0 and 1 edit the text, 2 and 3 edit the data of kind 0 and 1, so about half of the edits go
    // to the text. `bytes` is bound in both cases but used only for data.
    const uint32_t stream = static_cast<uint32_t>(below(4));
    std::string& bytes = contents.data[stream % 2];
    const uint64_t size = stream < 2 ? contents.text.size() : bytes.size();
    const uint64_t at = below(size + 1);
    // Cut down to what lies after `at`, so the range never runs past the end.
    const uint64_t count = std::min<uint64_t>(below(shape.erased + 1), size - at);
    const uint64_t length = below(shape.brought);
    if (stream < 2) {
      std::u16string with(length, u' ');
      for (char16_t& unit : with) unit = kUnits[below(kUnits.size())];
      document->replace(position(contents.text, at), position(contents.text, at + count), with.data(), length);
      contents.text.replace(at, count, with);
    } else {
      std::string with(length, ' ');
      for (char& byte : with) byte = static_cast<char>(below(256));
      document->replaceData(stream % 2, kKeys[stream % 2], at, count, with.data(), length);
      bytes.replace(at, count, with);
    }
  };
  // An ASSERT in here leaves only this lambda, so the loops that call it go on after a failure.
  // The step number in the message tells which round it was; -1 and -2 mark the two closing loops.
  const auto expect_holds = [&](const Contents& contents, int step) {
    ASSERT_EQ(text_of(*document), contents.text) << step;
    ASSERT_EQ(line_lengths(*document), model_lines(contents.text)) << step;
    for (uint32_t kind = 0; kind < 2; ++kind) {
      std::string bytes(document->getDataSize(kind, kKeys[kind]), '\0');
      document->readData(kind, kKeys[kind], bytes.data(), 0, bytes.size());
      ASSERT_EQ(bytes, contents.data[kind]) << "kind " << kind << ", step " << step;
    }
  };

  Contents contents;
  std::vector<Contents> undo;  // the newest last
  std::vector<Contents> redo;  // the next to redo last
  for (int step = 0; step < 60; ++step) {
    const uint64_t choice = below(6);
    if (choice == 0 && !undo.empty()) {
      ASSERT_TRUE(document->undo(false)) << step;
      // Stores the current contents for a redo while taking the older ones, and only then removes
      // the entry they were copied from.
      redo.push_back(std::exchange(contents, undo.back()));
      undo.pop_back();
    } else if (choice == 1 && !redo.empty()) {
      ASSERT_TRUE(document->redo(false)) << step;
      undo.push_back(std::exchange(contents, redo.back()));
      redo.pop_back();
    } else {
      const Shape& shape = kShapes[below(std::size(kShapes))];
      // The edits go to a copy, so a cancel has nothing to restore in the model.
      Contents changed = contents;
      document->openAction(true);
      for (int i = 0; i < shape.edits; ++i) edit(changed, shape);
      if (choice == 2) {
        document->cancelAction();
      } else {
        document->closeAction();
        undo.push_back(std::exchange(contents, std::move(changed)));
        redo.clear();
      }
    }
    expect_holds(contents, step);
  }
  // Back to the start, then forward to the end.
  for (; !undo.empty(); undo.pop_back()) {
    ASSERT_TRUE(document->undo(false));
    redo.push_back(std::exchange(contents, undo.back()));
    expect_holds(contents, -1);
  }
  for (; !redo.empty(); redo.pop_back()) {
    ASSERT_TRUE(document->redo(false));
    // Nothing is undone after this, so the undo stack is no longer kept up.
    contents = redo.back();
    expect_holds(contents, -2);
  }
}

TEST_F(RichDocument, CancelsAndUndoesTheErasureOfTextPackedTight) {
  // Text loaded at once and then grown by a third everywhere fills its blocks to the brim; brought back after an
  // erasure it takes more blocks than the erasure gave up.
  std::u16string text(60000, u'x');
  load(text);
  // Not recorded, so the undo below reaches the erasure and nothing older.
  document->openAction(false);
  // Puts a "y" after each three "x". The step is 4 because the inserted unit shifts the rest, and
  // the bound grows with the text: 20,000 insertions bring it to 80,000 units.
  for (uint64_t at = 3; at <= text.size(); at += 4) {
    document->replace({0, at}, {0, at}, u"y", 1);
    text.insert(at, 1, u'y');
  }
  document->closeAction();
  ASSERT_EQ(text_of(*document), text);
  // The cancelled round must bring the text back in full, because the undo round erases the same
  // text again.
  for (const bool cancel : {true, false}) {
    document->openAction(true);
    document->replace({0, 1}, {0, text.size() - 1}, nullptr, 0);
    if (cancel) {
      document->cancelAction();
    } else {
      document->closeAction();
      ASSERT_TRUE(document->undo(false));
    }
    EXPECT_EQ(text_of(*document), text) << cancel;
  }
}

}  // namespace
}  // namespace vorn::test
