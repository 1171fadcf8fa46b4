#include <atomic>
#include <cstdint>

#include <vorn/base/com/uncounted_store.h>

namespace vorn {
namespace {

constinit std::atomic<size_t> used = 0;

}  // namespace

alignas(std::max_align_t) std::byte UncountedStore::bytes_[kSize];

void* UncountedStore::allocate(size_t size, size_t alignment) noexcept {
  // The place is aligned as an address: the store itself is aligned only for the fundamental types.
  const auto base = reinterpret_cast<uintptr_t>(bytes_);
  size_t taken = used.load(std::memory_order_relaxed);
  size_t start = 0;
  do {
    start = ((base + taken + alignment - 1) & ~(alignment - 1)) - base;
    if (start > kSize || size > kSize - start) return nullptr;
  } while (!used.compare_exchange_weak(taken, start + size, std::memory_order_relaxed));
  return bytes_ + start;
}

}  // namespace vorn
