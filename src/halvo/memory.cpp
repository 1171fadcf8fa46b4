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

// A block kept for reuse would hide a use after `free` from a sanitizer, and a race on it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kKeepsFreedBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kKeepsFreedBlocks = false;
#else
constexpr bool kKeepsFreedBlocks = true;
#endif
#else
constexpr bool kKeepsFreedBlocks = true;
#endif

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

/// The small blocks that one thread has freed, by size class, for its next requests of the same class. A block of a
/// class has room for the largest size of the class, whatever size it was asked for.
class SmallBlocks {
 public:
  static constexpr size_t kLargest = 256;

  /// The system block for a request of `size` bytes, at most `kLargest`.
  static size_t systemSize(size_t size) noexcept { return sizeof(BlockHeader) + (classOf(size) + 1) * kClassWidth; }

  /// Null if the thread keeps none of that class.
  void* take(size_t size) noexcept {
    const size_t sizeClass = classOf(size);
    FreeBlock* const block = tops_[sizeClass];
    if (block) {
      tops_[sizeClass] = block->next;
      --counts_[sizeClass];
    }
    return block;
  }

  /// False if the thread keeps no more of that class, or has ended.
  bool keep(void* memory, size_t size) noexcept {
    if (!kKeepsFreedBlocks) return false;
    if (state_ != State::Keeping && !startKeeping()) return false;
    const size_t sizeClass = classOf(size);
    if (counts_[sizeClass] == kMostKept) return false;
    tops_[sizeClass] = new (memory) FreeBlock{tops_[sizeClass]};
    ++counts_[sizeClass];
    return true;
  }

  /// Gives every block back, for good.
  void end() noexcept {
    state_ = State::Ended;
    for (FreeBlock*& top : tops_) {
      while (FreeBlock* block = top) {
        top = block->next;
        std::free(block);
      }
    }
    counts_ = {};
  }

 private:
  static constexpr size_t kClassWidth = 16;
  static constexpr size_t kClassCount = kLargest / kClassWidth;
  static constexpr uint8_t kMostKept = 32;

  enum class State : uint8_t { Idle, Keeping, Ended };

  struct FreeBlock {
    FreeBlock* next;
  };

  static size_t classOf(size_t size) noexcept { return size == 0 ? 0 : (size - 1) / kClassWidth; }

  /// Arranges for end() to run when the thread ends; false once it has.
  bool startKeeping() noexcept;

  // Apart, so that the thread's slot stays small: a module loaded late has little room for such slots.
  std::array<FreeBlock*, kClassCount> tops_{};
  std::array<uint8_t, kClassCount> counts_{};
  State state_ = State::Idle;
};

// Initial-exec: the memory manager is loaded with the program, or with the module that needs it, and looking the slot
// up would cost as much as the rest of an allocation.
[[gnu::tls_model("initial-exec")]] constinit thread_local SmallBlocks smallBlocks;

[[gnu::noinline]] bool SmallBlocks::startKeeping() noexcept {
  struct ThreadEnd {
    ~ThreadEnd() { smallBlocks.end(); }
  };
  if (state_ == State::Ended) return false;
  static thread_local const ThreadEnd threadEnd;
  state_ = State::Keeping;
  return true;
}

inline void* allocate(size_t size) {
  if (!allow_allocation(size)) return nullptr;
  void* memory = nullptr;
  if (size <= SmallBlocks::kLargest) {
    memory = smallBlocks.take(size);
    if (!memory) memory = std::malloc(SmallBlocks::systemSize(size));
  } else if (size < kImpossibleSize) {
    memory = std::malloc(sizeof(BlockHeader) + size);
  }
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
    if (!kKeepsFreedBlocks || shelf.count == shelf.blocks.size()) return false;
    shelf.blocks[shelf.count++] = block;
    return true;
  }

  void clear() {
    for (size_t pool = 0; pool < kPoolCount; ++pool) {
      while (has(pool)) std::free(header_of(take(pool)));
    }
  }

 private:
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
  const size_t size = header->size;
  halvo::report_release(size);
  if (size > halvo::SmallBlocks::kLargest || !halvo::smallBlocks.keep(header, size)) std::free(header);
}

void halvo_delete_size(void* block, [[maybe_unused]] size_t size) noexcept {
  assert(!block || halvo::header_of(block)->size == size);
  halvo_delete(block);
}
