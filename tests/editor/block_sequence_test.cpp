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
    const uint64_t at = random() % (model.size() + 1);
    if (choice < 3) {
      std::vector<uint32_t> items(random() % (step % 100 == 0 ? 200 : 8) + 1);
      for (uint32_t& item : items) item = value();
      sequence.insert(at, items.data(), items.size());
      model.insert(model.begin() + static_cast<ptrdiff_t>(at), items.begin(), items.end());
    } else if (choice < 5) {
      const uint64_t count = std::min<uint64_t>(random() % (step % 50 == 0 ? 300 : 10), model.size() - at);
      sequence.erase(at, count);
      model.erase(model.begin() + static_cast<ptrdiff_t>(at), model.begin() + static_cast<ptrdiff_t>(at + count));
    } else if (choice == 5 && !model.empty()) {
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
      uint64_t next = at;
      while (next < model.size() && model[next] == 0) ++next;
      ASSERT_EQ(sequence.nextWeighed(at), next) << step;
    } else {
      const uint64_t total = sequence.weight();
      const uint64_t weight = total == 0 ? 0 : random() % (total + 2);
      uint64_t index = 0;
      uint64_t sum = 0;
      while (index < model.size() && sum + model[index] <= weight) sum += model[index++];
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
    sequence.reserveBlocks(Sequence::blocksFor(items.size()));
    sequence.insertReserved(model.size() / 2, items.data(), items.size());
    model.insert(model.begin() + static_cast<ptrdiff_t>(model.size() / 2), items.begin(), items.end());
    sequence.trimSpare();
  }
  expect_same(sequence, model, 0);
}

}  // namespace
}  // namespace vorn::test
