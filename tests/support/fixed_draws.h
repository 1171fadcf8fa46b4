#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn::test {

/// The ranks, from 0, of the first `count` draws of a splitmix64 generator of one fixed seed, in the order drawn: items
/// that enter a tree ordered as a heap of those draws in this order make it a chain, as a file made to match them
/// would.
inline std::vector<int64_t> ranks_of_fixed_draws(size_t count) {
  std::vector<uint64_t> draws(count);
  uint64_t seed = 0x5EED;
  for (uint64_t& draw : draws) {
    uint64_t z = (seed += 0x9E3779B97F4A7C15U);
    z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9U;
    z = (z ^ (z >> 27U)) * 0x94D049BB133111EBU;
    draw = z ^ (z >> 31U);
  }
  std::vector<uint64_t> sorted = draws;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int64_t> ranks;
  ranks.reserve(count);
  for (const uint64_t draw : draws)
    ranks.push_back(std::lower_bound(sorted.begin(), sorted.end(), draw) - sorted.begin());
  return ranks;
}

}  // namespace vorn::test
