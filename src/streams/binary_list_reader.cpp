/*
 * Reads typed items, commas and nested lists from a file. TagReader takes tag bytes apart and
 * fetches the payloads, while BinListInStream checks that each separator and type is what its
 * caller asks for. The caller has to ask for things in the order in which they were written, since
 * nothing is read twice. Two flags decide whether a comma must come before an item, and they have
 * to change here in step with those of the writer. Input that doesn't match is reported through
 * require_well_formed.
 */
#include <algorithm>
#include <limits>
#include <type_traits>

#include <vorn/base/com/guid_forms.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/io/file.h>
#include <vorn/numeric/numeric.h>
#include <vorn/text/number_text.h>

#include "streams/binary_list_tags.h"
#include "streams/list_encodings.h"
#include "streams/short_copy.h"

namespace vorn {
namespace {

using namespace binary_list;

/// The length of a string item and the way in which its units are stored.
struct StringHead {
  uint64_t count;
  bool wide;
};

/// Splits a file into tags and payloads. It never reads ahead, and raises when a payload comes short.
class TagReader {
 public:
  explicit TagReader(IFile* file) : file_(file) {}

  /// The next mark or item type.
  uint8_t peek() { return fetch() ? next() : kNone; }

  // One byte can serve several calls: 0xC2 gives kComma, then kBegin, then kOne, because each call
  // clears the bits that it returns. A new byte is read only when nothing is left of the last. The
  // end of the file is an error here, unlike in peek.
  uint8_t take() {
    require_well_formed(fetch());
    const uint8_t tag = next();
    pending_ ^= tag;
    return tag;
  }

  void read(void* buffer, size_t size) {
    if (size == 0) return;
    if (const size_t done = file_->read(buffer, size); done != size) finishShortRead(buffer, done, size);
  }

  // The bytes are taken as they are stored, which is why the tags header insists on a
  // little-endian machine.
  template <class T>
  T read() {
    T value;
    read(&value, sizeof value);
    return value;
  }

  // Up to kNine the value lies in the type itself: 7 is type 8, without a payload.
  uint64_t readMagnitude(uint8_t type) {
    require_well_formed(is_integer(type));
    return type <= kNine ? type - kZero : readUnsigned(magnitude_size(type));
  }

  uint64_t readByteCount(uint8_t type) {
    if (type == kZero) return 0;
    // The one payload byte is then the character itself, so no count is read.
    if (type == kInt8) return 1;
    require_well_formed(is_byte_string(type));
    return readUnsigned(kCountSizes[type - kByteString]);
  }

  StringHead readStringHead(uint8_t type) {
    if (is_wide_string(type)) return {readUnsigned(kCountSizes[type - kWideString]), true};
    return {readByteCount(type), false};
  }

  void readUnits(char16_t* units, size_t count, bool wide) {
    if (wide) return read(units, count * sizeof(char16_t));
    uint8_t piece[kPieceSize];
    inPieces(count, [&](size_t size) {
      read(piece, size);
      convert_units(piece, size, units);
      units += size;
    });
  }

  /// The count comes from outside, so these let the string grow only as the bytes arrive.
  void appendBytes(CString& bytes, uint64_t count) {
    inPieces(count, [&](size_t size) { appendPiece(bytes, size, [&](char* space) { read(space, size); }); });
  }

  void appendUnits(WString& text, StringHead head) {
    inPieces(head.count, [&](size_t size) {
      appendPiece(text, size, [&](char16_t* space) { readUnits(space, size, head.wide); });
    });
  }

  // Passes over a payload by reading it in pieces, so the memory used doesn't depend on the count.
  // The buffer is large enough for a piece of either width.
  void skipUnits(StringHead head) {
    char16_t piece[kPieceSize];
    inPieces(head.count, [&](size_t size) { read(piece, head.wide ? size * sizeof(char16_t) : size); });
  }

 private:
  bool fetch() { return pending_ != 0 || file_->read(&pending_, 1) == 1; }

  // A first read that gave nothing counts as the end of the input. After a partial one the rest is
  // asked for: if 60 of 100 bytes came, exactly 40 more have to follow.
  [[gnu::cold]] void finishShortRead(void* buffer, size_t done, size_t size) {
    require_well_formed(done > 0 &&
                        read_fully(file_.get(), static_cast<char*>(buffer) + done, size - done) == size - done);
  }

  // The order of the tests matters. In 0xE0 the end closes the previous list, then comes the
  // comma, then the begin of the next list. Once no mark is left, pending_ is the item type.
  uint8_t next() const {
    if (pending_ & kEnd) return kEnd;
    if (pending_ & kComma) return kComma;
    return pending_ & kBegin ? kBegin : pending_;
  }

  uint64_t readUnsigned(size_t size) {
    switch (size) {
      case 1:
        return read<uint8_t>();
      case 2:
        return read<uint16_t>();
      case 4:
        return read<uint32_t>();
      default:
        return read<uint64_t>();
    }
  }

  // A count of 10000 gives pieces of 4096, 4096 and 1808. A count of zero never calls `handle`.
  static void inPieces(uint64_t count, auto handle) {
    while (count > 0) {
      const size_t size = std::min<uint64_t>(count, kPieceSize);
      handle(size);
      count -= size;
    }
  }

  /// Leaves no uninitialised units behind when `fill` fails.
  static void appendPiece(auto& string, size_t size, auto fill) {
    auto* const space = string.append_space(size);
    try {
      fill(space);
    } catch (...) {
      // Only the piece that failed is cut off. Those that arrived before it stay in the string.
      string.resize(string.size() - size);
      throw;
    }
  }

  InterfacePtr<IFile> file_;
  /// What is left of the last tag byte.
  uint8_t pending_ = 0;
};

class BinListInStream final : public Implements<BinListInStream, IListInStream> {
 public:
  explicit BinListInStream(IFile* file) : tags_(file) {}

  // The comma is only peeked at, and stays for the next getter to take.
  bool getComma() override { return tags_.peek() == kComma; }

  void getBeginOfList() override {
    takeSeparator();
    require_well_formed(tags_.take() == kBegin);
  }

  void getEndOfList() override {
    require_well_formed(tags_.take() == kEnd);
    expectComma_ = true;
  }

  void skipListContent() override { skip(nullptr); }
  void skipAndSaveListContent(WString& saved) override { skip(&saved); }

  void getObject(ListStreamObject* object) override {
    takeSeparator();
    // The comma before the object was taken while commas still counted. Afterwards both flags are
    // set even when this object lies inside another, so the rest of the outer one is read with
    // commas, just as putObject writes it.
    commasEnabled_ = false;
    object->readList(this);
    expectComma_ = commasEnabled_ = true;
  }

  void get(IFileEx* file) override { get(static_cast<IFile*>(file)); }

  void get(IFile* file) override {
    getBeginOfList();
    char block[kFileBlockSize];
    uint64_t count = 0;
    do {
      count = tags_.readByteCount(takeItem());
      // The count comes from the input, so it is checked before anything is copied into the fixed
      // block.
      require_well_formed(count <= sizeof block);
      tags_.read(block, count);
      if (count > 0) file->write(block, count);
    } while (count == sizeof block);
    // A full block is never the last: 16384 bytes arrive as one full block and one empty one, and
    // only then may the list end.
    getEndOfList();
  }

  void get(Numeric& value) override {
    const uint8_t type = takeItem();
    // The writer stores a value that fits a plain integer as one, so both forms have to be
    // accepted.
    if (type == kNumeric) {
      readDecimalText(value);
    } else {
      value = Numeric(readInteger<int64_t>(type));
    }
  }

  void get(CString& bytes) override {
    const uint64_t count = tags_.readByteCount(takeItem());
    bytes.clear();
    tags_.appendBytes(bytes, count);
  }

  void get(void* bytes, size_t count) override {
    // The stored length has to match exactly; nothing is cut or padded.
    require_well_formed(tags_.readByteCount(takeItem()) == count);
    tags_.read(bytes, count);
  }

  void get(char16_t* buffer, size_t size) override {
    const StringHead head = tags_.readStringHead(takeItem());
    // The strict comparison keeps room for the terminator: a buffer of 10 units takes a text of at
    // most 9. A longer text is an error and isn't cut.
    require_well_formed(head.count < size);
    tags_.readUnits(buffer, head.count, head.wide);
    buffer[head.count] = 0;
  }

  void get(WString& text) override {
    const StringHead head = tags_.readStringHead(takeItem());
    text.clear();
    tags_.appendUnits(text, head);
  }

  void get(GUID& value) override {
    const uint8_t type = takeItem();
    require_well_formed(type == kZero || type == kGuid);
    value = type == kGuid ? tags_.read<GUID>() : kNullGuid;
  }

  void get(char16_t& value) override { getInteger(value); }
  void get(double& value) override { getFloat(value, kDouble); }
  void get(float& value) override { getFloat(value, kFloat); }
  void get(uint64_t& value) override { getInteger(value); }
  void get(uint32_t& value) override { getInteger(value); }
  void get(uint16_t& value) override { getInteger(value); }
  void get(uint8_t& value) override { getInteger(value); }
  void get(int64_t& value) override { getInteger(value); }
  void get(int32_t& value) override { getInteger(value); }
  void get(int16_t& value) override { getInteger(value); }
  void get(int8_t& value) override { getInteger(value); }

  void get(bool& value) override {
    const uint8_t type = takeItem();
    require_well_formed(type == kZero || type == kOne);
    value = type == kOne;
  }

 private:
  // Inside an object no comma is looked for, and expectComma_ keeps its value.
  void takeSeparator() {
    if (!expectComma_ || !commasEnabled_) return;
    require_well_formed(tags_.take() == kComma);
    expectComma_ = false;
  }

  /// Returns the tag of the next item, whose payload the caller reads.
  uint8_t takeItem() {
    takeSeparator();
    expectComma_ = true;
    return tags_.take();
  }

  template <class T>
  T readInteger(uint8_t type) {
    const bool negative = is_negative(type);
    require_well_formed(std::is_signed_v<T> || !negative);
    const uint64_t magnitude = tags_.readMagnitude(type);
    // The 64-bit targets take any magnitude, so that a value written unsigned can be read signed.
    if constexpr (sizeof(T) < sizeof magnitude) {
      // The negative range reaches one further: an int8_t takes a magnitude of 128 with a negative
      // type, but only 127 with a positive one.
      require_well_formed(magnitude <= uint64_t{std::numeric_limits<T>::max()} + negative);
    }
    // The subtraction wraps in unsigned arithmetic, so a magnitude of 5 becomes 2^64 - 5, which
    // the cast turns into -5.
    return static_cast<T>(negative ? 0 - magnitude : magnitude);
  }

  template <class T>
  void getInteger(T& value) {
    value = readInteger<T>(takeItem());
  }

  template <class T>
  void getFloat(T& value, uint8_t type) {
    // There is no conversion between the types: a stored float can't be read as a double, nor an
    // integer as either.
    require_well_formed(takeItem() == type);
    value = tags_.read<T>();
  }

  void readDecimalText(Numeric& value) {
    // takeItem has just asked for a comma before the next item, but the decimal text follows its
    // kNumeric tag without one.
    expectComma_ = false;
    value.fromBinary(this);
  }

  /// Counts the open lists instead of recursing, since the input decides how deep they go.
  void skip(WString* saved) {
    const auto record = [saved](char16_t mark) {
      if (saved) saved->push_back(mark);
    };
    // Content such as 5,{-7} is saved in just that form, while the depth goes from 0 to 1 and
    // back.
    for (size_t depth = 0;;) {
      const uint8_t tag = tags_.peek();
      if (tag == kEnd || tag == kNone) {
        // The end of the list in which skipping began is left in place, so the caller still has to
        // call getEndOfList. If the file ends inside a deeper list, getEndOfList raises.
        if (depth-- == 0) return;
        getEndOfList();
        record(u'}');
        continue;
      }
      tags_.take();
      if (tag == kBegin) {
        ++depth;
        record(u'{');
      } else if (tag == kComma) {
        expectComma_ = false;
        record(u',');
      } else if (saved) {
        saveItem(tag, *saved);
      } else {
        skipItem(tag);
      }
    }
  }

  void skipItem(uint8_t type) {
    switch (type) {
      case kFloat:
        tags_.read<float>();
        return;
      case kDouble:
        tags_.read<double>();
        return;
      case kGuid:
        tags_.read<GUID>();
        return;
      case kNumeric:
        // The text has a tag of its own, which has to be taken here because the loop in skip would
        // treat it as a separate item.
        type = tags_.take();
        return tags_.skipUnits({tags_.readByteCount(type), false});
    }
    if (is_integer(type)) {
      tags_.readMagnitude(type);
    } else {
      tags_.skipUnits(tags_.readStringHead(type));
    }
  }

  void saveItem(uint8_t type, WString& saved) {
    switch (type) {
      case kFloat:
        string_dto(tags_.read<float>(), saved);
        return;
      case kDouble:
        string_dto(tags_.read<double>(), saved);
        return;
      case kGuid:
        saved += to_string(tags_.read<GUID>());
        return;
      case kNumeric: {
        Numeric value;
        readDecimalText(value);
        saved += value.toString();
        return;
      }
    }
    // A string of one byte shares its type with small integers and is saved as a number: the byte
    // of "A" gives 65.
    if (is_integer(type)) {
      if (is_negative(type)) saved += u'-';
      string_ui64to(tags_.readMagnitude(type), saved, 10);
    } else {
      tags_.appendUnits(saved, tags_.readStringHead(type));
    }
  }

  TagReader tags_;
  // Whether a comma has to come before the next item or list. It is ignored while commasEnabled_
  // is false.
  bool expectComma_ = false;
  bool commasEnabled_ = true;
};

}  // namespace

InterfacePtr<IListInStream> create_binary_list_reader(IFile* file) { return make<BinListInStream>(file); }

}  // namespace vorn
