#include <QSemaphore>
#include <QThreadPool>
#include <cstdlib>
#include <future>
#include <shared_mutex>

#include <halvo/memory.h>
#include <vorn/base/sync/mutex.h>
#include <vorn/threads/future.h>
#include <vorn/threads/resource_control.h>
#include <vorn/threads/thread_runner.h>

#include "comparison.h"
#include "support/test_process.h"

namespace vorn::bench {
namespace {

constexpr int kJobs = 10'000;
constexpr int kIdleWorkers = 4;
constexpr size_t kSmallBlock = 64;

void shared_lock_ours(benchmark::State& state) {
  RWMutex mutex;
  for (auto _ : state) {
    const SharedLock lock(mutex);
    benchmark::ClobberMemory();
  }
}

void shared_lock_peer(benchmark::State& state) {
  std::shared_mutex mutex;
  for (auto _ : state) {
    const std::shared_lock lock(mutex);
    benchmark::ClobberMemory();
  }
}

void pool_jobs_ours(benchmark::State& state) {
  constexpr auto kPool = static_cast<Thread::PoolType>(100);
  const test::TestProcess process;
  set_thread_mode(kPool, 0, kIdleWorkers, false);
  for (auto _ : state) {
    for (int job = 0; job < kJobs; ++job) SharedPtr<Thread>::make(kPool)->start();
  }
}

void pool_jobs_peer(benchmark::State& state) {
  QSemaphore begun;
  QThreadPool pool;
  pool.setMaxThreadCount(kIdleWorkers);
  for (auto _ : state) {
    for (int job = 0; job < kJobs; ++job) {
      pool.start([&begun] { begun.release(); });
      begun.acquire();
    }
  }
}

void future_ours(benchmark::State& state) {
  const InterfacePtr<IUnknown> result = create_cancelled_future();
  for (auto _ : state) {
    const InterfacePtr<IPromise> promise = create_promise();
    const InterfacePtr<IFuture> future = promise->future();
    promise->start();
    promise->setSucceeded(result.get());
    benchmark::DoNotOptimize(future->get());
  }
}

void future_peer(benchmark::State& state) {
  int result = 0;
  for (auto _ : state) {
    std::promise<int*> promise;
    std::future<int*> future = promise.get_future();
    promise.set_value(&result);
    benchmark::DoNotOptimize(future.get());
  }
}

void small_block_ours(benchmark::State& state) {
  const ThreadResourceControl control;
  resource_control_start(kNullGuid, 1 << 30, 0);
  for (auto _ : state) {
    void* block = halvo_new(kSmallBlock);
    benchmark::DoNotOptimize(block);
    halvo_delete(block);
  }
}

void small_block_peer(benchmark::State& state) {
  for (auto _ : state) {
    void* block = std::malloc(kSmallBlock);
    benchmark::DoNotOptimize(block);
    std::free(block);
  }
}

const Comparison kSharedLock{"lock/shared", 1.0, shared_lock_ours, shared_lock_peer};
const Comparison kPoolJobs{"pool/jobs", 1.0, pool_jobs_ours, pool_jobs_peer};
const Comparison kFuture{"future/set-get", 1.0, future_ours, future_peer};
const Comparison kSmallBlocks{"memory/small-block", 1.5, small_block_ours, small_block_peer};

}  // namespace
}  // namespace vorn::bench
