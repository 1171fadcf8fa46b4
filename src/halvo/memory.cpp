#include <array>
#include <atomic>
#include <cassert>
#include <cstdlib>

#include <halvo/buffer_pool.h>
#include <halvo/memory.h>

namespace halvo {
namespace {

/// Stands in front of every block, so that an unsized release can tell the hook the size.
struct alignas(std::max_align_t) BlockHeader {
  size_t size;
};

/// Nothing this large can be had, and a sanitizer's `malloc` would end the program rather than say so.
constexpr size_t kImpossibleSize = size_t{1} << 39;

constinit std::atomic<AllocationHook> allocationHook = nullptr;
constinit std::atomic<ReleaseHook> releaseHook = nullptr;

bool allow_allocation(size_t size) {
  const AllocationHook hook = allocationHook.load(std::memory_order_acquire);
  return !hook || hook(size);
}

void report_release(size_t size) {
  if (const ReleaseHook hook = releaseHook.load(std::memory_order_acquire)) hook(size);
}

BlockHeader* header_of(void* block) { return static_cast<BlockHeader*>(block) - 1; }

inline void* allocate(size_t size) {
  if (!allow_allocation(size)) return nullptr;
  void* memory = size < kImpossibleSize ? std::malloc(sizeof(BlockHeader) + size) : nullptr;
  if (!memory) [[unlikely]] {
    report_release(size);
    return nullptr;
  }
  return new (memory) BlockHeader{size} + 1;
}

constexpr size_t kPoolCount = 4;

/// The pool blocks that one thread keeps for its next requests.
class SpareBlocks {
 public:
  ~SpareBlocks() {
    clear();
    ended = true;
  }

  /// Null once the thread's destructors have run.
  static SpareBlocks* ofThisThread() {
    if (ended) return nullptr;
    thread_local SpareBlocks spares;
    return &spares;
  }

  bool has(size_t pool) const { return shelves_[pool].count > 0; }
  void* take(size_t pool) { return shelves_[pool].blocks[--shelves_[pool].count]; }

  bool keep(size_t pool, void* block) {
    Shelf& shelf = shelves_[pool];
    if (!kKeepsBlocks || shelf.count == shelf.blocks.size()) return false;
    shelf.blocks[shelf.count++] = block;
    return true;
  }

  void clear() {
    for (size_t pool = 0; pool < kPoolCount; ++pool) {
      while (has(pool)) std::free(header_of(take(pool)));
    }
  }

 private:
#ifdef __SANITIZE_ADDRESS__
  static constexpr bool kKeepsBlocks = false;  // A kept block would hide a use after `free`.
#else
  static constexpr bool kKeepsBlocks = true;
#endif

  struct Shelf {
    std::array<void*, 4> blocks{};
    size_t count = 0;
  };

  static inline constinit thread_local bool ended = false;
  std::array<Shelf, kPoolCount> shelves_;
};

}  // namespace

void MemoryManager::setHooks(AllocationHook allocation, ReleaseHook release) noexcept {
  releaseHook.store(release, std::memory_order_release);
  allocationHook.store(allocation, std::memory_order_release);
}

MemoryHooks MemoryManager::hooks() const noexcept { return {allocationHook.load(), releaseHook.load()}; }

void MemoryHeap::endWorkUnit() noexcept {
  if (SpareBlocks* spares = SpareBlocks::ofThisThread()) spares->clear();
}

MemoryManager& memory_manager() noexcept {
  static constinit MemoryManager manager;
  return manager;
}

MemoryHeap& memory_heap() noexcept {
  static constinit MemoryHeap heap;
  return heap;
}

void* BufferPool::alloc() {
  SpareBlocks* spares = SpareBlocks::ofThisThread();
  if (!spares || !spares->has(index_)) return halvo_new(blockSize_);

  // The hook may use this pool itself, so the block leaves the shelf first.
  void* block = spares->take(index_);
  if (allow_allocation(blockSize_)) return block;
  std::free(header_of(block));
  throw std::bad_alloc();
}

void BufferPool::free(void* block) noexcept {
  if (!block) return;
  report_release(blockSize_);
  SpareBlocks* spares = SpareBlocks::ofThisThread();
  if (!spares || !spares->keep(index_, block)) std::free(header_of(block));
}

std::span<BufferPool> buffer_pools() noexcept {
  static constinit BufferPool pools[kPoolCount] = {{0, 8192}, {1, 16384}, {2, 32768}, {3, 262144}};
  return pools;
}

BufferPool* find_buffer_pool(size_t blockSize) noexcept {
  for (BufferPool& pool : buffer_pools()) {
    if (pool.blockSize() == blockSize) return &pool;
  }
  return nullptr;
}

}  // namespace halvo

void* halvo_new(size_t size) {
  if (void* block = halvo::allocate(size)) return block;
  throw std::bad_alloc();
}

void* halvo_new_nothrow(size_t size) noexcept { return halvo::allocate(size); }

void halvo_delete(void* block) noexcept {
  if (!block) return;
  halvo::BlockHeader* header = halvo::header_of(block);
  halvo::report_release(header->size);
  std::free(header);
}

void halvo_delete_size(void* block, [[maybe_unused]] size_t size) noexcept {
  assert(!block || halvo::header_of(block)->size == size);
  halvo_delete(block);
}
