/*
 * Implements checked access to buffers and their allocation from the memory manager. A buffer is
 * made with a pointer to its allocator, and growth swaps in a larger block with the content copied
 * over. The allocator base class throws from its operations, so an implementation overrides just
 * those it supports.
 */
#include <algorithm>

#include <halvo/memory.h>
#include <tsu/buffer.h>
#include <tsu/unique_instance.h>

namespace tsu {
namespace {

constexpr std::string_view kComponent = "tsu/buffer";

// The default argument is evaluated at the call, so the message shows the caller's line.
[[noreturn]] void throw_abstract_call(std::source_location where = std::source_location::current()) {
  throw AbstractMethodCalled(
      located_message(kComponent, "Attempt to call an abstract method from the implementation base class", where));
}

void require(bool condition, std::string_view text, std::source_location where = std::source_location::current()) {
  if (!condition) throw BufferError(located_message(kComponent, text, where));
}

}  // namespace

std::string BufferError::defaultDescription() const { return "Buffer error"; }

std::string AbstractMethodCalled::defaultDescription() const {
  return "Method not implemented due to partial interface support";
}

void BufferAllocatorBase::allocate(Buffer&, size_t) { throw_abstract_call(); }

void BufferAllocatorBase::allocateDefault(Buffer&) { throw_abstract_call(); }

void BufferAllocatorBase::grow(Buffer&, size_t) { throw_abstract_call(); }

// Moves only the end mark: bytes that a larger size takes in keep whatever they held.
void Buffer::setSize(size_t size) {
  require(!immutable(), "Unable to set size of the immutable buffer");
  require(size <= capacity(), "Buffer size must not exceed the capacity");
  state_.size = size;
}

char* Buffer::data() {
  require(!immutable(), "Unable to get a non-const data pointer from the immutable buffer");
  return state_.data;
}

char* VirtualAlloc::allocate(size_t size) { return static_cast<char*>(halvo_new(size)); }

void VirtualAlloc::deallocate(char* data, size_t size) noexcept { halvo_delete_size(data, size); }

VirtualAlloc& VirtualAlloc::instance() { return *get_unique_instance<"", VirtualAlloc>(); }

void BufferAllocator::free(Buffer& buffer) noexcept {
  // Read before `detach` takes the block away, because deallocation has to name the allocated
  // size.
  const size_t capacity = buffer.capacity();
  memory_.deallocate(buffer.detach(), capacity);
}

void BufferAllocator::allocate(Buffer& out, size_t capacity) {
  out = Buffer(this, memory_.allocate(capacity), capacity);
}

void BufferAllocator::grow(Buffer& buffer, size_t capacity) {
  // Never shrinks. A larger block replaces the old one only in the last step, so a failed
  // allocation leaves the buffer as it was.
  if (capacity <= buffer.capacity()) return;
  // An immutable buffer can't stay so, or its new, unwritten bytes would count as content.
  const size_t size = buffer.immutable() ? buffer.size() : buffer.state_.size;
  Buffer larger(this, memory_.allocate(capacity), capacity, size);
  // Reads `state_.data` directly, as the non-const `data()` throws on an immutable buffer.
  std::copy_n(buffer.state_.data, buffer.size(), larger.state_.data);
  buffer = std::move(larger);
}

BufferAllocator& BufferAllocator::instance() { return *get_unique_instance<"", BufferAllocator>(); }

}  // namespace tsu
