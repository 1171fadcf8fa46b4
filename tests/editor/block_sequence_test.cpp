/*
 * Checks the block sequence against a plain vector that gets the same edits, and checks its
 * forecast of how many blocks a run of insertions takes. The random generators have fixed seeds,
 * so a failure comes back at the same step or round. Forecasts are asked for before the edits are
 * applied, since they start from the block count at that moment.
 */
#include "editor/block_sequence.h"

#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace vorn::test {
namespace {

// Small blocks, so that a few thousand elements fill, split and merge many of them.
using Sequence = editor::BlockSequence<uint32_t, editor::WeighedByValue, 96>;

// Compares size, total weight and contents. `read` hands over the elements in pieces, which are
// joined in the order they arrive. A failed ASSERT leaves only this helper, so the calling test
// goes on to its next step.
void expect_same(const Sequence& sequence, const std::vector<uint32_t>& model, int step) {
  ASSERT_EQ(sequence.size(), model.size()) << step;
  ASSERT_EQ(sequence.weight(), std::accumulate(model.begin(), model.end(), uint64_t{0})) << step;
  std::vector<uint32_t> read;
  sequence.read(0, sequence.size(),
                [&](const uint32_t* items, uint64_t count) { read.insert(read.end(), items, items + count); });
  ASSERT_EQ(read, model) << step;
}

TEST(BlockSequenceTest, HoldsWhatAPlainVectorHoldsOverRandomSteps) {
  // Insertions and removals of runs anywhere, reads and the weight queries, checked against a vector; a third of
  // the elements weigh nothing, so that runs of them pass over whole blocks.
  std::mt19937 random(3);
  Sequence sequence;
  std::vector<uint32_t> model;
  const auto value = [&] { return random() % 3 == 0 ? 0u : static_cast<uint32_t>(random() % 9 + 1); };
  for (int step = 0; step < 6000; ++step) {
    const uint32_t choice = random() % 8;
    // The position may equal the size, so insertions at the very end are covered too.
    const uint64_t at = random() % (model.size() + 1);
    if (choice < 3) {
      std::vector<uint32_t> items(random() % (step % 100 == 0 ? 200 : 8) + 1);
      for (uint32_t& item : items) item = value();
      sequence.insert(at, items.data(), items.size());
      model.insert(model.begin() + static_cast<ptrdiff_t>(at), items.begin(), items.end());
    } else if (choice < 5) {
      // Cut to what lies after `at`, so the count is 0 when `at` is the end.
      const uint64_t count = std::min<uint64_t>(random() % (step % 50 == 0 ? 300 : 10), model.size() - at);
      sequence.erase(at, count);
      model.erase(model.begin() + static_cast<ptrdiff_t>(at), model.begin() + static_cast<ptrdiff_t>(at + count));
    } else if (choice == 5 && !model.empty()) {
      // Turns the end position into a valid index: with 5 elements, `at` 5 becomes 0.
      const uint64_t index = at % model.size();
      ASSERT_EQ(sequence.at(index), model[index]) << step;
      const uint64_t count = std::min<uint64_t>(random() % 20, model.size() - index);
      std::vector<uint32_t> copied(count);
      sequence.copy(index, count, copied.data());
      ASSERT_EQ(copied, std::vector<uint32_t>(model.begin() + static_cast<ptrdiff_t>(index),
                                              model.begin() + static_cast<ptrdiff_t>(index + count)))
          << step;
    } else if (choice == 6) {
      const uint64_t before = std::accumulate(model.begin(), model.begin() + static_cast<ptrdiff_t>(at), uint64_t{0});
      ASSERT_EQ(sequence.weightBefore(at), before) << step;
      // The expected answer is the first element at or after `at` that weighs something, or the
      // size when there is none.
      uint64_t next = at;
      while (next < model.size() && model[next] == 0) ++next;
      ASSERT_EQ(sequence.nextWeighed(at), next) << step;
    } else {
      const uint64_t total = sequence.weight();
      // The `+ 2` lets the weight reach the total and one past it, to cover queries beyond the
      // last element.
      const uint64_t weight = total == 0 ? 0 : random() % (total + 2);
      uint64_t index = 0;
      uint64_t sum = 0;
      while (index < model.size() && sum + model[index] <= weight) sum += model[index++];
      // The index is that of the element in which the weight falls, paired with the sum before it.
      // For 2, 0, 3 and weight 2, the loop passes the 2 and also the weightless 0, giving index 2
      // and sum 2. Weight 5 or more gives the size and the total, 3 and 5.
      const auto expected = weight >= total ? std::pair<uint64_t, uint64_t>{model.size(), total}
                                            : std::pair<uint64_t, uint64_t>{index, sum};
      ASSERT_EQ(sequence.indexAtWeight(weight), expected) << "weight " << weight << " at step " << step;
    }
    if (step % 25 == 0) expect_same(sequence, model, step);
  }
  expect_same(sequence, model, -1);
}

TEST(BlockSequenceTest, InsertsWhatWasReservedWithoutFailing) {
  Sequence sequence;
  std::vector<uint32_t> model;
  std::vector<uint32_t> items(500);
  std::iota(items.begin(), items.end(), 1u);
  for (int round = 0; round < 4; ++round) {
    // The blocks have to be set aside before `insertReserved`, and `trimSpare` follows once the
    // items are in. Each round inserts into the middle, so later rounds have to split what earlier
    // ones stored.
    sequence.reserveBlocks(Sequence::blocksFor(items.size()));
    sequence.insertReserved(model.size() / 2, items.data(), items.size());
    model.insert(model.begin() + static_cast<ptrdiff_t>(model.size() / 2), items.begin(), items.end());
    sequence.trimSpare();
  }
  expect_same(sequence, model, 0);
}

TEST(BlockSequenceTest, ARunThatSplitsEveryFullBlockTakesNoMoreBlocksThanItsBound) {
  // Blocks filled to the brim, each split by one more element.
  constexpr uint64_t kBlocks = 50;
  Sequence sequence;
  const std::vector<uint32_t> items(kBlocks * Sequence::kFill, 7);
  sequence.insert(0, items.data(), items.size());
  ASSERT_EQ(sequence.blockCount(), kBlocks);
  const uint32_t item = 1;
  for (uint64_t block = 0; block < kBlocks; ++block) {
    // The blocks before this one already hold `kCapacity` elements each, so `block * kCapacity` is
    // where this one starts. The count checked below shows that filling them split none.
    for (uint64_t i = Sequence::kFill; i < Sequence::kCapacity; ++i)
      sequence.insert(block * Sequence::kCapacity, &item, 1);
  }
  ASSERT_EQ(sequence.blockCount(), kBlocks);
  editor::InsertionRun run;
  for (uint64_t block = 0; block < kBlocks; ++block) run.add(1);
  const uint64_t bound = Sequence::blocksFor(run, sequence.blockCount());
  // Each block already visited has grown by one element, so the start of the next full one lies
  // `kCapacity + 1` further on, not `kCapacity`.
  for (uint64_t block = 0; block < kBlocks; ++block) sequence.insert(block * (Sequence::kCapacity + 1), &item, 1);
  EXPECT_LE(sequence.blockCount() + 1 - kBlocks, bound);
  EXPECT_EQ(sequence.size(), kBlocks * (Sequence::kCapacity + 1));
}

TEST(BlockSequenceTest, ARunOfEditsTakesNoMoreBlocksThanItsBound) {
  // Runs of many small insertions, and of a few large ones, with erasures between them, each into a sequence that
  // random edits left with blocks of every fill, or into an empty one, and now and then emptied again; the blocks in
  // use never grow past the bound, counting one more while a split still holds the block that it splits.
  std::mt19937 random(5);
  for (int round = 0; round < 40; ++round) {
    Sequence sequence;
    std::vector<uint32_t> model;
    // Rounds 1, 6, 11 and so on start from an empty sequence.
    const uint64_t start = round % 5 == 1 ? 0 : random() % 400;
    for (uint64_t i = 0; i < start; ++i) {
      const auto item = static_cast<uint32_t>(i);
      const uint64_t at = random() % (model.size() + 1);
      sequence.insert(at, &item, 1);
      model.insert(model.begin() + static_cast<ptrdiff_t>(at), item);
    }
    const bool small = round % 4 != 0;
    struct Edit {
      uint64_t at;
      uint64_t erased;
      std::vector<uint32_t> items;
    };
    std::vector<Edit> edits;
    editor::InsertionRun run;
    // The whole run is planned before any of it is applied, because the bound needs all its
    // insertions. `size` follows the length that the sequence will have at each edit, which keeps
    // the planned positions and erasures in range.
    uint64_t size = model.size();
    for (int i = 0; i < (small ? 1500 : 30); ++i) {
      Edit edit{random() % (size + 1), 0, std::vector<uint32_t>(random() % (small ? 3 : 200))};
      if (random() % 3 == 0) edit.erased = std::min<uint64_t>(random() % (small ? 4 : 300), size - edit.at);
      // Now and then the edit becomes one that erases everything and puts its items at the start.
      if (random() % (small ? 300 : 10) == 0) edit = {0, size, std::move(edit.items)};
      std::iota(edit.items.begin(), edit.items.end(), static_cast<uint32_t>(i));
      // The difference may wrap when more is erased than inserted, and the unsigned sum wraps
      // back: 10 with 1 inserted and 4 erased gives 7.
      size += edit.items.size() - edit.erased;
      run.add(edit.items.size());
      edits.push_back(std::move(edit));
    }
    const uint64_t before = sequence.blockCount();
    const uint64_t bound = Sequence::blocksFor(run, before);
    if (small) {
      ASSERT_LT(bound, 4 * run.insertions) << round;  // less than what the insertions may take one by one
    }
    uint64_t peak = 0;
    for (const Edit& edit : edits) {
      sequence.erase(edit.at, edit.erased);
      sequence.insert(edit.at, edit.items.data(), edit.items.size());
      // Erasures can take the count below where it began, and the unsigned difference would then
      // wrap to a huge peak. With `before` 9, a count of 5 is skipped, and a count of 12 gives 4.
      if (sequence.blockCount() + 1 > before) peak = std::max(peak, sequence.blockCount() + 1 - before);
      const auto at = model.begin() + static_cast<ptrdiff_t>(edit.at);
      model.insert(model.erase(at, at + static_cast<ptrdiff_t>(edit.erased)), edit.items.begin(), edit.items.end());
    }
    EXPECT_LE(peak, bound) << round;
    expect_same(sequence, model, round);
  }
}

}  // namespace
}  // namespace vorn::test
