/*
 * Implements byte buffers as windows onto shared memory. ByteBufferImpl holds a Window, and
 * slices, duplicates and read-only views are new buffers with a changed copy of it, so they see
 * the same bytes but move their own position, limit and mark. Typed reads and writes check their
 * range first, then go through load or store, which convert the byte order. Calls without an index
 * start at the position and move it, through advance; a failed check throws BufferException.
 */
#include <algorithm>
#include <bit>
#include <cstring>

#include <halvo/memory.h>
#include <vorn/base/com/implements.h>
#include <vorn/buffers/byte_buffer.h>
#include <vorn/errors/buffer_exception.h>

namespace vorn {
namespace {

void require(bool condition, BufferError otherwise) {
  if (!condition) [[unlikely]] {
    throw BufferException(otherwise);
  }
}

// Capacities are signed, so a size such as 0x80000000 would turn negative and is refused.
int32_t checked_capacity(uint32_t size) {
  require(size <= INT32_MAX, BufferError::OutOfBounds);
  return static_cast<int32_t>(size);
}

/// Unlike memmove, takes null pointers for no bytes.
void move_bytes(void* target, const void* source, int32_t count) {
  if (count != 0) std::memmove(target, source, static_cast<size_t>(count));
}

/// Turns the bytes of a value from the host's order into `order`, or back.
template <size_t Size>
void reorder(uint8_t (&bytes)[Size], ByteOrder order) {
  // The same reversal serves both ways. On a little-endian host the int32_t 1 is 01 00 00 00 and
  // becomes 00 00 00 01 in big-endian order.
  if ((order == ByteOrder::BigEndian) != (std::endian::native == std::endian::big)) std::ranges::reverse(bytes);
}

// Invariant: 0 <= position <= limit <= capacity, and the mark is kNoMark or not past the position.
// A non-null array keeps the memory alive; without one, the memory must outlive each buffer on it.
// The limit defaults to the capacity, so initializers that name only the capacity open the whole
// window.
struct Window {
  SharedPtr<ByteArray> array = nullptr;
  uint8_t* writable = nullptr;
  const uint8_t* readOnly = nullptr;
  uint32_t offset = 0;
  int32_t capacity = 0;
  int32_t limit = capacity;
  int32_t position = 0;
  int32_t mark = IByteBuffer::kNoMark;
  ByteOrder order = ByteOrder::BigEndian;
};

/// Makes a buffer answer to both of its interface IDs.
struct IByteBufferAlias : IByteBuffer {
  using Base = IByteBuffer;
  static constexpr GUID kIid = kAliasIid;
};

class ByteBufferImpl final : public Implements<ByteBufferImpl, IByteBufferAlias> {
 public:
  explicit ByteBufferImpl(Window window) : window_(std::move(window)) {}

  int32_t capacity() const override { return window_.capacity; }
  int32_t position() const override { return window_.position; }
  int32_t limit() const override { return window_.limit; }

  void position(int32_t position) override {
    require(position >= 0 && position <= limit(), BufferError::OutOfBounds);
    window_.position = position;
    // A mark past the new position would let reset move forward, so it is dropped.
    if (window_.mark > position) window_.mark = kNoMark;
  }

  void limit(int32_t limit) override {
    require(limit >= 0 && limit <= capacity(), BufferError::OutOfBounds);
    window_.limit = limit;
    // Pulls the position back under a lowered limit, and drops the mark if that now lies past it.
    position(std::min(position(), limit));
  }

  void mark() override { window_.mark = position(); }

  void reset() override {
    require(window_.mark >= 0, BufferError::IllegalMark);
    window_.position = window_.mark;
  }

  // Only the bounds are reset; the bytes stay as they are.
  void clear() override {
    window_.limit = capacity();
    rewind();
  }

  void flip() override {
    // Must come before rewind, which sets the position to 0. After 5 bytes are written from the
    // start, the limit is 5 and those bytes are ready to be read.
    window_.limit = position();
    rewind();
  }

  void rewind() override {
    window_.position = 0;
    window_.mark = kNoMark;
  }

  int32_t remaining() const override { return limit() - position(); }
  bool hasRemaining() const override { return position() < limit(); }
  bool isReadOnly() const override { return window_.readOnly != nullptr; }
  bool hasArray() const override { return array() != nullptr; }
  ByteArray* array() const override { return window_.array.get(); }
  int32_t arrayOffset() const override { return static_cast<int32_t>(window_.offset); }

  // At offset 4 with position 3 and limit 10, the slice has offset 7 and capacity 7. Its position
  // starts at 0, with no mark.
  InterfacePtr<IByteBuffer> slice() const override {
    return make<ByteBufferImpl>(Window{.array = window_.array,
                                       .writable = window_.writable,
                                       .readOnly = window_.readOnly,
                                       .offset = window_.offset + static_cast<uint32_t>(position()),
                                       .capacity = remaining(),
                                       .order = order()});
  }

  InterfacePtr<IByteBuffer> duplicate() const override { return make<ByteBufferImpl>(window_); }

  InterfacePtr<IByteBuffer> asReadOnlyBuffer() const override {
    Window view = window_;
    // The writable pointer stays in the copy, but requireWritable now refuses each put.
    view.readOnly = storage();
    return make<ByteBufferImpl>(std::move(view));
  }

  void order(ByteOrder order) override { window_.order = order; }
  ByteOrder order() const override { return window_.order; }

  // The index counts from the position here and in the matching put, while the wider types count
  // from the window's start. At position 4, get(0) reads byte 4 but getShort(0) reads bytes 0 and
  // 1.
  uint8_t get(int32_t index) const override { return *readable(relativeIndex(index)); }
  uint8_t get() override { return next<uint8_t>(); }

  IByteBuffer* put(int32_t index, uint8_t value) override {
    requireWritable();
    *writable(relativeIndex(index)) = value;
    return this;
  }
  IByteBuffer* put(uint8_t value) override { return append(value); }

  int16_t getShort(int32_t index) const override { return valueAt<int16_t>(index); }
  int16_t getShort() override { return next<int16_t>(); }
  IByteBuffer* putShort(int32_t index, int16_t value) override { return setValueAt(index, value); }
  IByteBuffer* putShort(int16_t value) override { return append(value); }
  int32_t getInt(int32_t index) const override { return valueAt<int32_t>(index); }
  int32_t getInt() override { return next<int32_t>(); }
  IByteBuffer* putInt(int32_t index, int32_t value) override { return setValueAt(index, value); }
  IByteBuffer* putInt(int32_t value) override { return append(value); }
  int64_t getLong(int32_t index) const override { return valueAt<int64_t>(index); }
  int64_t getLong() override { return next<int64_t>(); }
  IByteBuffer* putLong(int32_t index, int64_t value) override { return setValueAt(index, value); }
  IByteBuffer* putLong(int64_t value) override { return append(value); }

  void get(void* target, int32_t count) override {
    move_bytes(target, readable(advance(count, BufferError::Underflow)), count);
  }

  // Takes everything the source has left, or throws before either buffer has changed if it doesn't
  // fit.
  IByteBuffer* put(IByteBuffer* source) override {
    const int32_t count = source->remaining();
    const int32_t start = position();
    requireWritable();
    require(count <= remaining(), BufferError::Overflow);
    source->get(writable(start), count);
    // Set from the saved start, after the copy, so the position stays put if the source throws. It
    // also comes out right when the source is this buffer, whose get has already moved it.
    window_.position = start + count;
    return this;
  }

  IByteBuffer* put(const void* source, int32_t count) override {
    // Checked before advance, so a refused put doesn't move the position.
    requireWritable();
    move_bytes(writable(advance(count, BufferError::Overflow)), source, count);
    return this;
  }

 private:
  const uint8_t* storage() const { return isReadOnly() ? window_.readOnly : window_.writable; }
  const uint8_t* readable(int32_t index) const { return storage() + window_.offset + index; }
  uint8_t* writable(int32_t index) { return window_.writable + window_.offset + index; }
  void requireWritable() const { require(!isReadOnly(), BufferError::ReadOnly); }

  /// Moves the position past `count` bytes and returns where they start.
  int32_t advance(int32_t count, BufferError pastLimit) {
    require(count >= 0, BufferError::OutOfBounds);
    require(count <= remaining(), pastLimit);
    // Both checks come first, so a failure leaves the position where it was.
    return std::exchange(window_.position, position() + count);
  }

  int32_t relativeIndex(int32_t index) const {
    require(index >= 0 && index < remaining(), BufferError::OutOfBounds);
    return position() + index;
  }

  int32_t absoluteIndex(int32_t index, int32_t size) const {
    // Bounded by the capacity, not the limit: with capacity 8, an int32_t may start at 0 to 4.
    // Subtracting the size avoids the overflow that index + size could run into, and a capacity
    // below the size refuses every index.
    require(index >= 0 && index <= capacity() - size, BufferError::OutOfBounds);
    return index;
  }

  template <class T>
  T load(int32_t index) const {
    uint8_t bytes[sizeof(T)];
    // Copied bytewise because the index need not be aligned for T.
    std::memcpy(bytes, readable(index), sizeof(T));
    reorder(bytes, order());
    return std::bit_cast<T>(bytes);
  }

  template <class T>
  IByteBuffer* store(int32_t index, T value) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    reorder(bytes, order());
    std::memcpy(writable(index), bytes, sizeof(T));
    return this;
  }

  template <class T>
  T valueAt(int32_t index) const {
    return load<T>(absoluteIndex(index, sizeof(T)));
  }

  template <class T>
  T next() {
    return load<T>(advance(sizeof(T), BufferError::Underflow));
  }

  template <class T>
  IByteBuffer* setValueAt(int32_t index, T value) {
    requireWritable();
    return store(absoluteIndex(index, sizeof(T)), value);
  }

  template <class T>
  IByteBuffer* append(T value) {
    requireWritable();
    return store(advance(sizeof(T), BufferError::Overflow), value);
  }

  Window window_;
};

}  // namespace

// The memory isn't filled here, so allocate and copy each fill it before handing the array out.
ByteArray::ByteArray(uint32_t size) : data_(static_cast<uint8_t*>(halvo_new(size))), size_(size) {}

// The size must be the one that was allocated, so size_ mustn't change in between.
ByteArray::~ByteArray() { halvo_delete_size(data_, size_); }

SharedPtr<ByteArray> ByteArray::allocate(uint32_t size) {
  SharedPtr<ByteArray> array(new ByteArray(size));
  std::fill_n(array->data(), size, 0);
  return array;
}

SharedPtr<ByteArray> ByteArray::copy(const uint8_t* data, int32_t size) {
  require(size >= 0, BufferError::OutOfBounds);
  SharedPtr<ByteArray> array(new ByteArray(static_cast<uint32_t>(size)));
  move_bytes(array->data(), data, size);
  return array;
}

InterfacePtr<IByteBuffer> allocate_byte_buffer(uint32_t size, ByteOrder order) {
  // Checked before allocating, so a size that is too large costs no memory.
  const int32_t capacity = checked_capacity(size);
  const SharedPtr<ByteArray> array = ByteArray::allocate(size);
  // The window makes its own SharedPtr from the raw pointer while the local one still holds the
  // array.
  return create_byte_buffer_unsafe(array.get(), array->data(), nullptr, 0, capacity, capacity, 0, IByteBuffer::kNoMark,
                                   order);
}

// The buffer doesn't own data, which must outlive it and its views.
InterfacePtr<IByteBuffer> create_byte_buffer(uint8_t* data, uint32_t size, ByteOrder order) {
  return make<ByteBufferImpl>(Window{.writable = data, .capacity = checked_capacity(size), .order = order});
}

InterfacePtr<IByteBuffer> wrap_byte_buffer(const uint8_t* data, uint32_t size, ByteOrder order) {
  return make<ByteBufferImpl>(Window{.readOnly = data, .capacity = checked_capacity(size), .order = order});
}

// Checks nothing: the caller must pass values that keep to the rules of Window, and memory that
// reaches from offset over the whole capacity.
InterfacePtr<IByteBuffer> create_byte_buffer_unsafe(ByteArray* array, uint8_t* writable, const uint8_t* readOnly,
                                                    uint32_t offset, int32_t capacity, int32_t limit, int32_t position,
                                                    int32_t mark, ByteOrder order) {
  return make<ByteBufferImpl>(Window{array, writable, readOnly, offset, capacity, limit, position, mark, order});
}

}  // namespace vorn
