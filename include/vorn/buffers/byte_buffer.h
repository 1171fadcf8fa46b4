#pragma once

#include <cstdint>

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/com/refcount.h>
#include <vorn/base/com/unknown.h>

namespace vorn {

/// A counted block of bytes.
class VORN_API ByteArray final : public Refcountable<ByteArray> {
 public:
  /// `size` zero bytes.
  static SharedPtr<ByteArray> allocate(uint32_t size);
  /// Raises BufferException for a negative size.
  static SharedPtr<ByteArray> copy(const uint8_t* data, int32_t size);

  ByteArray(const ByteArray&) = delete;
  ByteArray& operator=(const ByteArray&) = delete;
  ~ByteArray();

  uint8_t* data() noexcept { return data_; }
  const uint8_t* data() const noexcept { return data_; }
  uint32_t size() const noexcept { return size_; }

 private:
  explicit ByteArray(uint32_t size);

  uint8_t* data_;
  uint32_t size_;
};

/// Any code but BigEndian means little-endian.
enum class ByteOrder : uint32_t { BigEndian = 0, LittleEndian = 1 };

/// A window of fixed capacity over bytes, with 0 <= mark <= position <= limit <= capacity.
///
/// The operations without an index work at the position, advance it and may not pass the limit. Every violation raises
/// BufferException and changes nothing. The `put` operations return the buffer itself, borrowed.
struct IByteBuffer : IUnknown {
  static constexpr GUID kIid = "910b2dc6-28ba-4177-b1b5-e47aabe810ad"_guid;
  /// A second ID under which a buffer answers with this same interface.
  static constexpr GUID kAliasIid = "2a72f7b0-c3f0-4f3a-a38a-1fd1134ec594"_guid;
  static constexpr int32_t kNoMark = -1;

  virtual int32_t capacity() const = 0;
  /// Drops a mark above the new position.
  virtual void position(int32_t position) = 0;
  virtual int32_t position() const = 0;
  /// Pulls the position down to the new limit, and drops a mark above it.
  virtual void limit(int32_t limit) = 0;
  virtual int32_t limit() const = 0;
  virtual void mark() = 0;
  /// Returns to the mark.
  virtual void reset() = 0;
  /// Rewinds and lifts the limit to the capacity. The bytes stay.
  virtual void clear() = 0;
  /// Sets the limit at the position and rewinds, so that what was written can be read.
  virtual void flip() = 0;
  /// Returns to position 0 and drops the mark.
  virtual void rewind() = 0;
  virtual int32_t remaining() const = 0;
  virtual bool hasRemaining() const = 0;
  virtual bool isReadOnly() const = 0;

  virtual bool hasArray() const = 0;
  /// Borrowed; null for a buffer over the caller's memory.
  virtual ByteArray* array() const = 0;
  /// Where byte 0 of this buffer lies in its storage.
  virtual int32_t arrayOffset() const = 0;

  /// Views share the bytes but have a position, limit and mark of their own. A slice covers the remaining bytes.
  virtual InterfacePtr<IByteBuffer> slice() const = 0;
  virtual InterfacePtr<IByteBuffer> duplicate() const = 0;
  virtual InterfacePtr<IByteBuffer> asReadOnlyBuffer() const = 0;

  virtual void order(ByteOrder order) = 0;
  virtual ByteOrder order() const = 0;

  /// The index of a single byte counts from the position and is bounded by the limit.
  virtual uint8_t get(int32_t index) const = 0;
  virtual uint8_t get() = 0;
  virtual IByteBuffer* put(int32_t index, uint8_t value) = 0;
  virtual IByteBuffer* put(uint8_t value) = 0;

  /// The index of a wider value counts from byte 0 and is bounded by the capacity.
  virtual int16_t getShort(int32_t index) const = 0;
  virtual int16_t getShort() = 0;
  virtual IByteBuffer* putShort(int32_t index, int16_t value) = 0;
  virtual IByteBuffer* putShort(int16_t value) = 0;
  virtual int32_t getInt(int32_t index) const = 0;
  virtual int32_t getInt() = 0;
  virtual IByteBuffer* putInt(int32_t index, int32_t value) = 0;
  virtual IByteBuffer* putInt(int32_t value) = 0;
  virtual int64_t getLong(int32_t index) const = 0;
  virtual int64_t getLong() = 0;
  virtual IByteBuffer* putLong(int32_t index, int64_t value) = 0;
  virtual IByteBuffer* putLong(int64_t value) = 0;

  virtual void get(void* target, int32_t count) = 0;
  /// Takes the remaining bytes of `source`; both positions advance.
  virtual IByteBuffer* put(IByteBuffer* source) = 0;
  virtual IByteBuffer* put(const void* source, int32_t count) = 0;
};

/// A buffer over a new, zero-filled array. Here and below, a size above INT32_MAX raises BufferException.
VORN_API InterfacePtr<IByteBuffer> allocate_byte_buffer(uint32_t size, ByteOrder order);
/// A buffer over the caller's memory, which must outlive it and its views.
VORN_API InterfacePtr<IByteBuffer> create_byte_buffer(uint8_t* data, uint32_t size, ByteOrder order);
/// The same, read-only.
VORN_API InterfacePtr<IByteBuffer> wrap_byte_buffer(const uint8_t* data, uint32_t size, ByteOrder order);

/// A buffer with exactly this state, which is not checked. It is read-only when `readOnly` is not null.
VORN_API InterfacePtr<IByteBuffer> create_byte_buffer_unsafe(ByteArray* array, uint8_t* writable,
                                                             const uint8_t* readOnly, uint32_t offset, int32_t capacity,
                                                             int32_t limit, int32_t position, int32_t mark,
                                                             ByteOrder order);

}  // namespace vorn
