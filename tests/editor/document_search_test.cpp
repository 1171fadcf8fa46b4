/*
 * Checks what a rich document offers besides plain editing: searching, moving a position by units,
 * code points or words, and keeping blocks of bytes under a kind and a key. Each test works on a
 * new document that the fixture creates. Searches and moves are compared with positions of line
 * and column, and data blocks are changed inside actions and read back.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/errors/exceptions.h>

#include "document.h"
#include "support/files.h"
#include "support/process_test.h"

namespace vorn::test {
namespace {

constexpr GUID kKey = "5f0c61d4-8f0e-4a57-9a41-0d3c2a1b7e90"_guid;
constexpr GUID kOtherKey = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"_guid;

class DocumentSearch : public ProcessTest {
 protected:
  void load(std::u16string_view text) { load_text(*document, text); }

  /// The match, or nothing.
  std::optional<std::pair<TextPos, TextPos>> find(TextPos from, TextPos to, std::u16string_view pattern,
                                                  IRichDocument::FindOptions options = {}) {
    // `find` writes the match over `from` and `to`, which are copies here, so the caller's
    // positions stay as they were. A `from` that lies after `to` searches backwards.
    if (!document->find(from, to, WString(pattern), options)) return std::nullopt;
    return std::pair(from, to);
  }

  std::string dataOf(uint32_t kind, const GUID& key) {
    std::string bytes(document->getDataSize(kind, key), '\0');
    document->readData(kind, key, bytes.data(), 0, bytes.size());
    return bytes;
  }

  const InterfacePtr<IRichDocument> document = new_document();
};

using Match = std::optional<std::pair<TextPos, TextPos>>;
// Lets braced positions be written inside EXPECT_EQ, where the parentheses of the call keep their
// commas from splitting the macro's arguments.
Match match(TextPos from, TextPos to) { return std::pair(from, to); }

TEST_F(DocumentSearch, FindsForwardsAndBackwardsWithinLines) {
  load(u"ab\nxab ab\nAB\n");
  EXPECT_EQ(find({0, 0}, {0, 0}, u"ab"), std::nullopt);
  EXPECT_EQ(find({0, 0}, {4, 0}, u""), std::nullopt);
  EXPECT_EQ(find({0, 1}, {4, 0}, u"ab"), match({1, 1}, {1, 3}));
  EXPECT_EQ(find({3, 0}, {0, 0}, u"ab"), match({1, 4}, {1, 6}));
  EXPECT_EQ(find({3, 0}, {0, 0}, u"ab", {.ignoreCase = true}), match({2, 0}, {2, 2}));
  // Going back from column 5 cuts through the "ab" at 4 to 6, so the one at 1 to 3 is found.
  EXPECT_EQ(find({1, 5}, {0, 0}, u"ab"), match({1, 1}, {1, 3}));
  EXPECT_EQ(find({0, 0}, {4, 0}, u"b\nx"), std::nullopt);
  // A pattern may take in the line's delimiter at its end, but, as the check above shows, may not
  // go on into the next line.
  EXPECT_EQ(find({0, 0}, {4, 0}, u"b\n"), match({0, 1}, {0, 3}));
  EXPECT_EQ(find({0, 0}, {0, 1}, u"ab"), std::nullopt);
}

TEST_F(DocumentSearch, FindsWholeWordsOnly) {
  load(u"xab ab\nxab\n_ab+ab");
  const IRichDocument::FindOptions words{.wholeWord = true};
  EXPECT_EQ(find({0, 0}, {3, 0}, u"ab", words), match({0, 4}, {0, 6}));
  EXPECT_EQ(find({1, 1}, {1, 3}, u"ab", words), std::nullopt);  // the x before it is still looked at
  // The underscore counts as part of a word and the plus doesn't, so only the second "ab" stands
  // alone.
  EXPECT_EQ(find({2, 0}, {3, 0}, u"ab", words), match({2, 4}, {2, 6}));
  EXPECT_EQ(find({3, 0}, {0, 0}, u"ab", words), match({2, 4}, {2, 6}));
  EXPECT_EQ(find({0, 0}, {3, 0}, u"ss", {.ignoreCase = true}), std::nullopt);
}

TEST_F(DocumentSearch, FoldsCasePerUnit) {
  load(u"Straße STRASSE");
  EXPECT_EQ(find({0, 0}, {1, 0}, u"STRAßE", {.ignoreCase = true}), match({0, 0}, {0, 6}));
  // From column 1 only "STRASSE" could still match, and its two units "SS" don't equal the single
  // "ß".
  EXPECT_EQ(find({0, 1}, {1, 0}, u"straße", {.ignoreCase = true}), std::nullopt);
}

TEST_F(DocumentSearch, MovesByUnitsCodePointsAndWords) {
  const struct {
    std::u16string_view text;
    uint32_t unit;
    // A column past the delimiter stands for the start of the next line: in "ab\nc", {0, 3} moved
    // by 0 steps becomes {1, 0}.
    TextPos from;
    uint64_t count;
    bool forward;
    TextPos to;
    // The steps really taken, fewer than `count` where the text ends: from {0, 1} in "ab\nc", 9
    // units forward take 3 steps, over "b", the delimiter and "c".
    uint64_t steps;
  } cases[] = {
      {u"ab\nc", IRichDocument::Units, {0, 3}, 1, true, {1, 1}, 1},
      {u"ab\nc", IRichDocument::Units, {0, 3}, 0, true, {1, 0}, 0},
      {u"ab\nc", IRichDocument::Units, {0, 1}, 9, true, {1, 1}, 3},
      {u"ab\nc", IRichDocument::Units, {1, 0}, 9, false, {0, 0}, 3},
      {u"ab\nc", IRichDocument::Units, {0, 1}, UINT64_MAX, true, {1, 1}, 3},
      {u"a\U0001F600b", IRichDocument::CodePoints, {0, 1}, 1, true, {0, 3}, 1},
      {u"a\U0001F600b", IRichDocument::CodePoints, {0, 2}, 1, true, {0, 3}, 1},
      {u"a\U0001F600b", IRichDocument::Units, {0, 1}, 1, true, {0, 2}, 1},
      {u"a\U0001F600b", IRichDocument::CodePoints, {0, 3}, 1, false, {0, 1}, 1},
      {u"foo bar", IRichDocument::Words, {0, 5}, 1, true, {0, 7}, 1},
      {u"foo bar", IRichDocument::Words, {0, 5}, 1, false, {0, 3}, 1},
      {u"foo bar", IRichDocument::Words, {0, 0}, 9, true, {0, 7}, 3},
      {u"ab\r\ncd ef", IRichDocument::Words, {0, 0}, 2, true, {1, 0}, 2},
      {u"ab\r\ncd ef", IRichDocument::Words, {0, 2}, 2, true, {1, 2}, 2},
      {u"ab\r\ncd", IRichDocument::Words, {1, 0}, 1, false, {0, 2}, 1},
      {u"a+b", IRichDocument::Words, {0, 0}, 1, true, {0, 1}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()) + " " + std::to_string(c.from.column));
    load(c.text);
    TextPos position = c.from;
    EXPECT_EQ(document->movePosition(c.unit, position, c.count, c.forward), c.steps);
    EXPECT_EQ(position, c.to);
  }
  TextPos position;
  EXPECT_THROW(document->movePosition(3, position, 1, true), IllegalArgumentException);
}

TEST_F(DocumentSearch, ClassifiesUnitsForWordMoves) {
  const struct {
    char16_t unit;
    uint32_t kind;
  } cases[] = {{u'_', 0},    {u'я', 0}, {u'7', 0}, {u'\r', 4},  {u' ', 1},  {u'\t', 1},
               {u'\x01', 2}, {u'.', 3}, {u'+', 5}, {0xD83D, 5}, {0xDE00, 5}};
  // The last two units are the halves of a surrogate pair; each is classified alone and falls in
  // the same class as the plus.
  for (const auto& c : cases) EXPECT_EQ(word_char_class(c.unit), c.kind) << static_cast<int>(c.unit);
}

TEST_F(DocumentSearch, KeepsKeyedDataBlocks) {
  document->openAction(true);
  document->setData(0, kKey, "hello", 5);
  document->setData(0, kOtherKey, "x", 1);
  // The numbers are the offset and how many bytes are replaced: offset 5 with 0 appends to
  // "hello", and offset 0 with 1 then turns "h" into "J".
  document->replaceData(0, kKey, 5, 0, "!", 1);
  document->replaceData(0, kKey, 0, 1, "J", 1);
  document->closeAction();
  EXPECT_EQ(dataOf(0, kKey), "Jello!");
  EXPECT_EQ(dataOf(0, kOtherKey), "x");
  EXPECT_TRUE(document->isModified());

  char buffer[4] = {};
  // The count is cut to what the block holds after the offset, 2 of its 6 bytes, so the small
  // buffer is enough.
  EXPECT_EQ(document->readData(0, kKey, buffer, 4, UINT64_MAX), 2U);
  EXPECT_EQ(std::string(buffer, 2), "o!");
  EXPECT_EQ(document->readData(0, kKey, buffer, 6, 1), 0U);

  const auto file = make<ModelFile>();
  document->readData(0, kKey, file.get());
  EXPECT_EQ(file->bytes, "Jello!");

  document->openAction(true);
  // Offset and count add up to 2^64, which wraps to 0, so a range check on their plain sum would
  // let this through. The exception also ends the action, which is why a new one is opened after
  // it.
  EXPECT_THROW(document->replaceData(0, kKey, 2, UINT64_MAX - 1, "z", 1), IllegalArgumentException);
  EXPECT_FALSE(document->isActionOpen());
  document->openAction(true);
  EXPECT_THROW(document->replaceData(2, kKey, 0, 0, "z", 1), IllegalArgumentException);
  document->openAction(true);
  // Setting no bytes empties the block under this key only, and one undo brings its contents back.
  document->setData(0, kKey, nullptr, 0);
  document->closeAction();
  EXPECT_EQ(document->getDataSize(0, kKey), 0U);
  EXPECT_EQ(dataOf(0, kOtherKey), "x");

  EXPECT_TRUE(document->undo(false));
  EXPECT_EQ(dataOf(0, kKey), "Jello!");
}

TEST_F(DocumentSearch, TakesABlockFromTheRestOfAFile) {
  const auto file = make<ModelFile>("skip:data");
  // The block is taken from the file's current position, here just after "skip:", and reading
  // leaves the position at the end, 9.
  file->position = 5;
  document->openAction(false);
  document->setData(1, kKey, file.get());
  const auto plain = make<FaultyFile>(make<ModelFile>("stream"), Faults{.seekable = false});
  document->setData(1, kOtherKey, plain.get());
  document->closeAction();
  EXPECT_EQ(dataOf(1, kKey), "data");
  EXPECT_EQ(dataOf(1, kOtherKey), "stream");
  EXPECT_EQ(file->position, 9U);
  // Opened with `false`, the action changes data without marking the document as modified, unlike
  // the action opened with `true` in the test above.
  EXPECT_FALSE(document->isModified());
}

}  // namespace
}  // namespace vorn::test
