/*
 * Counts how many LSEHelper scopes are open on each thread, so that expected() can tell whether
 * its caller runs inside one. The constructor raises the count and the destructor lowers it, so
 * nested scopes work. Code that runs without a current Thread shares one atomic counter.
 */
#include <atomic>
#include <cstdint>

#include <vorn/errors/lse_helper.h>
#include <vorn/threads/current.h>
#include <vorn/threads/thread.h>

namespace vorn {
namespace {

struct ThreadDepth final : Thread::TLSData {
  std::atomic<int64_t> value = 0;
};

constinit std::atomic<int64_t> depthOutsideThreads = 0;

const Thread::TLSIndex& depth_index() {
  static const Thread::TLSIndex index = Thread::allocTLS();
  return index;
}

/// Null for a Thread that has never been inside a scope.
std::atomic<int64_t>* find_depth() {
  Thread* thread = current_thread();
  if (!thread) return &depthOutsideThreads;
  auto* depth = static_cast<ThreadDepth*>(thread->getTLSValue(depth_index()));
  return depth ? &depth->value : nullptr;
}

}  // namespace

LSEHelper::LSEHelper() {
  // A null counter implies a current Thread, so current_thread() can be dereferenced here.
  if (!find_depth()) current_thread()->setTLSValue(depth_index(), new ThreadDepth);
  ++*find_depth();
}

LSEHelper::~LSEHelper() {
  if (auto* depth = find_depth()) --*depth;
}

bool LSEHelper::expected() {
  const auto* depth = find_depth();
  return depth && *depth > 0;
}

}  // namespace vorn
