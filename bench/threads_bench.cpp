#include <QSemaphore>
#include <QThreadPool>
#include <shared_mutex>

#include <vorn/base/mutex.h>
#include <vorn/threads/thread_runner.h>

#include "comparison.h"
#include "support/test_process.h"

namespace vorn::bench {
namespace {

constexpr int kJobs = 10'000;
constexpr int kIdleWorkers = 4;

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

const Comparison kSharedLock{"lock/shared", 1.0, shared_lock_ours, shared_lock_peer};
const Comparison kPoolJobs{"pool/jobs", 1.0, pool_jobs_ours, pool_jobs_peer};

}  // namespace
}  // namespace vorn::bench
