// What holds in both list encodings.

#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/errors/exceptions.h>
#include <vorn/numeric/numeric.h>

#include "support/list_storage.h"
#include "support/printers.h"

namespace vorn::test {
namespace {

enum class Encoding { Text, Binary };

class ListStream : public testing::TestWithParam<Encoding> {
 protected:
  // Each test gives one writer and one reader, and the parameter decides the encoding between
  // them. The same callables must therefore work unchanged in text and in binary.
  static void roundTrip(auto write, auto read) {
    if (GetParam() == Encoding::Text) {
      EXPECT_EQ(read_text(write_text(write), read), u"");
    } else {
      EXPECT_EQ(read_binary(write_binary(write), read), "");
    }
  }
};

INSTANTIATE_TEST_SUITE_P(, ListStream, testing::Values(Encoding::Text, Encoding::Binary));

auto every_kind_of_item() {
  // The integers sit at the ends of their ranges. Among the strings are a quote, a comma and a
  // brace, a character that takes two UTF-16 units, a lone zero byte, and lengths of 70,000, more
  // than 16 bits can count. The tuple is built anew for each comparison, so random_bytes() must
  // give the same bytes at each call.
  return std::tuple(true, int8_t{INT8_MIN}, uint8_t{UINT8_MAX}, int16_t{INT16_MIN}, uint16_t{UINT16_MAX}, INT32_MIN,
                    UINT32_MAX, INT64_MIN, UINT64_MAX, u'Ж', 0.25F, -1.5e300, kNullGuid, IFile::kIid, Numeric(-7),
                    Numeric(0.5), Numeric(UINT64_MAX), WString(), WString(u"é"), WString(u"},\"\U0001F600"),
                    WString(9000, u'ÿ'), WString(70000, u'Ж'), CString(), CString(1, '\0'),
                    CString(random_bytes(70000)));
}

void put_every_kind(ListOutStream& out) {
  out.putBeginOfList();
  // A fold over the comma operator runs from left to right, so the items are written in tuple
  // order, the order in which the reader below takes them.
  std::apply([&](const auto&... item) { (out.put(item), ...); }, every_kind_of_item());
  out.putEndOfList();
}

TEST_P(ListStream, EveryKindOfItemComesBack) {
  roundTrip(put_every_kind, [](ListInStream& in) {
    // The empty items have the types of those written, and each type selects the get() that is
    // called.
    decltype(every_kind_of_item()) items;
    in.getBeginOfList();
    std::apply([&](auto&... item) { (in.get(item), ...); }, items);
    EXPECT_FALSE(in.getComma());
    in.getEndOfList();
    EXPECT_TRUE(items == every_kind_of_item());
  });
}

TEST_P(ListStream, EveryKindOfItemCanBeSkipped) {
  const auto write = [](ListOutStream& out) {
    out.putBeginOfList();
    out.put(1);
    // Two nested lists follow the 1. Skipping has to pass over their ends without taking either
    // for the end of the outer list.
    put_every_kind(out);
    put_every_kind(out);
    out.putEndOfList();
    out.put(42);
  };
  for (const bool saving : {false, true}) {
    roundTrip(write, [saving](ListInStream& in) {
      WString saved;
      in.getBeginOfList();
      in.next<int32_t>();
      saving ? in.skipAndSaveListContent(saved) : in.skipListContent();
      in.getEndOfList();
      // The 42 lies behind the outer list and comes out right only if the skip stopped exactly at
      // its end.
      EXPECT_EQ(in.next<int32_t>(), 42);
    });
  }
}

TEST_P(ListStream, FilesComeBackWholeDespiteShortReads) {
  // The sizes lie at 16384 and one byte to each side of it, and 40000 goes past it twice.
  for (const size_t size : {0, 1, 16383, 16384, 16385, 40000}) {
    const std::string bytes = random_bytes(size);
    // At most 1000 bytes come from one read, so put() must go on until the source is at its end
    // and not take a short read for it.
    const auto source = make<FaultyFile>(make<ModelFile>(bytes), Faults{.maxRead = 1000});
    const auto target = make<ModelFile>();
    roundTrip(
        [&](ListOutStream& out) {
          out.put(source.get());
          // A number after the file shows that the reader knows where the file's bytes stop.
          out.put(7);
        },
        [&](ListInStream& in) {
          in.get(target.get());
          EXPECT_EQ(in.next<int32_t>(), 7);
        });
    EXPECT_TRUE(target->bytes == bytes) << size;
  }
}

TEST_P(ListStream, FillsCallersBuffersAndBits) {
  std::vector<bool> bits{true, false};
  roundTrip(
      [&](ListOutStream& out) {
        // Only two of the three units are written. They fill the buffer of three on the other side
        // together with a terminator, on which WString(text) relies. The four bytes below have
        // none and are compared by length.
        out.put(u"abc", 2);
        out.put("wxyz", 4);
        // An element of vector<bool> is a proxy object and not a bool&, so put() and get() have to
        // accept that as well.
        out.put(bits[0]);
      },
      [&](ListInStream& in) {
        char16_t text[3];
        in.get(text, std::size(text));
        EXPECT_EQ(WString(text), u"ab");
        char bytes[4];
        in.get(bytes, sizeof bytes);
        EXPECT_EQ(std::string_view(bytes, sizeof bytes), "wxyz");
        in.get(bits[1]);
      });
  EXPECT_TRUE(bits[1]);
}

TEST_P(ListStream, ChecksAnExpectedString) {
  roundTrip(
      [](ListOutStream& out) {
        // One item for each get() below.
        for (int i = 0; i < 4; ++i) out.put(u"tag");
      },
      [](ListInStream& in) {
        WString text;
        in.get(text, u"tag");
        // A null pointer means that any string will do.
        in.get(text, nullptr);
        // Neither a shorter nor a longer text passes: ta is a prefix of tag, and tags extends it.
        EXPECT_THROW(in.get(text, u"ta"), ListStreamException);
        EXPECT_THROW(in.get(text, WString(u"tags")), ListStreamException);
      });
}

// A later version of a record adds a nested list and a number after the two items that every version has.
TEST_P(ListStream, ARecordSkipsWhatALaterVersionAdded) {
  const auto write = [](ListOutStream& out) {
    out.putRecord([&] {
      out.put(2);
      out.put(u"name");
      out.putRecord([&] { out.put(true); });
      out.put(7);
    });
    out.put(42);
  };
  roundTrip(write, [](ListInStream& in) {
    // The callback reads two items. getRecord() then skips the nested list and the 7 that it left,
    // and hands on the callback's result, so the 42 comes next.
    const auto name = in.getRecord([&] {
      EXPECT_EQ(in.next<int32_t>(), 2);
      return in.next<WString>();
    });
    EXPECT_EQ(name, u"name");
    EXPECT_EQ(in.next<int32_t>(), 42);
  });
  // A record whose form never grows has nothing after its items.
  const auto readFixed = [](ListInStream& in) {
    EXPECT_THROW(in.getFixedRecord([&] {
      in.next<int32_t>();
      in.next<WString>();
    }),
                 ListStreamException);
  };
  // roundTrip() does not fit here, since it also compares what read_text() or read_binary()
  // returns, and this reader stops in the middle of the stream.
  if (GetParam() == Encoding::Text) {
    read_text(write_text(write), readFixed);
  } else {
    read_binary(write_binary(write), readFixed);
  }
}

// The version of a record's form is its first item, so that a reader of any version finds it.
TEST_P(ListStream, AVersionedRecordLeadsWithItsFormVersion) {
  const auto write = [](ListOutStream& out) {
    out.putVersionedRecord(3, [&] {
      out.put(u"name");
      out.put(7);
    });
  };
  roundTrip(write, [](ListInStream& in) {
    // Read as a fixed record, the version is an ordinary first item, and all three items must be
    // taken.
    in.getFixedRecord([&] {
      EXPECT_EQ(in.next<uint32_t>(), 3u);
      EXPECT_EQ(in.next<WString>(), u"name");
      EXPECT_EQ(in.next<int32_t>(), 7);
    });
  });
  roundTrip(write, [](ListInStream& in) {
    // Here the version goes to the callback as an argument. The 7 stays unread and is skipped, as
    // in getRecord().
    const auto seen = in.getVersionedRecord([&](uint32_t version) { return std::pair(version, in.next<WString>()); });
    EXPECT_EQ(seen, std::pair(3u, WString(u"name")));
  });
}

TEST(ListInStream, StartsAgainInEitherEncoding) {
  TextSource first(u"1"), second(u"2"), third(u"4");
  ListInStream in(&first);
  EXPECT_EQ(in.next<int32_t>(), 1);
  // Kept only to compare addresses: a second text source must be read by the same reader object.
  const IListInStream* const textReader = in.stream();
  in.reinit(&second);
  EXPECT_EQ(in.stream(), textReader);
  EXPECT_EQ(in.next<int32_t>(), 2);
  // The file's only other reference ends with this statement, so the stream must hold one of its
  // own for the next() that follows.
  in.reinit(make<ModelFile>("\x04").get());
  EXPECT_EQ(in.next<int32_t>(), 3);
  in.reinit(&third);
  EXPECT_EQ(in.next<int32_t>(), 4);
}

}  // namespace
}  // namespace vorn::test
