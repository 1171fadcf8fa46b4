#include <stdexcept>
#include <vector>

#include <execinfo.h>

#include <vorn/errors/exception.h>

#include "comparison.h"
#include "support/test_process.h"

namespace vorn::bench {
namespace {

struct TracedError : std::runtime_error {
  explicit TracedError(const char* text) : runtime_error(text) {
    constexpr int kMaxFrames = 100;
    void* buffer[kMaxFrames];
    frames.assign(buffer, buffer + backtrace(buffer, kMaxFrames));
  }

  std::vector<void*> frames;
};

template <class Error, class Ch>
[[gnu::noinline]] void raise(const Ch* text) {
  throw Error(text);
}

template <class Error, class Ch>
void raise_and_catch(benchmark::State& state, const Ch* text) {
  const test::TestProcess process;
  for (auto _ : state) {
    try {
      raise<Error>(text);
    } catch (const Error& error) {
      benchmark::DoNotOptimize(&error);
    }
  }
}

const Comparison kThrow{
    "error/throw", 1.0,
    [](benchmark::State& state) { raise_and_catch<Exception>(state, u"The operation is not supported"); },
    [](benchmark::State& state) { raise_and_catch<TracedError>(state, "The operation is not supported"); }};

}  // namespace
}  // namespace vorn::bench
