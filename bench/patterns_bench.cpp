/*
 * Times a line diff of two texts of 100,000 lines that differ in about one line in a hundred, by
 * SequencePair and by the dtl library. Both sides get the same texts from two_versions, which uses
 * a fixed seed and runs before the timed loop.
 */
#include <random>
#include <string>
#include <vector>

#include <dtl/dtl.hpp>

#include "comparison.h"
#include "support/sequences.h"

namespace vorn::bench {
namespace {

using Lines = std::vector<std::string>;

constexpr size_t kLines = 100'000;
constexpr unsigned kChangedPercent = 1;

/// A text, and the same with some lines rewritten.
test::SequencePair<Lines> two_versions() {
  std::mt19937 random(1);
  const auto newLine = [&] { return "  total = add(total, " + std::to_string(random()) + ");"; };
  Lines before;
  Lines after;
  for (size_t i = 0; i < kLines; ++i) {
    before.push_back(newLine());
    // A changed line is replaced at its own index, so both texts keep the same number of lines. An
    // unchanged one is copied from the line just added to the first text.
    after.push_back(random() % 100 < kChangedPercent ? newLine() : before.back());
  }
  return {std::move(before), std::move(after)};
}

void diff_ours(benchmark::State& state) {
  auto versions = two_versions();
  for (auto _ : state) benchmark::DoNotOptimize(versions.diff());
}

void diff_peer(benchmark::State& state) {
  const auto versions = two_versions();
  for (auto _ : state) {
    dtl::Diff<std::string> diff(versions.a, versions.b);
    diff.compose();
    benchmark::DoNotOptimize(diff.getEditDistance());
  }
}

const Comparison kDiff{"diff/lines", 1.0, diff_ours, diff_peer};

}  // namespace
}  // namespace vorn::bench
