/*
 * Checks a string that shares its block between copies until one is edited, in narrow and wide
 * units. Random edits and searches run in step with the standard string as a model, while the
 * remaining tests pin what that model cannot show: exact capacities, error messages, compare
 * results and sharing between threads. The allocation watch turns memory use into numbers and can
 * make allocation fail.
 */
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include <gmock/gmock.h>

#include <tsu/string.h>

#include "support/allocation_watch.h"
#include "support/printers.h"

namespace tsu {
namespace {

using testing::MatchesRegex;
using testing::ThrowsMessage;
using vorn::test::AllocationWatch;

constexpr size_t npos = WString::npos;

template <class Ch>
class StringOfEitherWidth : public testing::Test {
 protected:
  using String = BasicString<Ch>;
  using Model = std::basic_string<Ch>;

  // The limit itself can come up, so a limit of 3 reaches all four letters of the alphabet. It
  // must stay below the largest size_t, or the divisor wraps to 0.
  size_t upTo(size_t limit) { return random_() % (limit + 1); }

  /// From a small alphabet, so that searches hit, and with a unit whose top bit is set.
  Model randomText(size_t maxLength) {
    constexpr Ch kAlphabet[] = {'a', 'b', static_cast<Ch>(0xFFE9), '\0'};
    Model text(upTo(maxLength), Ch());
    for (Ch& unit : text) unit = kAlphabet[upTo(3)];
    return text;
  }

 private:
  // Seeded by default and made anew for each test, so a failing round comes back on the next run.
  std::mt19937 random_;
};
using Widths = testing::Types<char, char16_t>;
TYPED_TEST_SUITE(StringOfEitherWidth, Widths);

TYPED_TEST(StringOfEitherWidth, RandomEditsAgreeWithTheStandardStringAndSpareTheCopies) {
  using String = typename TestFixture::String;
  using Model = typename TestFixture::Model;
  String text;
  Model model;
  // A copy that may share its block with the text, beside the value it must keep while the text is
  // edited.
  std::pair<String, Model> held;

  for (int round = 0; round < 20000; ++round) {
    const Model other = this->randomText(30);
    // Both positions are drawn from the current length, so they are valid, while the count may run
    // past the end and has to be clamped. All values are drawn before the edit, so that the string
    // and its model get the same one.
    const size_t pos = this->upTo(model.size());
    const size_t count = this->upTo(40);
    const size_t ownPos = this->upTo(model.size());
    const size_t operation = this->upTo(15);
    const auto edit = [&](auto& s) {
      // This view points into the string being edited, so an edit must still read it correctly
      // when the block is moved, replaced or partly overwritten.
      const auto own = typename String::View(s).substr(ownPos, 20);
      const std::function<void()> edits[] = {
          [&] { s.append(other); },
          [&] { s.append(own); },
          [&] { s.append(count, 'x'); },
          [&] { s.push_back('y'); },
          [&] { s.insert(pos, other); },
          [&] { s.insert(pos, own); },
          [&] { s.erase(pos, count); },
          [&] { s.erase(pos); },
          [&] { s.replace(pos, count, other); },
          [&] { s.replace(pos, count, own); },
          [&] { s.assign(own); },
          [&] { s.resize(count); },
          [&] { s.reserve(count); },
          [&] { s = s.substr(pos, count) + s; },
          [&] { s.clear(); },
          [&] { std::fill(s.begin() + pos, s.end(), 'z'); },
      };
      edits[operation]();
    };
    // One round in three on average takes a fresh copy; in the others an older one stays, so edits
    // meet both shared and unshared blocks.
    if (this->upTo(2) == 0) held = {text, model};
    edit(text);
    edit(model);

    ASSERT_EQ(text.view(), model) << "operation " << operation;
    // The terminator lies outside the length, so comparing the views does not cover it.
    ASSERT_EQ(text.c_str()[text.length()], 0) << "operation " << operation;
    ASSERT_EQ(held.first.view(), held.second) << "operation " << operation;
    ASSERT_EQ(text <=> held.first, model <=> held.second);
  }
}

TYPED_TEST(StringOfEitherWidth, FindAgreesWithTheStandardString) {
  for (int round = 0; round < 5000; ++round) {
    const auto model = this->randomText(300);
    // Even rounds cut the pattern out of the text itself, which gives long matches; odd rounds use
    // a short random one that may be absent.
    const auto pattern = round % 2 ? this->randomText(6) : model.substr(this->upTo(model.size()), this->upTo(80));
    // In very short texts this can lie past the end: with two units it goes up to 3.
    const size_t pos = this->upTo(model.size() / 2 + 2);
    ASSERT_EQ(typename TestFixture::String(model).find(pattern, pos), model.find(pattern, pos));
  }
}

TYPED_TEST(StringOfEitherWidth, ImpossibleSizesFailAsOutOfMemory) {
  using String = typename TestFixture::String;
  // These sizes reach different overflows. With the 3 units present, npos - 2 more wraps the sum
  // to 0; npos / 2 wide units overflow once counted in bytes with a terminator; and npos / 3 * 2
  // grown by half is npos itself.
  for (const size_t size : {npos, npos - 2, npos - 5, npos / 2, npos / 2 - 2, npos / 3 * 2}) {
    String text(3, 'a');
    EXPECT_THROW(text.append_space(size), std::bad_alloc);
    EXPECT_THROW(text.insert_gap(1, size), std::bad_alloc);
    EXPECT_THROW(text.reserve(size), std::bad_alloc);
    EXPECT_THROW(text.resize(size), std::bad_alloc);
    EXPECT_EQ(text, String(3, 'a'));
  }
}

TEST(String, AllocatesOnlyPastTheInlineCapacityAndThenExactly) {
  const AllocationWatch watch;
  {
    // Eleven wide units or 23 narrow ones fill 24 bytes together with their terminator, and need
    // no allocation.
    const WString fullWide(11, u'w');
    const CString fullNarrow(23, 'n');
    EXPECT_EQ(watch.allocations(), 0);

    const WString wide(12, u'w');
    // Thirteen wide units with the terminator take 26 bytes, and the block has 4 more; the narrow
    // text below takes 25 + 4 = 29.
    EXPECT_EQ(watch.balance(), 30);
    const CString narrow(24, 'n');
    EXPECT_EQ(watch.balance(), 30 + 29);
    // A copy of a long text points at the same block.
    EXPECT_EQ(WString(wide).c_str(), wide.c_str());
  }
  EXPECT_EQ(watch.balance(), 0);
}

TEST(String, GrowsToOneAndAHalfTimesTheNeededLength) {
  // Twelve units are needed, and 12 * 3 / 2 is 18. The next line needs 15, and 22.5 is rounded
  // down to 22.
  EXPECT_EQ((WString(11, u'a') += u'b').capacity(), 18);
  EXPECT_EQ(WString(5, u'a').append(10, u'b').capacity(), 22);
  const WString ten(10, u'a');
  EXPECT_EQ((ten + ten).capacity(), 30);

  WString exact;
  exact.resize(40);
  EXPECT_EQ(exact.capacity(), 40);
}

TEST(String, ErasingFromASharedBlockCopiesOnlyWhatRemains) {
  const WString wide(20, u'w');
  // The rest is copied with room to grow: 7 units ask for 10, which fits inline, but 8 ask for 12,
  // which exceeds 11 and takes a block.
  EXPECT_EQ(WString(wide).erase(7).capacity(), WString::kInlineCapacity);
  EXPECT_EQ(WString(wide).erase(8).capacity(), 12);
  // Nobody shares this block, so it is edited in place and keeps its capacity.
  EXPECT_EQ(WString(20, u'w').erase(1).capacity(), 20);

  const CString narrow(40, 'n');
  // The same rule in narrow units: 15 ask for 22 and stay inline, 16 ask for 24, one more than
  // fits.
  EXPECT_EQ(CString(narrow).erase(15).capacity(), CString::kInlineCapacity);
  EXPECT_EQ(CString(narrow).erase(16).capacity(), 24);
}

TEST(String, AFailedAllocationLeavesTheText) {
  const WString original(30, u'a');
  // Each edit starts from a shared block, so even shrinking the text or changing one unit needs a
  // new block first.
  const std::function<void(WString&)> edits[] = {
      [](WString& s) { s.at(0) = u'b'; },         [](WString& s) { s.append(u"b"); },
      [](WString& s) { s.erase(0, 1); },          [](WString& s) { s.replace(0, 5, u"b"); },
      [](WString& s) { s = s.view().substr(1); }, [](WString& s) { s.resize(20); },
  };
  for (const auto& edit : edits) {
    WString text = original;
    // With 0 no allocation succeeds while the watch lives.
    const AllocationWatch watch(0);
    EXPECT_THROW(edit(text), std::bad_alloc);
    EXPECT_EQ(text, original);
  }
}

TEST(String, APositionPastTheEndThrowsAndChangesNothing) {
  WString text = u"abc";
  // When both positions are bad, the one in the target is reported, and with another wording than
  // when no source part is given.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[&] { text.substr(4); }, "Bad position for substr.."},
      {[&] { text.erase(4); }, "Bad index for erase.."},
      {[&] { text.insert_gap(4, 1); }, "Bad index for insert.."},
      {[&] { text.insert(0, u"x", 2, 1); }, "Bad index for insert.."},
      {[&] { text.append(u"x", 2, 1); }, "Bad index for append.."},
      {[&] { text.replace(4, 0, u"x"); }, "Bad substring for replace.."},
      {[&] { text.replace(4, 0, u"x", 2, 1); }, "Bad position for replace.."},
      {[&] { text.replace(3, 0, u"x", 2, 1); }, "Bad substring for replace.."},
      {[&] { text.compare(4, 0, u"x"); }, "Bad substring for compare.."},
      {[&] { text.at(3); }, "String character position out of range"},
  };
  for (const auto& [operation, message] : cases) {
    // The number after the source name is left open, so moving code within the library does not
    // break the test.
    EXPECT_THAT(operation, ThrowsMessage<std::out_of_range>(MatchesRegex(R"(\[tsu/string:[0-9]+\]: )" + message)));
    EXPECT_EQ(text, u"abc");
  }
}

TEST(String, TakesAClampedPartOfAnotherText) {
  const WString source = u"xyz";
  EXPECT_EQ(WString(u"ab").append(source, 1, 9), u"abyz");
  // A start equal to the length is valid and yields nothing; one further would throw.
  EXPECT_EQ(WString(u"ab").append(source, 3, 9), u"ab");
  EXPECT_EQ(WString(u"ab").insert(1, source, 1, 1), u"ayb");
  EXPECT_EQ(WString(u"ab").replace(1, 9, source, 2, 9), u"az");
}

TEST(String, CompareGivesTheDifference) {
  EXPECT_EQ(WString(u"abc").compare(u"abf"), -3);
  EXPECT_EQ(WString(u"abcde").compare(u"abc"), 2);
  EXPECT_EQ(WString(u"\xFFFF").compare(u"\1"), 0xFFFE);
  // Comparing a part gives just the sign: 'c' against 'z' differs by -23 but yields -1, and the 3
  // surplus units on the next line yield 1.
  EXPECT_EQ(WString(u"abcde").compare(1, 2, u"bz"), -1);
  EXPECT_EQ(WString(u"abcde").compare(1, npos, u"b"), 1);
}

TEST(String, ANullTextIsEmpty) {
  const char16_t* const null = nullptr;
  EXPECT_EQ(WString(null), u"");
  EXPECT_EQ(WString(u"abc") = null, u"");
}

TEST(String, MovingEmptiesTheSourceUnlessItIsTheTarget) {
  WString source(20, u'a');
  WString& alias = source;
  source = std::move(alias);
  WString right = u"b";
  const WString sum = std::move(source) + std::move(right);
  EXPECT_EQ(sum, u"a" + WString(19, u'a') + u'b');
  EXPECT_TRUE(source.empty());
  EXPECT_TRUE(right.empty());

  right = u"c";
  // The left operand points into the string that is being moved from, so its text must be read
  // before that storage changes.
  EXPECT_EQ(right.c_str() + std::move(right), u"cc");
  EXPECT_TRUE(right.empty());
}

TEST(String, KeysAHashTableThatAViewCanSearch) {
  // Searching by view needs a hash and an equality that both accept other types, and the hash of a
  // view must equal that of the same text as a key.
  const std::unordered_set<WString, std::hash<WString>, std::equal_to<>> names{u"one", u"two"};
  EXPECT_TRUE(names.contains(std::u16string_view(u"two and more", 3)));
}

TEST(String, CopiesOfOneBlockMayBeEditedOnSeveralThreads) {
  for (int round = 0; round < 50; ++round) {
    std::vector<WString> copies(4, WString(100, u'a'));
    // Declared after the copies, so the threads are joined before the strings they refer to are
    // destroyed.
    std::vector<std::jthread> threads;
    for (WString& copy : copies) {
      threads.emplace_back([&copy] {
        const WString before = copy;
        // This write must detach the copy from the block, leaving the other threads and the
        // earlier copy with 'a'.
        copy[0] = u'b';
        EXPECT_EQ(copy.substr(0, 2) + before.front(), u"baa");
      });
    }
  }
}

}  // namespace
}  // namespace tsu
