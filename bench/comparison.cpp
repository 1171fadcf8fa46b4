/*
 * Registers both sides of a comparison with Google Benchmark, under names such as
 * "string/copy|1.100000|ours|", and supplies the program's main function.
 */
#include "comparison.h"

#include <string>

namespace vorn::bench {

Comparison::Comparison(const char* name, double goal, Body ours, Body peer, int threads) {
  for (const auto& [side, body] : {std::pair{"ours", ours}, std::pair{"peer", peer}}) {
    // scripts/bench.py takes these names apart.
    const std::string label = std::string(name) + '|' + std::to_string(goal) + '|' + side + '|';
    benchmark::RegisterBenchmark(label.c_str(), body)->UseRealTime()->Threads(threads);
  }
}

}  // namespace vorn::bench

BENCHMARK_MAIN();
