#pragma once

#include <benchmark/benchmark.h>

namespace vorn::bench {

using Body = void (*)(benchmark::State&);

/// One row of `./dev bench`: the same work done by this library and by a peer, timed by the wall clock.
///
///     const Comparison kCopy{"string/copy", 1.1, copy_ours, copy_peer};
struct Comparison {
  /// `goal` is the most that our time divided by the peer's should be. With several `threads`, each runs the body.
  Comparison(const char* name, double goal, Body ours, Body peer, int threads = 1);
};

}  // namespace vorn::bench
