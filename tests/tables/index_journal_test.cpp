/*
 * Drives a journal and a plain map through the same random steps, entering lines, removing them or
 * clearing everything. After each step the journal's time, the entry time of each line and the
 * lines since a random time must agree with the map. The fixed seed repeats the same steps in each
 * run.
 */
#include "tables/indexes/index_journal.h"

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include <vorn/tables/value_table_vorn.h>

#include "support/process_test.h"

namespace vorn::test {
namespace {

using IndexJournalTest = ProcessTest;

TEST_F(IndexJournalTest, TimesAndTheLinesSinceATimeFollowAPlainMapOverRandomSteps) {
  const SharedPtr<ValueTableVorn> table(new ValueTableVorn());
  table->addColumn(-1);
  std::vector<LineIterator> lines;
  for (int i = 0; i < 12; ++i) lines.push_back(table->add());
  std::mt19937 random(41);
  IndexJournal journal;
  // When each line last entered; a line that left or was cleared away is not there.
  std::map<const ValueTableLine*, uint64_t> model;
  // Only an entry advances the clock; leaving and clearing keep it. So 0 is free to mean a line
  // that isn't entered.
  uint64_t clock = 0;
  for (int step = 0; step < 2000; ++step) {
    const LineIterator& line = lines[random() % lines.size()];
    const uint32_t choice = random() % 10;
    if (choice < 6) {
      journal.entered(line);
      model[line.line()] = ++clock;
    } else if (choice < 9) {
      journal.left(line.line());
      model.erase(line.line());
    } else {
      journal.clear();
      model.clear();
    }
    ASSERT_EQ(journal.now(), clock);
    for (const LineIterator& each : lines) {
      const auto found = model.find(each.line());
      ASSERT_EQ(journal.enteredAt(each.line()), found == model.end() ? 0 : found->second);
    }
    // Both ends can come up: 0 asks for all entered lines, `clock` for none.
    const uint64_t time = clock > 0 ? random() % (clock + 1) : 0;
    // Keyed by time, which no two entries share, so iterating gives the order of entry.
    std::map<uint64_t, const ValueTableLine*> later;
    for (const auto& [entered, at] : model) {
      if (at > time) later.emplace(at, entered);
    }
    std::vector<const ValueTableLine*> expected;
    for (const auto& [at, entered] : later) expected.push_back(entered);
    std::vector<const ValueTableLine*> since;
    for (const LineIterator& each : journal.since(time)) since.push_back(each.line());
    ASSERT_EQ(since, expected) << "since " << time;
  }
}

}  // namespace
}  // namespace vorn::test
