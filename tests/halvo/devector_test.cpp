/*
 * Checks the double-ended vector by applying the same changes to it and to a std::deque and
 * comparing the two after each step. Its elements are Counted objects, whose static counters
 * reveal leaks, use of slots without an element and the number of moves. Further tests bound the
 * cost of growing and draining, and force allocations or element copies to fail to see that the
 * contents stay as they were. The counters are shared by the tests, so the fixture resets them
 * before each test and checks them afterwards.
 */
#include <cstdint>
#include <deque>
#include <new>
#include <random>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include <halvo/devector.h>

#include "support/allocation_watch.h"

namespace halvo {
namespace {

using vorn::test::AllocationWatch;

// A type of its own keeps a failed copy distinct from the std::bad_alloc of a failed allocation.
struct CopyFailure {};

/// An element that counts the live ones and their moves, flags work on a slot that holds no element, and can be told
/// to fail a copy.
class Counted {
 public:
  // Only a finished constructor raises it and each destructor lowers it, so anything but zero at
  // the end means a leak or a double destruction.
  static inline int64_t live = 0;
  // Counts move construction and move assignment alike.
  static inline int64_t moves = 0;
  static inline int64_t misuses = 0;
  /// Copies left before one fails; negative for never.
  static inline int64_t copiesBeforeFailure = -1;

  // The conversion from int is implicit, so the same plain numbers can be handed to the container
  // and to the model.
  Counted(int value = 0) : value_(value) { ++live; }
  Counted(const Counted& other) : value_(other.value()) {
    // With 2, two copies succeed and the third throws; the decrement then leaves -1, so no further
    // copy fails. The throw comes before live is raised because no destructor runs for an object
    // whose constructor threw.
    if (copiesBeforeFailure >= 0 && copiesBeforeFailure-- == 0) throw CopyFailure{};
    ++live;
  }
  Counted(Counted&& other) noexcept : value_(other.value()) {
    // A moved-from element stays alive and must still be destroyed, but it reads as -1. The tests
    // store no such value, so an element left behind by a wrong shift shows up in the comparison.
    other.value_ = kMovedFrom;
    ++live;
    ++moves;
  }
  Counted& operator=(const Counted& other) {
    // The target is checked too: assigning to a slot that holds no element is a misuse, as it
    // needs construction instead.
    check();
    value_ = other.value();
    return *this;
  }
  Counted& operator=(Counted&& other) noexcept {
    check();
    value_ = other.value();
    other.value_ = kMovedFrom;
    ++moves;
    return *this;
  }
  ~Counted() {
    check();
    mark_ = 0;
    --live;
  }

  int value() const {
    check();
    return value_;
  }

 private:
  static constexpr uint32_t kMark = 0x5eed'c0de;
  static constexpr int kMovedFrom = -1;

  // Misuse is counted rather than thrown, which lets the destructor and the noexcept moves call
  // this. TearDown turns the count into a failure.
  void check() const {
    if (mark_ != kMark) ++misuses;
  }

  uint32_t mark_ = kMark;
  int value_;
};

class DevectorTest : public testing::Test {
 protected:
  void SetUp() override { Counted::live = Counted::moves = Counted::misuses = 0; }
  void TearDown() override {
    // Disarmed here as well, so a test that stops halfway can't make copies fail in the next one.
    Counted::copiesBeforeFailure = -1;
    EXPECT_EQ(Counted::live, 0);
    EXPECT_EQ(Counted::misuses, 0);
  }
};

using Numbers = Devector<Counted>;

std::vector<int> values_of(const Numbers& numbers) {
  std::vector<int> values;
  for (const Counted& number : numbers) values.push_back(number.value());
  return values;
}

// A failed ASSERT leaves only this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
// as well.
void expect_same(const Numbers& numbers, const std::deque<int>& model) {
  ASSERT_EQ(numbers.size(), model.size());
  ASSERT_EQ(numbers.empty(), model.empty());
  ASSERT_GE(numbers.capacity(), numbers.size());
  ASSERT_EQ(values_of(numbers), std::vector<int>(model.begin(), model.end()));
  if (!model.empty()) {
    ASSERT_EQ(numbers.front().value(), model.front());
    ASSERT_EQ(numbers.back().value(), model.back());
  }
}

/// One random change, made to both.
void change_both(Numbers& numbers, std::deque<int>& model, std::mt19937& random, int next) {
  // The bound is included: pick(11) has twelve outcomes, and pick(model.size()) may give the end
  // position, which is valid for an insertion but not for an erasure or an index. Those take the
  // remainder by the size.
  const auto pick = [&](size_t bound) { return std::uniform_int_distribution<size_t>(0, bound)(random); };
  const size_t at = pick(model.size());
  switch (pick(11)) {
    case 0:
    case 1:
      numbers.push_front(next);
      model.push_front(next);
      break;
    case 2:
    case 3:
      numbers.push_back(next);
      model.push_back(next);
      break;
    case 4:
      numbers.insert(numbers.begin() + static_cast<ptrdiff_t>(at), next);
      model.insert(model.begin() + static_cast<ptrdiff_t>(at), next);
      break;
    case 5:
      // A copy of an element of the container itself, which the insertion may move.
      if (model.empty()) break;
      numbers.insert(numbers.begin() + static_cast<ptrdiff_t>(at), numbers[at % model.size()]);
      model.insert(model.begin() + static_cast<ptrdiff_t>(at), model[at % model.size()]);
      break;
    case 6:
      if (model.empty()) break;
      numbers.erase(numbers.begin() + static_cast<ptrdiff_t>(at % model.size()));
      model.erase(model.begin() + static_cast<ptrdiff_t>(at % model.size()));
      break;
    case 7: {
      // The end lies between the start and the size, so with five elements and a start of 3 it is
      // 3, 4 or 5. An empty range is therefore tried too.
      const size_t to = at + pick(model.size() - at);
      numbers.erase(numbers.begin() + static_cast<ptrdiff_t>(at), numbers.begin() + static_cast<ptrdiff_t>(to));
      model.erase(model.begin() + static_cast<ptrdiff_t>(at), model.begin() + static_cast<ptrdiff_t>(to));
      break;
    }
    case 8:
      if (model.empty()) break;
      if (at % 2 == 0) {
        numbers.pop_front();
        model.pop_front();
      } else {
        numbers.pop_back();
        model.pop_back();
      }
      break;
    case 9: {
      // The count runs from zero to twice the size, so the change may shrink, keep or grow the
      // container.
      const size_t count = pick(model.size() * 2);
      numbers.resize(count, next);
      model.resize(count, next);
      break;
    }
    case 10: {
      // What is reserved for an insertion is there without a new block.
      numbers.reserve_at(numbers.begin() + static_cast<ptrdiff_t>(at), 1);
      // No allocation is let through from here on, so the watch has to come after the reservation.
      const AllocationWatch refuse(0);
      // The position is computed afresh, since the reservation may have moved the elements to
      // another block.
      numbers.insert(numbers.begin() + static_cast<ptrdiff_t>(at), next);
      model.insert(model.begin() + static_cast<ptrdiff_t>(at), next);
      break;
    }
    default:
      // Clearing is kept to one in twenty-one of these cases, so that the containers get a chance
      // to grow.
      if (pick(20) == 0) {
        numbers.clear();
        model.clear();
      } else {
        numbers.reserve(model.size() + pick(8));
      }
  }
}

TEST_F(DevectorTest, FollowsADequeOverRandomChanges) {
  // A fixed seed lets the round and step in a failure message be reached again.
  std::mt19937 random(52);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    Numbers numbers;
    std::deque<int> model;
    for (int step = 0; step < 400; ++step) {
      SCOPED_TRACE(step);
      change_both(numbers, model, random, step);
      ASSERT_NO_FATAL_FAILURE(expect_same(numbers, model));
    }
    // Copies and moves keep the elements; the source of a move is left empty and usable.
    Numbers copy(numbers);
    ASSERT_NO_FATAL_FAILURE(expect_same(copy, model));
    Numbers moved(std::move(numbers));
    ASSERT_NO_FATAL_FAILURE(expect_same(moved, model));
    EXPECT_TRUE(numbers.empty());  // NOLINT(bugprone-use-after-move)
    // Adding to the moved-from container shows that it is usable; the assignment that follows must
    // then replace this 7.
    numbers.push_front(7);
    numbers = moved;
    ASSERT_NO_FATAL_FAILURE(expect_same(numbers, model));
    copy = std::move(moved);
    ASSERT_NO_FATAL_FAILURE(expect_same(copy, model));
  }
}

// Each way of adding or removing n elements moves them a bounded number of times on average, however large n grows.
TEST_F(DevectorTest, AddingAndRemovingAtEitherEndMovesEachElementAFewTimes) {
  // With 16384 elements the limit is 98304 moves. Shifting all elements at each insertion in front
  // would take about 134 million, so quadratic behaviour can't slip through.
  constexpr int kCount = 1 << 14;
  constexpr int64_t kMostMovesEach = 6;
  struct Pattern {
    const char* name;
    void (*run)(Numbers&, int);
  };
  const Pattern patterns[] = {
      {"front", [](Numbers& numbers, int i) { numbers.push_front(i); }},
      {"insert at 0", [](Numbers& numbers, int i) { numbers.insert(numbers.begin(), i); }},
      {"back", [](Numbers& numbers, int i) { numbers.push_back(i); }},
      {"both ends in turn", [](Numbers& numbers, int i) { i % 2 ? numbers.push_front(i) : numbers.push_back(i); }},
      {"back, then front",
       [](Numbers& numbers, int i) { i < kCount / 2 ? numbers.push_back(i) : numbers.push_front(i); }},
      {"queue", [](Numbers& numbers, int i) {
         numbers.push_back(i);
         // Two steps in three also remove the first element, so the queue grows by one every three
         // steps while its contents travel through the block.
         if (i % 3 != 0) numbers.erase(numbers.begin());
       }}};
  for (const Pattern& pattern : patterns) {
    SCOPED_TRACE(pattern.name);
    Numbers numbers;
    Counted::moves = 0;
    for (int i = 0; i < kCount; ++i) pattern.run(numbers, i);
    while (!numbers.empty()) numbers.erase(numbers.begin());
    // The count covers both the filling and the removal of everything from the front.
    EXPECT_LE(Counted::moves, kMostMovesEach * kCount);
  }
}

// An insertion that runs out of memory, or whose copy of the element fails, changes nothing and leaks nothing.
TEST_F(DevectorTest, AFailedInsertionLeavesTheElementsAsTheyWere) {
  struct Insertion {
    const char* name;
    void (*run)(Numbers&);
    int64_t copiesBeforeFailure;  ///< Negative when the insertion copies nothing.
  };
  // The added values are mostly references to the container's own elements, which must stay valid
  // until copied. Where 2 is given, two copies already exist when the third fails, and they have
  // to be destroyed again.
  const Insertion insertions[] = {
      {"push_front", [](Numbers& numbers) { numbers.push_front(numbers.back()); }, 0},
      {"push_back", [](Numbers& numbers) { numbers.push_back(numbers.front()); }, 0},
      {"insert", [](Numbers& numbers) { numbers.insert(numbers.begin() + 3, numbers[5]); }, 0},
      {"resize", [](Numbers& numbers) { numbers.resize(numbers.size() + 40, numbers[1]); }, 2},
      {"copy", [](Numbers& numbers) { numbers = Numbers(numbers); }, 2},
      {"reserve", [](Numbers& numbers) { numbers.reserve(numbers.size() * 3); }, -1},
      {"reserve_at", [](Numbers& numbers) { numbers.reserve_at(numbers.begin(), 100); }, -1},
  };
  for (const Insertion& insertion : insertions) {
    SCOPED_TRACE(insertion.name);
    for (const bool byCopy : {false, true}) {
      if (byCopy && insertion.copiesBeforeFailure < 0) continue;
      SCOPED_TRACE(byCopy ? "a copy fails" : "the allocation fails");
      Numbers numbers;
      std::deque<int> model;
      // Each operation must need a new block for the refused allocation to matter, so these eight
      // elements have to leave no spare place. A different growth rule in the container could
      // upset this.
      for (int i = 0; i < 8; ++i) {
        numbers.push_back(i);
        model.push_back(i);
      }
      {
        const AllocationWatch watch(byCopy ? AllocationWatch::kNever : 0);
        if (byCopy) {
          Counted::copiesBeforeFailure = insertion.copiesBeforeFailure;
          EXPECT_THROW(insertion.run(numbers), CopyFailure);
          // The throw has already left -1 here; this matters when the expected failure didn't
          // happen.
          Counted::copiesBeforeFailure = -1;
        } else {
          EXPECT_THROW(insertion.run(numbers), std::bad_alloc);
          EXPECT_EQ(watch.balance(), 0);
        }
      }
      ASSERT_NO_FATAL_FAILURE(expect_same(numbers, model));
      // By now the watch is out of scope, so the container may allocate again and has to work as
      // usual.
      numbers.push_front(-5);
      model.push_front(-5);
      ASSERT_NO_FATAL_FAILURE(expect_same(numbers, model));
    }
  }
}

// Such a length is reported as std::length_error, not as a failed allocation, and the single
// element stays.
TEST_F(DevectorTest, ALengthPastTheLargestPossibleIsRefusedUnchanged) {
  Numbers numbers;
  numbers.push_back(1);
  EXPECT_THROW(numbers.resize(Numbers::max_size() + 1), std::length_error);
  EXPECT_THROW(numbers.reserve(Numbers::max_size() + 1), std::length_error);
  ASSERT_NO_FATAL_FAILURE(expect_same(numbers, {1}));
}

}  // namespace
}  // namespace halvo
