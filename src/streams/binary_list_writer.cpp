/*
 * Turns typed values into tag bytes and payloads, and picks for integers and strings the smallest
 * form that holds them. The marks of lists and commas aren't written at once: they gather in
 * pending_ and share a byte with what follows, as far as the order in which the reader takes them
 * allows. The last mark therefore reaches the file only when the stream is flushed, closed or
 * destroyed. Every change to the comma flags has its counterpart in the reader, and the two have
 * to stay alike.
 */
#include <algorithm>
#include <cstring>
#include <utility>

#include <vorn/base/com/implements.h>
#include <vorn/base/io/file.h>
#include <vorn/numeric/numeric.h>

#include "streams/binary_list_tags.h"
#include "streams/list_encodings.h"
#include "streams/short_copy.h"

namespace vorn {
namespace {

using namespace binary_list;

/// An item's type and the number that follows its tag: a magnitude, a count or the bits of a float.
struct ItemHead {
  uint8_t type;
  // How many of the low bytes of `number` are written after the tag.
  size_t size = 0;
  uint64_t number = 0;
};

// 7 becomes the type 8 alone, 300 a kInt16 with two bytes, and -7 the negative twin of kInt8 with
// one byte. Negative numbers have no form without a payload.
ItemHead integer_head(bool negative, uint64_t magnitude) {
  if (!negative && magnitude <= kNine - kZero) return {static_cast<uint8_t>(kZero + magnitude)};
  const uint8_t type = magnitude <= UINT8_MAX    ? kInt8
                       : magnitude <= UINT16_MAX ? kInt16
                       : magnitude <= UINT32_MAX ? kInt32
                                                 : kInt64;
  return {static_cast<uint8_t>(type + negative), magnitude_size(type), magnitude};
}

// A count of 255 takes one byte, 256 takes two, and from 65536 on it takes eight, as there is no
// form with four.
ItemHead counted_head(uint8_t firstType, size_t count) {
  const size_t form = count <= UINT8_MAX ? 0 : count <= UINT16_MAX ? 1 : 2;
  return {static_cast<uint8_t>(firstType + form), kCountSizes[form], count};
}

ItemHead bytes_head(size_t count) {
  // A single byte gets a head without a number: the byte itself follows as the payload, where a
  // kInt8 has its magnitude.
  if (count <= 1) return {count == 0 ? kZero : kInt8};
  return counted_head(kByteString, count);
}

// Gathers the bits of all units and tests the high bytes once at the end. A run may have at most
// four units, as it is copied into 64 bits; the rest stays zero for a shorter one. An empty text
// fits.
bool fits_in_bytes(std::u16string_view text) {
  constexpr uint64_t kHighBytes = 0xFF00'FF00'FF00'FF00;
  uint64_t allBits = 0;
  for_each_run(text.size(), [&](size_t offset, auto length) {
    uint64_t units = 0;
    std::memcpy(&units, text.data() + offset, length * sizeof(char16_t));
    allBits |= units;
  });
  return (allBits & kHighBytes) == 0;
}

class BinListOutStream final : public Implements<BinListOutStream, IListOutStream> {
 public:
  explicit BinListOutStream(IFile* file) : file_(file) {}

  ~BinListOutStream() {
    try {
      close();
    } catch (...) {
      // Whoever needs to know of a failure closes the stream first.
    }
  }

  void putBeginOfList() override {
    // A byte has room for one begin, so two lists that open in a row need two bytes.
    if (pending_ & kBegin) writePending();
    separate();
    pending_ |= kBegin;
  }

  void putEndOfList() override {
    // The reader takes an end before the other marks of its byte. An end that joined a waiting
    // begin would close the list before it opened, so an empty list is written as 0x40 and then
    // 0x20.
    writePending();
    pending_ = kEnd;
    needComma_ = true;
  }

  /// Commas come back when the innermost object ends, not the outermost; stored data depends on that.
  void putObject(ListStreamObject* object) override {
    separate();
    commasEnabled_ = false;
    object->writeList(this);
    needComma_ = commasEnabled_ = true;
  }

  void put(IFileEx* file) override { put(static_cast<IFile*>(file)); }

  void put(IFile* file) override {
    putBeginOfList();
    char block[kFileBlockSize];
    size_t count = 0;
    do {
      // A plain read may come short before the end of the file, and a short block would end the
      // list too early.
      count = read_fully(file, block, sizeof block);
      put(block, count);
    } while (count == sizeof block);
    putEndOfList();
  }

  void put(const Numeric& value) override {
    constexpr int kMaxIntegerLimbs = 2;
    const int32_t fractionLimbs = value.fractionLimbCount();
    // A negative fraction count adds to the limbs: one limb with a count of -2 makes three, which
    // is too many for the integer form.
    if (fractionLimbs <= 0 && std::ssize(value.limbs()) - fractionLimbs <= kMaxIntegerLimbs) {
      return put(static_cast<int64_t>(value));
    }
    putItem({kNumeric});
    // The text has to follow its tag without a comma, which is how readDecimalText expects it.
    needComma_ = false;
    value.toBinary(this);
  }

  void put(std::string_view bytes) override { put(bytes.data(), bytes.size()); }
  void put(const void* bytes, size_t count) override { putItem(bytes_head(count), bytes, count); }
  void put(const char16_t* text, size_t count) override { put(std::u16string_view(text, count)); }
  void put(const char16_t* text) override { put(WString::viewOf(text)); }

  void put(std::u16string_view text) override {
    if (!fits_in_bytes(text)) {
      return putItem(counted_head(kWideString, text.size()), text.data(), text.size() * sizeof(char16_t));
    }
    char piece[kPieceSize];
    const auto narrowFrom = [&](size_t offset) {
      const size_t count = std::min(kPieceSize, text.size() - offset);
      convert_units(text.data() + offset, count, piece);
      return count;
    };
    // The head carries the full length, but only the first piece goes with it. For 10000 units the
    // loop then writes 4096 and 1808 more bytes without any tag.
    putItem(bytes_head(text.size()), piece, narrowFrom(0));
    for (size_t offset = kPieceSize; offset < text.size(); offset += kPieceSize) {
      file_->write(piece, narrowFrom(offset));
    }
  }

  void put(const GUID& value) override {
    if (value == kNullGuid) return putItem({kZero});
    putItem({kGuid}, &value, sizeof value);
  }

  void put(char16_t value) override { put(uint64_t{value}); }
  void put(double value) override { putItem({kDouble, sizeof value, std::bit_cast<uint64_t>(value)}); }
  void put(float value) override { putItem({kFloat, sizeof value, std::bit_cast<uint32_t>(value)}); }
  void put(uint64_t value) override { putItem(integer_head(false, value)); }
  void put(uint32_t value) override { put(uint64_t{value}); }
  void put(uint16_t value) override { put(uint64_t{value}); }
  void put(uint8_t value) override { put(uint64_t{value}); }
  void put(int64_t value) override {
    const auto bits = static_cast<uint64_t>(value);
    // Negating the unsigned bits also works for the smallest int64_t, whose magnitude of 2^63 has
    // no signed form.
    putItem(integer_head(value < 0, value < 0 ? 0 - bits : bits));
  }
  void put(int32_t value) override { put(int64_t{value}); }
  void put(int16_t value) override { put(int64_t{value}); }
  void put(int8_t value) override { put(int64_t{value}); }
  void put(bool value) override { put(uint64_t{value}); }

  void flush() override {
    // Waiting marks are written as a byte of their own. A comma that comes later then starts a new
    // byte, which the reader takes just as well.
    if (file_) flushInto(file_.get());
  }

  void close() override {
    // The file leaves file_ before anything is written, so a later close or the destructor doesn't
    // try again after a failure.
    if (const InterfacePtr<IFile> file = std::move(file_)) flushInto(file.get());
  }

 private:
  void writePending(IFile* file) {
    if (pending_ != 0) file->write(&pending_, 1);
    pending_ = 0;
  }
  void writePending() { writePending(file_.get()); }

  void flushInto(IFile* file) {
    writePending(file);
    file->flush();
  }

  void separate() {
    if (!needComma_ || !commasEnabled_) return;
    // Only an end may stand before a comma in the same byte. A waiting begin has to go out first,
    // or the reader would take the comma before it.
    if (pending_ & ~kEnd) writePending();
    needComma_ = false;
    pending_ |= kComma;
  }

  /// A short payload reaches the file in one call with its tag.
  void putItem(const ItemHead& head, const void* payload = nullptr, size_t payloadSize = 0) {
    separate();
    char bytes[1 + sizeof head.number + kShortCopy];
    bytes[0] = static_cast<char>(std::exchange(pending_, 0) | head.type);
    // All eight bytes are copied, but headSize counts only those in use, and the payload
    // overwrites the others. After a comma, 300 is written as 0x8D 0x2C 0x01.
    std::memcpy(bytes + 1, &head.number, sizeof head.number);
    const size_t headSize = 1 + head.size;
    if (payloadSize <= kShortCopy) {
      copy_short(bytes + headSize, static_cast<const char*>(payload), payloadSize);
      file_->write(bytes, headSize + payloadSize);
    } else {
      file_->write(bytes, headSize);
      file_->write(payload, payloadSize);
    }
    needComma_ = true;
  }

  InterfacePtr<IFile> file_;
  bool needComma_ = false;
  bool commasEnabled_ = true;
  /// Marks that wait to share a byte with the next item.
  uint8_t pending_ = 0;
};

}  // namespace

InterfacePtr<IListOutStream> create_binary_list_writer(IFile* file) { return make<BinListOutStream>(file); }

}  // namespace vorn
