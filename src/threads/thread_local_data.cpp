#include <utility>
#include <vector>

#include <tsu/immortal.h>
#include <vorn/threads/security_context.h>
#include <vorn/threads/thread.h>

namespace vorn {
namespace {

class IndexAllocator {
 public:
  /// Never destroyed: the destructors of other statics free their indices.
  static IndexAllocator& instance() {
    static tsu::Immortal<IndexAllocator> allocator;
    return *allocator;
  }

  Thread::TLSIndex allocate() {
    const ExclusiveLock lock(mutex_);
    if (freeSlots_.empty()) return {nextGeneration_++, nextSlot_++};
    const uint64_t slot = freeSlots_.back();
    freeSlots_.pop_back();
    return {nextGeneration_++, slot};
  }

  void free(uint64_t slot) {
    const ExclusiveLock lock(mutex_);
    if (slot >= nextSlot_) return;
    if (slot + 1 != nextSlot_) {
      freeSlots_.push_back(slot);
      return;
    }
    // Free slots just below go too, so that the counter stays one above the highest slot in use and the slot freed
    // last is always the first handed out again.
    do {
      --nextSlot_;
    } while (nextSlot_ > 0 && std::erase(freeSlots_, nextSlot_ - 1) > 0);
  }

 private:
  IMutexImpl mutex_;
  uint64_t nextGeneration_ = 0;
  uint64_t nextSlot_ = 0;
  std::vector<uint64_t> freeSlots_;
};

}  // namespace

Thread::TLSIndex Thread::allocTLS() { return IndexAllocator::instance().allocate(); }

void Thread::freeTLS(const TLSIndex& index) { IndexAllocator::instance().free(index.slot); }

// The destructor of a piece of data may use other thread-local data and so move the entries. Data is therefore taken
// out of its entry before it dies.

Thread::TLSData* Thread::getTLSValue(const TLSIndex& index) {
  if (index.slot >= localData_.size()) return nullptr;
  TLSEntry& entry = localData_[index.slot];
  if (entry.generation == index.generation) return entry.data.get();
  const std::unique_ptr<TLSData> stale = std::move(entry.data);
  return nullptr;
}

void Thread::setTLSValue(const TLSIndex& index, TLSData* data) {
  if (index.slot < localData_.size() && localData_[index.slot].data.get() == data) {
    localData_[index.slot].generation = index.generation;
    return;
  }
  TLSEntry entry{index.generation, std::unique_ptr<TLSData>(data)};
  if (index == TLSIndex()) return;
  if (index.slot >= localData_.size()) localData_.resize(index.slot + 1);
  std::swap(localData_[index.slot], entry);
}

void Thread::destroyThreadState() noexcept {
  for (bool foundAny = true; std::exchange(foundAny, false);) {
    for (size_t slot = 0; slot < localData_.size(); ++slot) {
      if (const std::unique_ptr<TLSData> data = std::move(localData_[slot].data)) foundAny = true;
    }
  }
  securityContext_.reset();
}

}  // namespace vorn
