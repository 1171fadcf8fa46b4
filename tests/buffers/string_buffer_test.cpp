/*
 * Tests two implementations of one string buffer interface, a chunked one and one over a standard
 * string. ModelRun applies random edits to a buffer and to a std::u16string and compares them
 * after each step, reading back through the buffer and through its readers. The StringBufferTest
 * cases run for both kinds and cover numbers, formatters, position checks and conversion to and
 * from UTF-8. The remaining tests pin down what belongs to one kind: chunk capacities, compaction
 * and failed allocations for the chunked buffer, shared text for the other.
 */
#include <algorithm>
#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include <vorn/base/com/implements.h>
#include <vorn/buffers/string_buffers.h>
#include <vorn/buffers/string_reader.h>
#include <vorn/errors/io_exception.h>
#include <vorn/locale/stream_converter.h>

#include "support/allocation_watch.h"
#include "support/printers.h"
#include "support/raised.h"

namespace vorn {
namespace {

constexpr size_t npos = IStringBuffer::npos;

enum class Kind { Chunked, Std };

// The default empty text takes no memory in a chunked buffer, and the capacity rows that start
// from length 0 rely on that.
InterfacePtr<IStringBuffer> buffer_of(Kind kind, std::u16string_view text = {}, IStringFormatter* formatter = nullptr) {
  auto buffer = kind == Kind::Chunked ? create_string_buffer(formatter) : create_std_string_buffer(formatter);
  buffer->append(text);
  return buffer;
}

// The pattern repeats after 701 units, a prime, so it does not line up with chunks of 256 or 512
// and a misplaced block shows. The seed shifts the start: letters(5, 1536) equals units 1536 to
// 1540 of a longer run from seed 0. Values stay between 65 and 765, well below the surrogates.
std::u16string letters(size_t count, size_t seed = 0) {
  std::u16string text(count, u' ');
  for (size_t i = 0; i < count; ++i) text[i] = static_cast<char16_t>(u'A' + (seed + i) % 701);
  return text;
}

/// Makes the same random edits in a buffer and in a standard string, and compares what they give back.
class ModelRun {
 public:
  ModelRun(Kind kind, uint32_t seed) : kind_(kind), buffer_(buffer_of(kind)), random_(seed) {}

  // Makes one random edit, then compares the whole text and a few reads. The ASSERT macros only
  // leave the current function, so the caller has to check HasFailure() after each step.
  void step() {
    // C++ leaves open which argument draws from random_ first, so a seed repeats a run only where
    // the compiler picks the same order.
    const std::u16string text = letters(1 + someCount(), below(701));
    // An empty model has to be appended to, since edit() needs an existing position and below(0)
    // would divide by zero.
    if (model_.empty() || below(4) == 0) {
      append(text);
    } else {
      // Half of the edits start at a multiple of 256, for example 512 instead of 700, so that they
      // often fall on the edge of a chunk.
      edit(below(2) ? below(model_.size()) : below(model_.size()) / 256 * 256, text);
    }
    ASSERT_EQ(buffer_->length(), model_.size());
    ASSERT_GE(buffer_->capacity(), model_.size());
    ASSERT_TRUE(buffer_->str() == model_);
    // An edit may have erased everything, and the checks below need a position inside the text.
    if (model_.empty()) return;
    checkReads(below(model_.size()), someCount());
    checkReader(below(model_.size()));
  }

 private:
  size_t below(size_t limit) { return random_() % limit; }
  // Draws the limit first and then a count below it, so small counts, zero included, turn up as
  // often as ones that span several chunks.
  size_t someCount() { return below(std::array<size_t, 4>{4, 40, 1500, 10000}[below(4)]); }
  InterfacePtr<IStringBuffer> anyBuffer(std::u16string_view text = {}) { return buffer_of(Kind(below(2)), text); }

  // Appends the text in one of six ways. The expected part is cut from the standard string with
  // the same start and count: from "ABCDE" with start 1, count 3 and stop 'D' the part is "BCD"
  // and the stopped part "BC".
  void append(const std::u16string& text) {
    const char16_t stop = text[below(text.size())];
    const size_t from = below(text.size());
    const size_t n = someCount();
    const std::u16string part = text.substr(from, n);
    // When the stop unit is not in the part, find() returns npos and substr() keeps the whole
    // part.
    const std::u16string stopped = part.substr(0, part.find(stop));
    // The buffer call is an argument and has finished before the model grows, so the two stay in
    // step.
    const auto appended = [&](size_t count, const std::u16string& expected) {
      EXPECT_EQ(count, expected.size());
      model_ += expected;
    };
    switch (below(6)) {
      case 0:
        return appended(buffer_->append(text.c_str(), npos), text);
      case 1:
        return appended(buffer_->append(stop, part.c_str(), npos), stopped);
      case 2:
        return appended(buffer_->append(WString(text), from, n), part);
      case 3:
        return appended(buffer_->append(stop, WString(text), from, n), stopped);
      case 4:
        return appended(buffer_->append(anyBuffer(text).get(), from, n), part);
      default:
        return appended(buffer_->append(stop, anyBuffer(text).get(), from, n), stopped);
    }
  }

  void edit(size_t pos, const std::u16string& text) {
    const size_t n = someCount();
    const size_t from = below(text.size());
    // An insertion at the very end is tried with the chunked buffer alone, as the other kind
    // raises for it.
    const size_t gap = kind_ == Kind::Chunked && below(4) == 0 ? model_.size() : pos;
    switch (below(14)) {
      case 0:
        buffer_->insert(gap, text.data(), text.size());
        model_.insert(gap, text);
        break;
      case 1:
        buffer_->insert(gap, WString(text), from, n);
        model_.insert(gap, text, from, n);
        break;
      case 2:
        buffer_->insert(gap, anyBuffer(text).get(), from, n);
        model_.insert(gap, text, from, n);
        break;
      case 3:
        // The buffer is its own source here, so units moved by the insertion must not be read
        // twice or lost. The model avoids the question by inserting a copy.
        buffer_->insert(gap, buffer_.get(), pos / 2, n);
        model_.insert(gap, model_.substr(pos / 2, n));
        break;
      case 4:
        buffer_->insert(gap, u'#');
        model_.insert(gap, 1, u'#');
        break;
      case 5:
        buffer_->erase(pos, n);
        model_.erase(pos, n);
        break;
      case 6:
        buffer_->replace(pos, n, text.data(), text.size());
        model_.replace(pos, n, text);
        break;
      case 7:
        buffer_->replace(pos, n, WString(text), from, npos);
        model_.replace(pos, n, text, from);
        break;
      case 8:
        buffer_->replace(pos, n, anyBuffer(text).get(), from, npos);
        model_.replace(pos, n, text, from);
        break;
      case 9:
        // May shrink or grow the text. Growth adds null units, so later steps also work on text
        // with nulls inside.
        buffer_->resize(pos + n);
        model_.resize(pos + n);
        break;
      case 10:
        buffer_->setAt(pos, u'*');
        model_[pos] = u'*';
        break;
      case 11:
        buffer_->copyTo(pos, buffer_.get(), n);
        model_ += model_.substr(pos, n);
        break;
      case 12:
        // Neither reserve() nor compact() may change the text, so the model is left alone.
        buffer_->reserve(pos + n);
        break;
      default:
        buffer_->compact();
    }
  }

  void checkReads(size_t pos, size_t n) {
    const std::u16string part = model_.substr(pos, n);
    const char16_t stop = model_[below(model_.size())];
    const std::u16string stopped = part.substr(0, part.find(stop));
    std::u16string out(n, u'?');
    EXPECT_EQ(buffer_->at(pos), model_[pos]);
    // read() is evaluated before substr() runs, so the units are in place by then, and a wrong
    // count fails the comparison as well.
    EXPECT_TRUE(out.substr(0, buffer_->read(pos, out.data(), n)) == part);
    EXPECT_EQ(buffer_->read(pos, stop, out.data(), n), stopped.size());
    // Asks for the clipped size and not n, because the standard kind raises when the count runs
    // past the end.
    EXPECT_TRUE(buffer_->substr(pos, part.size())->str() == part);
    EXPECT_TRUE(buffer_->substr(pos, stop, part.size())->str() == stopped);
    const auto target = anyBuffer();
    EXPECT_EQ(buffer_->copyTo(pos, stop, target.get(), n), stopped.size());
    EXPECT_TRUE(target->str() == stopped);
  }

  // Moves a reader eight times at random and keeps the expected position in pos. The reader may
  // reach the end, where pos equals the length and further parts are empty.
  void checkReader(size_t pos) {
    const auto reader = buffer_->createReader(pos);
    for (int i = 0; i < 8; ++i) {
      const std::u16string part = model_.substr(pos, someCount());
      const auto target = anyBuffer();
      switch (below(4)) {
        case 0:
          EXPECT_EQ(reader->skip(part.size()), part.size());
          pos += part.size();
          break;
        case 1:
          // The reader stops on the 'Z' without consuming it, so pos grows by the units copied.
          pos += reader->read(u'Z', target.get(), part.size());
          EXPECT_TRUE(target->str() == part.substr(0, part.find(u'Z')));
          break;
        case 2:
          pos = std::min(pos + 1, model_.size());
          // next() tells whether a unit remains after the move; at the end it stays put and
          // returns false.
          EXPECT_EQ(reader->next(), pos < model_.size());
          break;
        default:
          // Goes back by up to 599 units, more than a first chunk of 512 holds. prev() returns
          // false at the start, which ends the loop before pos drops below zero.
          for (size_t back = below(600); back != 0 && reader->prev(); --back) --pos;
      }
      ASSERT_EQ(reader->position(), pos);
      ASSERT_EQ(reader->eof(), pos == model_.size());
      // At the end the model yields its terminating null, and so must current(); peek() reports
      // kEnd there instead.
      ASSERT_EQ(reader->current(), model_[pos]);
      ASSERT_EQ(reader->peek(), reader->eof() ? IReader::kEnd : model_[pos]);
    }
  }

  Kind kind_;
  InterfacePtr<IStringBuffer> buffer_;
  std::u16string model_;
  std::mt19937 random_;
};

/// Writes "<size of the type>@<position>" at the end.
class SizeFormatter final : public Implements<SizeFormatter, IStringFormatter> {
 public:
  void format(IStringBuffer* target, double value, size_t pos) override { write(target, sizeof(value), pos); }
  void format(IStringBuffer* target, float value, size_t pos) override { write(target, sizeof(value), pos); }
  void format(IStringBuffer* target, uint64_t value, size_t pos) override { write(target, sizeof(value), pos); }
  void format(IStringBuffer* target, int64_t value, size_t pos) override { write(target, sizeof(value), pos); }
  void format(IStringBuffer* target, uint32_t value, size_t pos) override { write(target, sizeof(value), pos); }
  void format(IStringBuffer* target, int32_t value, size_t pos) override { write(target, sizeof(value), pos); }
  void format(IStringBuffer* target, uint16_t value, size_t pos) override { write(target, sizeof(value), pos); }
  void format(IStringBuffer* target, int16_t value, size_t pos) override { write(target, sizeof(value), pos); }
  void format(IStringBuffer* target, uint8_t value, size_t pos) override { write(target, sizeof(value), pos); }
  void format(IStringBuffer* target, int8_t value, size_t pos) override { write(target, sizeof(value), pos); }
  void format(IStringBuffer* target, bool value, size_t pos) override { write(target, sizeof(value), pos); }

 private:
  static void write(IStringBuffer* target, size_t size, size_t pos) {
    // Appends a string and not a number, so the call does not come back to the formatter.
    target->append(std::u16string{char16_t(u'0' + size), u'@', pos == npos ? u'$' : char16_t(u'0' + pos)});
  }
};

class StringBufferTest : public testing::TestWithParam<Kind> {};

INSTANTIATE_TEST_SUITE_P(, StringBufferTest, testing::Values(Kind::Chunked, Kind::Std),
                         [](const auto& kind) { return kind.param == Kind::Chunked ? "Chunked" : "Std"; });

TEST_P(StringBufferTest, RandomEditsAgreeWithAStandardString) {
  for (uint32_t seed = 0; seed < 40; ++seed) {
    ModelRun run(GetParam(), seed);
    for (int step = 0; step < 60; ++step) {
      run.step();
      ASSERT_FALSE(HasFailure()) << "seed " << seed << ", step " << step;
    }
  }
}

TEST_P(StringBufferTest, WritesNumbersAndBooleans) {
  const auto buffer = buffer_of(GetParam());
  // The comma fold appends the values from left to right with a space after each.
  const auto append = [&](auto... values) { ((buffer->append(values), buffer->append(u' ')), ...); };
  append(int8_t{-128}, uint8_t{255}, int16_t{-3}, UINT32_MAX, INT64_MIN, UINT64_MAX, 123.45, 0.5f, true);
  // Position 4 lies right behind "-128". Inserting 70 at the front first would shift it.
  buffer->insert(4, false);
  buffer->insert(0, int32_t{70});
  EXPECT_EQ(buffer->str(),
            u"70-128false 255 -3 4294967295 -9223372036854775808 18446744073709551615 123.45 5e-1 true ");
}

TEST_P(StringBufferTest, AFormatterTakesOverValuesAndPassesToSubstrings) {
  const auto buffer = buffer_of(GetParam(), u"ab", make<SizeFormatter>().get());
  buffer->append(1.0f);
  buffer->insert(1, int16_t{5});
  // The float gives "4@$". The int16_t inserted at 1 gives "2@1", which lands at the end because
  // the formatter chooses where to write.
  EXPECT_EQ(buffer->str(), u"ab4@$2@1");

  const auto part = buffer->substr(1, 1);
  part->append(true);
  EXPECT_EQ(part->str(), u"b1@$");
}

TEST_P(StringBufferTest, ChecksPositions) {
  using Buffer = IStringBuffer&;
  // InStd marks calls that raise in the standard kind while the chunked one accepts them.
  enum Raises { Never, InStd, Always };
  const WString xy = u"xy";
  const auto source = buffer_of(Kind::Std, xy);
  StreamConverterFromUnicode encoder(u"UTF-8");
  char16_t units[8];
  // Takes the position by value, since encode() advances the variable it is given.
  const auto encode = [&](Buffer b, size_t pos, size_t n) {
    char bytes[8];
    b.encode(encoder, pos, bytes, sizeof(bytes), n);
  };
  // The buffer holds five units and both sources hold two, so 5 and 2 are the positions just past
  // the end. Encoding 4 units from 2 runs one past it, which the chunked kind accepts; 6 units
  // exceed the whole text and raise in both.
  const std::pair<Raises, std::function<void(Buffer)>> cases[] = {
      {Always, [](Buffer b) { b.at(5); }},
      {Always, [](Buffer b) { b.setAt(5, u'x'); }},
      {Always, [](Buffer b) { b.erase(5, 1); }},
      {Always, [](Buffer b) { b.substr(5, 0); }},
      {InStd, [](Buffer b) { b.substr(2, 10); }},
      {Never, [](Buffer b) { b.substr(2, u';', npos); }},
      {Always, [&](Buffer b) { b.read(5, units, 1); }},
      {Always, [&](Buffer b) { b.copyTo(5, source.get(), 1); }},
      {Always, [&](Buffer b) { b.append(source.get(), 2, 1); }},
      {InStd, [&](Buffer b) { b.append(xy, 2, npos); }},
      {Always, [&](Buffer b) { b.append(xy, 3, npos); }},
      {Always, [&](Buffer b) { b.append(u';', xy, 3, npos); }},
      {InStd, [](Buffer b) { b.insert(5, u'x'); }},
      {Always, [](Buffer b) { b.insert(6, u'x'); }},
      {Always, [](Buffer b) { b.insert(6, u"", 0); }},
      {InStd, [](Buffer b) { b.insert(1, u"x", npos); }},
      {InStd, [&](Buffer b) { b.insert(1, xy, 2, npos); }},
      {Always, [&](Buffer b) { b.insert(1, xy, 3, npos); }},
      {InStd, [&](Buffer b) { b.insert(1, source.get(), 2, npos); }},
      {Always, [&](Buffer b) { b.insert(1, source.get(), 3, npos); }},
      {Always, [](Buffer b) { b.replace(5, 0, u"x", 1); }},
      {Always, [&](Buffer b) { b.replace(1, 1, xy, 2, 0); }},
      {Always, [&](Buffer b) { b.replace(1, 1, source.get(), 2, 0); }},
      {Always, [&](Buffer b) { encode(b, 5, npos); }},
      {Always, [&](Buffer b) { encode(b, 0, 6); }},
      {InStd, [&](Buffer b) { encode(b, 2, 4); }},
      {Never, [&](Buffer b) { encode(b, 2, 3); }},
      {Always, [](Buffer b) { b.createReader(6); }},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    // Accepted calls change the text, so each row starts with a new buffer.
    const auto buffer = buffer_of(GetParam(), u"abcde");
    const auto reason = test::reason_raised<IOException>([&] { row.second(*buffer); });
    if (row.first == Always || (row.first == InStd && GetParam() == Kind::Std)) {
      EXPECT_EQ(reason, IOError::OutOfBounds);
      // A rejected call must leave the text as it was.
      EXPECT_EQ(buffer->str(), u"abcde");
    } else {
      EXPECT_EQ(reason, std::nullopt);
    }
  }
}

TEST_P(StringBufferTest, DecodingKeepsASurrogatePairThatStraddlesABlock) {
  // The emoji takes two UTF-16 units, which land at 511 and 512 or at 8191 and 8192, on either
  // side of a block boundary.
  for (const size_t before : {511, 8191}) {
    StreamConverterToUnicode decoder(u"UTF-8");
    const std::string bytes = std::string(before, 'a') + "😀";
    const auto buffer = buffer_of(GetParam());
    EXPECT_EQ(buffer->append(decoder, bytes.data(), bytes.size()), bytes.size());
    EXPECT_TRUE(buffer->str() == std::u16string(before, u'a') + u"😀");
  }
}

TEST_P(StringBufferTest, DecodingWaitsForTheRestOfACharacterUntilFlushed) {
  StreamConverterToUnicode decoder(u"UTF-8");
  const auto buffer = buffer_of(GetParam());
  EXPECT_EQ(buffer->append(decoder, nullptr, 0), 0u);
  // Both bytes count as consumed although 0xD0 is only half a character; the decoder holds it for
  // the next call.
  EXPECT_EQ(buffer->append(decoder, "a\xD0", 2), 2u);
  // With npos the input ends at the null, so 'b' is not read. 0xAF completes the Я, and the second
  // 0xD0 waits in turn.
  EXPECT_EQ(buffer->append(decoder, "\xAF\xD0\0b", npos), 2u);
  EXPECT_EQ(buffer->str(), u"aЯ");
  // A null source flushes the decoder, and the unfinished character becomes U+FFFD.
  EXPECT_EQ(buffer->append(decoder, nullptr, 0), 0u);
  EXPECT_EQ(buffer->str(), u"aЯ\uFFFD");
}

TEST_P(StringBufferTest, EncodingContinuesOverEmptyChunksAndSplitPairs) {
  // In chunks: a lone lead surrogate, nothing, and the rest.
  const auto buffer = buffer_of(GetParam(), u"\xD83D" + letters(2000) + u"\xDE00жук");
  buffer->erase(1, 2000);
  StreamConverterFromUnicode encoder(u"UTF-8");
  std::string bytes(20, '?');
  size_t pos = 0;
  // Six bytes hold the emoji (4) and ж (2), which are three units, so the position moves to 3.
  EXPECT_EQ(buffer->encode(encoder, pos, bytes.data(), 6, npos), 6u);
  EXPECT_EQ(pos, 3u);
  EXPECT_EQ(buffer->encode(encoder, pos, bytes.data() + 6, 14, 1), 2u);
  EXPECT_EQ(pos, 4u);
  // The '?' is the original filling and shows that nothing was written past the second call's two
  // bytes.
  EXPECT_EQ(bytes.substr(0, 9), "😀жу?");
}

TEST(ChunkedBuffer, GrowsByDoublingChunks) {
  const auto buffer = create_string_buffer();
  EXPECT_EQ(buffer->capacity(), 0u);
  buffer->append(u'a');
  EXPECT_EQ(buffer->capacity(), 512u);
  for (int i = 1; i < 10000; ++i) buffer->append(u'a');
  // 512 + 1024 + 2048 + 4096 is 7680, too little for 10000 units, so a chunk of 8192 follows and
  // makes 15872.
  EXPECT_EQ(buffer->capacity(), 15872u);
  buffer->clear();
  buffer->resize(15873);
  // One unit more than the old capacity adds another 8192, so doubling stops at that size.
  EXPECT_EQ(buffer->capacity(), 15872u + 8192);
}

TEST(ChunkedBuffer, ReservesWholeChunks) {
  // Columns are the length, the wanted capacity and the resulting one. A single unit already
  // brings 512, so asking for 300 adds nothing. 24576 is three times 8192, 6512 is 512 + 6000, and
  // 16896 is 512 plus twice 8192.
  const size_t cases[][3] = {{0, 0, 0},     {0, 100, 256},  {0, 5000, 5000}, {0, 8192, 8192}, {0, 20000, 24576},
                             {1, 300, 512}, {1, 600, 1024}, {1, 6000, 6512}, {1, 9000, 16896}};
  for (const auto& [length, wanted, capacity] : cases) {
    const auto buffer = buffer_of(Kind::Chunked, letters(length));
    buffer->reserve(wanted);
    EXPECT_EQ(buffer->capacity(), capacity) << wanted;
  }
}

TEST(ChunkedBuffer, CompactsOneChunkBack) {
  const auto buffer = buffer_of(Kind::Chunked, letters(1541));
  // Leaves units 0 to 9 and 1536 to 1540, fifteen in all, at opposite ends of the chunks.
  buffer->erase(10, 1526);
  buffer->compact();
  EXPECT_EQ(buffer->capacity(), 1536u);
  EXPECT_EQ(buffer->str(), letters(10) + letters(5, 1536));
  // Each call goes one step further down, and the 15 units still fit into the final 256.
  buffer->compact();
  EXPECT_EQ(buffer->capacity(), 512u);
  buffer->compact();
  EXPECT_EQ(buffer->capacity(), 256u);
  buffer->clear();
  buffer->compact();
  EXPECT_EQ(buffer->capacity(), 0u);
}

TEST(ChunkedBuffer, KeepsTheOrderOfALongInsertionIntoANewBuffer) {
  const auto buffer = create_string_buffer();
  buffer->insert(0, letters(600).c_str(), npos);
  EXPECT_EQ(buffer->str(), letters(600));
  EXPECT_EQ(buffer->capacity(), 512u + 600);
}

TEST(ChunkedBuffer, AnInsertionThatRunsOutOfMemoryChangesNothing) {
  const std::u16string text = letters(20000);
  // Lets a later allocation fail on each turn until the insertion succeeds. Success must come
  // after 2, so failures at 0, 1 and 2 have been tried.
  for (uint64_t failAt = 0;; ++failAt) {
    const auto buffer = buffer_of(Kind::Chunked, letters(512));
    try {
      const test::AllocationWatch watch(failAt);
      buffer->insert(100, text.data(), text.size());
      EXPECT_GT(failAt, 2u);
      break;
    } catch (const std::bad_alloc&) {
      // The watch was destroyed on leaving the try block, so this append can allocate again. It
      // also shows that the buffer still works after the failure.
      buffer->append(u'!');
      ASSERT_EQ(buffer->str(), letters(512) + u'!');
    }
  }
}

TEST(StdBuffer, SharesItsTextUntilItChanges) {
  const WString text = u"more than eleven units";
  const auto buffer = create_std_string_buffer(text);
  // Compares addresses, not contents: the buffer hands out the very text it was given. The text
  // has 22 units, more than the 11 a cleared buffer has room for.
  EXPECT_EQ(buffer->str().c_str(), text.c_str());
  buffer->setAt(0, u'M');
  EXPECT_EQ(text.front(), u'm');
  buffer->clear();
  EXPECT_EQ(buffer->capacity(), 11u);
}

TEST(StdBuffer, AReaderEndsWhereTheBufferNowEnds) {
  const auto buffer = create_std_string_buffer(u"abc");
  const auto reader = buffer->createReader(3);
  EXPECT_TRUE(reader->eof());
  buffer->append(u'd');
  EXPECT_EQ(reader->read(), u'd');
  // The reader stands at 4, now beyond the end at 1, and must treat that as the end.
  buffer->resize(1);
  EXPECT_TRUE(reader->eof());
  EXPECT_EQ(reader->skip(5), 0u);
  EXPECT_FALSE(reader->next());
}

}  // namespace
}  // namespace vorn
