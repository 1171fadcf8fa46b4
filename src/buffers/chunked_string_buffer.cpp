/*
 * Implements IStringBuffer on top of a ChunkList. The buffer checks positions, since the list does
 * not, and its many overloads end in a few private helpers that take an optional stop unit or a
 * way to split chunks. Inserting or replacing from another buffer copies its units first, because
 * it may be the same object; appending reads from it piece by piece instead. A reader walks the
 * list of its buffer directly and keeps its own place in it.
 */
#include <vorn/base/com/implements.h>
#include <vorn/buffers/string_buffers.h>
#include <vorn/buffers/string_reader.h>
#include <vorn/errors/io_exception.h>
#include <vorn/locale/converter_exception.h>
#include <vorn/locale/stream_converter.h>

#include "buffers/chunk_list.h"

namespace vorn {
namespace {

/// `pos` may be the length of `text`.
std::u16string_view part_of(const WString& text, size_t pos, size_t n) {
  check_bounds(pos <= text.length());
  // substr() cuts `n` at the end of the text: 4 units from position 3 of 5 give 2.
  return text.view().substr(pos, n);
}

/// A copy, since `source` may be the buffer that is about to change. `pos` may be its length.
WString copy_of(const IStringBuffer& source, size_t pos, size_t n) {
  // Answered here, because read() of a chunked buffer wants a position inside the text.
  if (pos == source.length()) return {};
  WString units(units_from(pos, n, source.length()), u'\0');
  units.resize(source.read(pos, units.data(), units.length()));
  return units;
}

/// Reads the chunks directly, up to the length that the text had when the reader was made.
class ChunkedStringBufferReader final : public Implements<ChunkedStringBufferReader, IStringBufferReader> {
 public:
  ChunkedStringBufferReader(IStringBuffer* buffer, const ChunkList& text, size_t pos)
      : buffer_(buffer), text_(text), place_(text.locate(pos)), position_(pos), end_(text.length()) {}

  size_t read(char16_t stop, IStringBuffer* out, size_t n) override {
    return passed(text_.copyTo(place_, stop, *out, available(n)));
  }
  size_t read(IStringBuffer* out, size_t n) override { return passed(text_.copyTo(place_, {}, *out, available(n))); }
  size_t read(char16_t stop, char16_t* out, size_t n) override {
    return passed(text_.read(place_, stop, out, available(n)));
  }
  size_t read(char16_t* out, size_t n) override { return passed(text_.read(place_, {}, out, available(n))); }

  char16_t read() override {
    const std::u16string_view units = piece();
    if (units.empty()) return kEnd;
    ++place_.offset;
    ++position_;
    return units.front();
  }

  char16_t peek() override { return unitOr(kEnd); }

  size_t skip(size_t n) override {
    return passed(text_.walk(place_, available(n), [](std::u16string_view units) { return units.size(); }));
  }

  bool eof() override { return piece().empty(); }
  IStringBuffer* buffer() override { return buffer_.get(); }
  size_t position() override { return position_; }

  // Moves even from the last unit: in a text of 2 units the first call returns true at position 1
  // and the second false at position 2.
  bool next() override {
    read();
    return !eof();
  }

  bool prev() override {
    // position_ is unsigned and would wrap below 0, and stepBack() doesn't report that it stayed
    // where it was.
    if (position_ == 0) return false;
    text_.stepBack(place_);
    --position_;
    return true;
  }

  char16_t current() override { return unitOr(0); }

 private:
  // The piece may run past end_ when the text has grown, so callers look at its first unit or at
  // whether it is empty. Bulk reads are cut by available() instead. pieceAt() also moves place_ on
  // to the chunk that holds the next unit.
  std::u16string_view piece() { return position_ < end_ ? text_.pieceAt(place_) : std::u16string_view(); }

  char16_t unitOr(char16_t atEnd) {
    const std::u16string_view units = piece();
    return units.empty() ? atEnd : units.front();
  }

  size_t available(size_t n) const { return std::min(n, end_ - position_); }

  size_t passed(size_t count) {
    position_ += count;
    return count;
  }

  // Keeps hold of the buffer for as long as the reader exists, because text_ refers to a member of
  // it.
  InterfacePtr<IStringBuffer> buffer_;
  const ChunkList& text_;
  ChunkList::Place place_;
  size_t position_;
  size_t end_;
};

class ChunkedStringBuffer final : public Implements<ChunkedStringBuffer, StringBufferBase> {
 public:
  using StringBufferBase::append;
  using StringBufferBase::insert;

  explicit ChunkedStringBuffer(IStringFormatter* formatter) : Implements(formatter) {}

  bool empty() const override { return length() == 0; }
  size_t length() const override { return text_.length(); }

  void resize(size_t n) override {
    // cut() wants a position inside the text; for the present length the other branch appends
    // nothing.
    if (n < length()) {
      text_.cut(n);
    } else {
      text_.appendFrom(n - length(), [](char16_t* out, size_t count) {
        std::fill_n(out, count, u'\0');
        return count;
      });
    }
  }

  size_t capacity() const override { return text_.capacity(); }
  void reserve(size_t n) override { text_.reserve(n); }
  void compact() override { text_.compact(); }

  size_t append(StreamConverterToUnicode& converter, const char* bytes, size_t n) override {
    try {
      return StringBufferBase::append(converter, bytes, n);
    } catch (const ConverterException& cause) {
      throw IOException(IOError::CharConversion, {}, cause.object().get());
    }
  }

  void insert(size_t pos, IStringBuffer* source, size_t sourcePos, size_t n) override {
    insertUnits(pos, copy_of(*source, sourcePos, n), ChunkList::Split::Always);
  }
  void insert(size_t pos, const WString& source, size_t sourcePos, size_t n) override {
    insertUnits(pos, part_of(source, sourcePos, n), ChunkList::Split::Sparing);
  }
  void insert(size_t pos, const char16_t* units, size_t n) override {
    insertUnits(pos, units_of(units, n), ChunkList::Split::Sparing);
  }
  void insert(size_t pos, char16_t unit) override {
    check_bounds(pos <= length());
    text_.insert(pos, unit);
  }

  void clear() override { text_.clear(); }
  void erase(size_t pos, size_t n) override { text_.erase(pos, units_from(pos, n, length())); }

  size_t copyTo(size_t pos, char16_t stop, IStringBuffer* target, size_t n) const override {
    return copyUnits(pos, stop, *target, n);
  }
  size_t copyTo(size_t pos, IStringBuffer* target, size_t n) const override { return copyUnits(pos, {}, *target, n); }

  size_t read(size_t pos, char16_t stop, char16_t* out, size_t n) const override {
    return readUnits(pos, stop, out, n);
  }
  size_t read(size_t pos, char16_t* out, size_t n) const override { return readUnits(pos, {}, out, n); }

  InterfacePtr<IStringBuffer> substr(size_t pos, char16_t stop, size_t n) const override { return part(pos, stop, n); }
  InterfacePtr<IStringBuffer> substr(size_t pos, size_t n) const override { return part(pos, {}, n); }

  WString str() const override {
    WString text;
    text.reserve(length());
    // The default place is the start of the text; placeOf(0) would reject an empty one.
    ChunkList::Place start;
    text_.read(start, {}, text.append_space(length()), length());
    return text;
  }

  char16_t at(size_t pos) const override {
    ChunkList::Place place = placeOf(pos);
    return text_.pieceAt(place).front();
  }

  void setAt(size_t pos, char16_t unit) override {
    check_bounds(pos < length());
    text_.setAt(pos, unit);
  }

  void replace(size_t pos, size_t n, IStringBuffer* source, size_t sourcePos, size_t sourceCount) override {
    // Unlike insert(), which accepts the end of the source, this needs at least one unit at
    // `sourcePos`.
    check_bounds(sourcePos < source->length());
    // The units are copied before replaceUnits() erases, so a buffer can replace a part of itself
    // with another part.
    replaceUnits(pos, n, copy_of(*source, sourcePos, sourceCount), ChunkList::Split::Always);
  }
  void replace(size_t pos, size_t n, const WString& source, size_t sourcePos, size_t sourceCount) override {
    check_bounds(sourcePos < source.length());
    replaceUnits(pos, n, part_of(source, sourcePos, sourceCount), ChunkList::Split::Sparing);
  }
  void replace(size_t pos, size_t n, const char16_t* units, size_t count) override {
    replaceUnits(pos, n, units_of(units, count), ChunkList::Split::Sparing);
  }

  // `pos` comes back advanced by the units consumed, so that a caller can go on from there with a
  // new output block; the result is the number of bytes written. The caller must stop once `pos`
  // reaches the length, since placeOf() rejects it.
  size_t encode(StreamConverterFromUnicode& converter, size_t& pos, char* out, size_t outSize,
                size_t n) const override {
    check_bounds(n == npos || n <= length());
    ChunkList::Place place = placeOf(pos);
    char* next = out;
    text_.walk(place, n, [&](std::u16string_view piece) -> size_t {
      const size_t room = outSize - static_cast<size_t>(next - out);
      // Taking nothing ends the walk. With an output of 4 bytes and 3 written for the first piece,
      // the next one gets a room of 1.
      if (room == 0) return 0;
      const char16_t* units = piece.data();
      converter.narrow(&units, piece.size(), &next, room);
      const auto consumed = static_cast<size_t>(units - piece.data());
      pos += consumed;
      return consumed;
    });
    return static_cast<size_t>(next - out);
  }

  InterfacePtr<IStringBufferReader> createReader(size_t pos) override {
    // An empty text therefore has no reader.
    check_bounds(pos < length());
    return make<ChunkedStringBufferReader>(this, text_, pos);
  }

 private:
  ChunkList::Place placeOf(size_t pos) const {
    check_bounds(pos < length());
    return text_.locate(pos);
  }

  size_t appendUnits(std::u16string_view units) override {
    text_.append(units);
    return units.size();
  }

  std::u16string_view sourcePart(const WString& source, size_t pos, size_t n) const override {
    return part_of(source, pos, n);
  }

  size_t appendFrom(const IStringBuffer& source, size_t pos, StopUnit stop, size_t n) override {
    // The count is fixed before the first unit is written, so a source that is this very buffer
    // can't prolong the loop. The units go straight into the chunks, and a short count, as from a
    // stop unit, ends the appending.
    return text_.appendFrom(units_from(pos, n, source.length()), [&](char16_t* out, size_t count) {
      count = read_units(source, pos, stop, out, count);
      pos += count;
      return count;
    });
  }

  void insertUnits(size_t pos, std::u16string_view units, ChunkList::Split split) {
    check_bounds(pos <= length());
    text_.insert(pos, units, split);
  }

  void replaceUnits(size_t pos, size_t n, std::u16string_view units, ChunkList::Split split) {
    // After erasing, `pos` is valid for the insertion even when the range ended the text:
    // replacing 2 units at position 4 of 6 leaves a length of 4, and the insertion becomes an
    // append.
    erase(pos, n);
    text_.insert(pos, units, split);
  }

  size_t copyUnits(size_t pos, StopUnit stop, IStringBuffer& target, size_t n) const {
    ChunkList::Place place = placeOf(pos);
    return text_.copyTo(place, stop, target, units_from(pos, n, length()));
  }

  size_t readUnits(size_t pos, StopUnit stop, char16_t* out, size_t n) const {
    ChunkList::Place place = placeOf(pos);
    return text_.read(place, stop, out, n);
  }

  InterfacePtr<IStringBuffer> part(size_t pos, StopUnit stop, size_t n) const {
    InterfacePtr<IStringBuffer> result = create_string_buffer(formatter());
    // This is an upper bound, as a stop unit may end the copy sooner.
    result->reserve(units_from(pos, n, length()));
    copyUnits(pos, stop, *result, n);
    return result;
  }

  ChunkList text_;
};

}  // namespace

InterfacePtr<IStringBuffer> create_string_buffer(IStringFormatter* formatter) {
  return make<ChunkedStringBuffer>(formatter);
}

}  // namespace vorn
