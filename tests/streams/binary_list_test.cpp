/*
 * Pins the binary list format down to its bytes, in both directions. Expected data is spelled as
 * hexadecimal text; item() and read_item() handle a single value, while a Calls script drives the
 * writer and the reader through the same nesting. The later tests cover refused values, damaged or
 * cut input, saving skipped content as text, and what happens when the file below the stream
 * fails.
 */
#include <sstream>

#include <gtest/gtest.h>

#include <vorn/errors/exceptions.h>
#include <vorn/errors/file_exception.h>
#include <vorn/numeric/numeric.h>

#include "support/list_storage.h"
#include "support/printers.h"

namespace vorn::test {
namespace {

std::string hex(const char* text) {
  std::istringstream digits(text);
  std::string bytes;
  // Reads into an int because extraction into a char would take a single character. "0B C8" gives
  // two bytes.
  for (int byte = 0; digits >> std::hex >> byte;) bytes += static_cast<char>(byte);
  return bytes;
}

std::string item(const auto& value) {
  return write_binary([&](ListOutStream& out) { out.put(value); });
}

// The caller's type decides how the bytes are read and which values are refused. Bytes after the
// first item are not looked at.
template <class T>
T read_item(const char* bytes) {
  return ListInStream(make<ModelFile>(hex(bytes)).get()).next<T>();
}

void skip(ListInStream& in) { in.skipListContent(); }

/// Each character of `calls` is a call: a bracket or a digit. Parentheses enclose the calls of an object.
class Calls final : public ListStreamObject {
 public:
  explicit Calls(std::string_view calls) : rest_(calls) {}

  // putObject() comes back into this method on the same object. In "1(2)3" the inner run writes 2
  // and ends at the parenthesis, and the outer one goes on with 3.
  void writeList(IListOutStream* out) override {
    while (const char call = next()) {
      if (call == '{') out->putBeginOfList();
      if (call == '}') out->putEndOfList();
      if (call == '(') out->putObject(this);
      if (call >= '0' && call <= '9') out->put(call - '0');
    }
  }

  // Mirrors writeList(), so a script that wrote some bytes also states what must be read from
  // them.
  void readList(IListInStream* in) override {
    while (const char call = next()) {
      if (call == '{') in->getBeginOfList();
      if (call == '}') in->getEndOfList();
      if (call == '(') in->getObject(this);
      if (call >= '0' && call <= '9') {
        EXPECT_EQ(in->next<int32_t>(), call - '0');
      }
    }
  }

  void writeText(IWriter*) override { FAIL(); }
  bool readText(IReader*) override { return false; }

 private:
  // Zero stands both for the end of the script and for a closing parenthesis, and ends the current
  // loop either way.
  char next() {
    if (rest_.empty()) return 0;
    const char call = rest_.front();
    rest_.remove_prefix(1);
    return call == ')' ? 0 : call;
  }

  // Shared by all nested runs and used up by them, so a Calls object serves for one pass. The text
  // it views must outlive it.
  std::string_view rest_;
};

void put_sample(ListOutStream& out) {
  out.putBeginOfList();
  out.put(1);
  out.put(u"ab");
  out.put(300);
  out.putEndOfList();
}

void get_sample(ListInStream& in) {
  in.getBeginOfList();
  EXPECT_EQ(in.next<int32_t>(), 1);
  EXPECT_TRUE(in.getComma());
  EXPECT_TRUE(in.getComma()) << "it only peeks";
  EXPECT_EQ(in.next<WString>(), u"ab");
  EXPECT_EQ(in.next<int32_t>(), 300);
  in.getEndOfList();
}

const std::string kSample = hex("42 9A 02 61 62 8D 2C 01 20");

TEST(BinaryList, MergesMarksIntoTheNextTag) {
  EXPECT_EQ(write_binary(put_sample), kSample);
  // A digit alone is its value plus 1. A comma before it adds 80, an opening bracket 40 and a
  // closing one 20. In "{{1}{2}}" the 2 becomes E3: 03 with all three marks. Marks with no item
  // left to join form a byte of their own, such as the final 20. Inside the object of
  // "{1(23{45})6}" the 3 is a bare 04, without a comma.
  const std::pair<const char*, const char*> cases[] = {
      {"{}", "40 20"},
      {"{12}", "42 83 20"},
      {"{{1}{2}}", "40 42 E3 20 20"},
      {"{{}1}", "40 40 A2 20"},
      {"{1(23{45})6}", "42 83 04 45 06 A7 20"},
      {"{(1(2)3)4}", "42 03 84 85 20"},
      {"{1()()2}", "42 80 80 83 20"},
  };
  for (const auto& [calls, bytes] : cases) {
    EXPECT_EQ(write_binary([text = calls](ListOutStream& out) { Calls(text).writeList(out); }), hex(bytes)) << calls;
    // The "!" must be left over: the reader may not take a byte beyond the list.
    EXPECT_EQ(read_binary(hex(bytes) + "!", [text = calls](ListInStream& in) { Calls(text).readList(in); }), "!");
  }
}

TEST(BinaryList, ChoosesTheShortestForm) {
  // The values sit at the edges of the forms: 9 fits into the tag, 10 needs a byte, 256 needs two.
  // A Numeric of 18 digits is still an integer, one of 19 becomes text. False, the null GUID and
  // the empty string all give 01, so the bytes alone don't tell the type. Long items are cut to
  // their start; the last case skips 3 leading bytes and 16383 of the 16384 letters to show the
  // end.
  const std::pair<std::string, const char*> cases[] = {
      {item(false), "01"},
      {item(9), "0A"},
      {item(10), "0B 0A"},
      {item(-1), "0C 01"},
      {item(-255), "0C FF"},
      {item(256), "0D 00 01"},
      {item(-65535), "0E FF FF"},
      {item(70000U), "0F 70 11 01 00"},
      {item(-int64_t{UINT32_MAX}), "10 FF FF FF FF"},
      {item(uint64_t{1} << 32), "11 00 00 00 00 01 00 00 00"},
      {item(INT64_MIN), "12 00 00 00 00 00 00 00 80"},
      {item(1.0F), "13 00 00 80 3F"},
      {item(1.0), "14 00 00 00 00 00 00 F0 3F"},
      {item(kNullGuid), "01"},
      {item("01020304-0506-0708-090a-0b0c0d0e0f10"_guid), "15 04 03 02 01 06 05 08 07 09 0A 0B 0C 0D 0E 0F 10"},
      {item(Numeric(123)), "0B 7B"},
      {item(Numeric(1'000'000'000)), "0F 00 CA 9A 3B"},
      {item(Numeric(999'999'999'999'999'999)), "11 FF FF 63 A7 B3 B6 E0 0D"},
      {item(Numeric(1'000'000'000'000'000'000)).substr(0, 4), "16 1A 13 31"},
      {item(Numeric(0.5)), "16 1A 03 30 2E 35"},
      {item(u""), "01"},
      {item(u"ÿ"), "0B FF"},
      {item(u"Ж"), "17 01 16 04"},
      {item(WString(256, u'Ж')).substr(0, 4), "18 00 01 16"},
      {item(WString(65536, u'Ж')).substr(0, 10), "19 00 00 01 00 00 00 00 00 16"},
      {item(WString(255, u'a')).substr(0, 3), "1A FF 61"},
      {item(CString(65535, 'a')).substr(0, 4), "1B FF FF 61"},
      {item(WString(65536, u'a')).substr(0, 10), "1C 00 00 01 00 00 00 00 00 61"},
      {item(make<ModelFile>(std::string(16384, 'a')).get()).substr(16386), "61 81 20"},
  };
  for (const auto& [actual, expected] : cases) EXPECT_EQ(actual, hex(expected)) << expected;
}

TEST(BinaryList, ShortStringsSurviveWhereverTheirWideUnitStands) {
  for (size_t length = 2; length < 70; ++length) {
    // When wide equals length, no unit is wide and the text takes one byte per character;
    // otherwise a single 0x100 at any place forces two. With the tag and the length, 5 characters
    // take 7 or 12 bytes. The other units run from 0xFF down to 0xBA at the lowest, so they do fit
    // into a byte.
    for (size_t wide = 0; wide <= length; ++wide) {
      WString text;
      for (size_t i = 0; i < length; ++i) text.push_back(static_cast<char16_t>(i == wide ? 0x100 : 0xFF - i));
      const std::string bytes = item(text);
      ASSERT_EQ(bytes.size(), 2 + (wide < length ? 2 * length : length));
      read_binary(bytes, [&](ListInStream& in) { EXPECT_EQ(in.next<WString>(), text); });
    }
  }
}

// The value decides, not the width of its form: 5 stored in eight bytes fits an int8_t, while 0B
// 80 is 128 and 0C 81 is -129, each one too far.
TEST(BinaryList, RefusesAnItemThatDoesNotFit) {
  EXPECT_EQ(read_item<uint8_t>("0B C8"), 200);
  EXPECT_EQ(read_item<int8_t>("0C 80"), -128);
  EXPECT_EQ(read_item<int8_t>("11 05 00 00 00 00 00 00 00"), 5);
  EXPECT_THROW(read_item<int8_t>("0B 80"), ListStreamException);
  EXPECT_THROW(read_item<int8_t>("0C 81"), ListStreamException);
  EXPECT_THROW(read_item<int32_t>("11 FF FF FF FF FF FF FF FF"), ListStreamException);
  EXPECT_THROW(read_item<uint64_t>("0C 01"), ListStreamException);
  EXPECT_THROW(read_item<char16_t>("0F 00 00 01 00"), ListStreamException);
  EXPECT_THROW(read_item<int32_t>("41"), ListStreamException);
  EXPECT_THROW(read_item<bool>("03"), ListStreamException);
  EXPECT_THROW(read_item<double>("13 00 00 80 3F 00 00 00 00"), ListStreamException);
  EXPECT_THROW(read_item<GUID>("02"), ListStreamException);
  EXPECT_THROW(read_item<CString>("17 01 16 04"), ListStreamException);
  EXPECT_THROW(read_binary(hex("1D"), skip), ListStreamException);

  char bytes[4];
  char16_t text[3];
  // Three characters fill neither a block of 4 bytes nor one of 2: the count has to match.
  const std::string three = hex("1A 03 61 62 63");
  EXPECT_THROW(read_binary(three, [&](ListInStream& in) { in.get(bytes, 4); }), ListStreamException);
  EXPECT_THROW(read_binary(three, [&](ListInStream& in) { in.get(bytes, 2); }), ListStreamException);
  EXPECT_THROW(read_binary(three, [&](ListInStream& in) { in.get(text, 3); }), ListStreamException);
  // The length 01 40 is 0x4001, or 16385: one byte more than the 16384 of the full block written
  // above.
  const std::string largeBlock = hex("5B 01 40") + std::string(16385, 'a') + hex("20");
  EXPECT_THROW(read_binary(largeBlock, [](ListInStream& in) { in.get(make<ModelFile>().get()); }), ListStreamException);
}

TEST(BinaryList, HostileCountsAndNestingFailCleanly) {
  // The last input claims 2^63 + 1 units of two bytes. Doubled in 64 bits that wraps around to 2,
  // just the number of bytes that follow, so the count has to be checked before it is multiplied.
  for (const char* bytes :
       {"1C FF FF FF FF FF FF FF 7F 61", "19 00 00 00 00 00 00 00 80", "19 01 00 00 00 00 00 00 80 61 00"}) {
    EXPECT_THROW(read_item<WString>(bytes), ListStreamException);
    EXPECT_THROW(read_item<CString>(bytes), ListStreamException);
    EXPECT_THROW(read_binary(hex(bytes), skip), ListStreamException);
  }
  // A million opening brackets must end in an exception and not exhaust the stack.
  EXPECT_THROW(read_binary(std::string(1'000'000, '\x40'), skip), ListStreamException);
}

TEST(BinaryList, SavesWhatItSkipsAsText) {
  WString saved;
  const std::string content = hex("02 8E 2C 01 D3 00 00 20 41 96 1A 03 30 2E 35 B7 01 16 04 9A 02 61 E9 20");
  read_binary(content, [&](ListInStream& in) {
    // Saving stops in front of the closing mark, which the next call still has to take. After that
    // the input is at its end: there is nothing to skip and no further list to close.
    in.skipAndSaveListContent(saved);
    in.getEndOfList();
    in.skipListContent();
    EXPECT_THROW(in.getEndOfList(), ListStreamException);
  });
  EXPECT_EQ(saved, u"1,-300,{1e1,0.5},Ж,aé");
}

TEST(BinaryList, SkipsDecimalsThatAnObjectWroteWithoutCommas) {
  WString saved;
  // With a comma the second decimal would start with 96 instead of 16. Skipping accepts its
  // absence, and the saved text runs the two together.
  const std::string content = hex("16 1A 03 30 2E 35 16 1A 03 31 2E 35 20");
  read_binary(content, skip);
  read_binary(content, [&](ListInStream& in) { in.skipAndSaveListContent(saved); });
  EXPECT_EQ(saved, u"0.51.5");
}

TEST(BinaryList, ReadsThroughShortReadsAndRaisesAtEveryTruncation) {
  // Hands out one byte per read, so that each multi-byte item arrives in pieces.
  const auto file = make<FaultyFile>(make<ModelFile>(kSample), Faults{.maxRead = 1});
  ListInStream in(file.get());
  get_sample(in);

  const auto getItems = [](ListInStream& list) {
    list.getBeginOfList();
    list.next<int32_t>();
    list.next<WString>();
    list.next<int32_t>();
    list.getEndOfList();
  };
  // Sizes 0 to 8 of the 9 bytes. The longest lacks only the closing mark, so even the last
  // getEndOfList() must raise.
  for (size_t size = 0; size < kSample.size(); ++size) {
    EXPECT_THROW(read_binary(kSample.substr(0, size), getItems), ListStreamException) << size;
  }
}

TEST(BinaryList, EveryFileFailureReachesACallerThatCloses) {
  // Lets a later file call fail in each round, until one round gets through without reaching the
  // failure. So each call made has failed once.
  for (uint64_t call = 0;; ++call) {
    const auto file = make<FaultyFile>(make<ModelFile>(), Faults{.failAt = call});
    bool raised = false;
    try {
      ListOutStream out(file.get());
      put_sample(out);
      // Closed inside the try, so that a failure in completing the stream also reaches the caller.
      out.close();
    } catch (const FileException&) {
      raised = true;
    }
    EXPECT_EQ(raised, file->hasFailed());
    // The stream must have let go of the file, also after an exception.
    EXPECT_EQ(file->refcount(), 1);
    if (!raised) break;
  }
}

TEST(BinaryList, LastReleaseCompletesTheStream) {
  const auto file = make<ModelFile>();
  {
    // No close() here: leaving the block has to write what is pending and flush the file once.
    ListOutStream out(file.get());
    put_sample(out);
  }
  EXPECT_EQ(file->bytes, kSample);
  EXPECT_EQ(file->flushes, 1);
}

}  // namespace
}  // namespace vorn::test
