#include <algorithm>

#include <vorn/base/com/implements.h>
#include <vorn/buffers/string_buffers.h>
#include <vorn/buffers/string_reader.h>
#include <vorn/locale/stream_converter.h>

#include "buffers/string_buffer_base.h"

namespace vorn {
namespace {

constexpr size_t kCopiedBlockUnits = 8192;

/// A unit must stand at `pos`.
std::u16string_view part_of(const WString& text, size_t pos, size_t n) {
  return text.view().substr(pos, units_from(pos, n, text.length()));
}

class StdStringBuffer final : public Implements<StdStringBuffer, StringBufferBase> {
 public:
  using StringBufferBase::append;
  using StringBufferBase::insert;

  StdStringBuffer(WString text, IStringFormatter* formatter) : Implements(formatter), text_(std::move(text)) {}

  bool empty() const override { return text_.empty(); }
  size_t length() const override { return text_.length(); }
  void resize(size_t n) override { text_.resize(n); }
  size_t capacity() const override { return text_.capacity(); }
  void reserve(size_t n) override { text_.reserve(n); }
  void compact() override {}

  void insert(size_t pos, IStringBuffer* source, size_t sourcePos, size_t n) override {
    replace(pos, 0, source, sourcePos, n);
  }
  void insert(size_t pos, const WString& source, size_t sourcePos, size_t n) override {
    replace(pos, 0, source, sourcePos, n);
  }
  void insert(size_t pos, const char16_t* units, size_t n) override { replace(pos, 0, units, n); }
  void insert(size_t pos, char16_t unit) override { replace(pos, 0, &unit, 1); }

  void clear() override { text_ = WString(); }
  void erase(size_t pos, size_t n) override { text_.erase(pos, units_from(pos, n, length())); }

  size_t copyTo(size_t pos, char16_t stop, IStringBuffer* target, size_t n) const override {
    return target->append(stop, text_, pos, units_from(pos, n, length()));
  }
  size_t copyTo(size_t pos, IStringBuffer* target, size_t n) const override {
    return target->append(text_, pos, units_from(pos, n, length()));
  }

  size_t read(size_t pos, char16_t stop, char16_t* out, size_t n) const override {
    return before_stop(part_of(text_, pos, n), stop).copy(out, n);
  }
  size_t read(size_t pos, char16_t* out, size_t n) const override { return part_of(text_, pos, n).copy(out, n); }

  InterfacePtr<IStringBuffer> substr(size_t pos, char16_t stop, size_t n) const override {
    InterfacePtr<IStringBuffer> result = create_std_string_buffer(formatter());
    result->append(before_stop(exactPart(pos, n), stop));
    return result;
  }
  InterfacePtr<IStringBuffer> substr(size_t pos, size_t n) const override {
    return create_std_string_buffer(WString(exactPart(pos, n)), formatter());
  }

  WString str() const override { return text_; }

  char16_t at(size_t pos) const override {
    check_bounds(pos < length());
    return text_[pos];
  }

  void setAt(size_t pos, char16_t unit) override {
    check_bounds(pos < length());
    text_[pos] = unit;
  }

  void replace(size_t pos, size_t n, IStringBuffer* source, size_t sourcePos, size_t sourceCount) override {
    if (source == this) {
      replace(pos, n, str(), sourcePos, sourceCount);
      return;
    }
    const size_t removed = units_from(pos, n, length());
    const size_t added = units_from(sourcePos, sourceCount, source->length());
    if (added > removed) {
      text_.insert_gap(pos, added - removed);
    } else {
      text_.erase(pos, removed - added);
    }
    source->read(sourcePos, text_.data() + pos, added);
  }

  void replace(size_t pos, size_t n, const WString& source, size_t sourcePos, size_t sourceCount) override {
    text_.replace(pos, units_from(pos, n, length()), part_of(source, sourcePos, sourceCount));
  }

  void replace(size_t pos, size_t n, const char16_t* units, size_t count) override {
    check_bounds(count != npos);
    text_.replace(pos, units_from(pos, n, length()), units, count);
  }

  size_t encode(StreamConverterFromUnicode& converter, size_t& pos, char* out, size_t outSize,
                size_t n) const override {
    const std::u16string_view part = exactPart(pos, n);
    if (outSize == 0) return 0;
    const char16_t* units = part.data();
    char* next = out;
    converter.narrow(&units, part.size(), &next, outSize);
    pos += static_cast<size_t>(units - part.data());
    return static_cast<size_t>(next - out);
  }

  InterfacePtr<IStringBufferReader> createReader(size_t pos) override;

 private:
  /// As part_of, but a count other than `npos` may not reach past the end.
  std::u16string_view exactPart(size_t pos, size_t n) const {
    const std::u16string_view part = part_of(text_, pos, n);
    check_bounds(n == npos || n == part.size());
    return part;
  }

  size_t appendUnits(std::u16string_view units) override {
    text_.append(units);
    return units.size();
  }

  std::u16string_view sourcePart(const WString& source, size_t pos, size_t n) const override {
    return part_of(source, pos, n);
  }

  size_t appendFrom(const IStringBuffer& source, size_t pos, StopUnit stop, size_t n) override {
    n = units_from(pos, n, source.length());
    char16_t block[kCopiedBlockUnits];
    size_t done = 0;
    while (done < n) {
      const size_t wanted = std::min(n - done, kCopiedBlockUnits);
      const size_t count = appendUnits({block, read_units(source, pos + done, stop, block, wanted)});
      done += count;
      if (count < wanted) break;
    }
    return done;
  }

  WString text_;
};

/// Asks the buffer at every step, and so sees its changes. A position past the length counts as the end.
class StdStringBufferReader final : public Implements<StdStringBufferReader, IStringBufferReader> {
 public:
  StdStringBufferReader(StdStringBuffer* buffer, size_t pos) : buffer_(buffer), position_(pos) {}

  size_t read(char16_t stop, IStringBuffer* out, size_t n) override {
    return eof() ? 0 : passed(buffer_->copyTo(position_, stop, out, n));
  }
  size_t read(IStringBuffer* out, size_t n) override { return eof() ? 0 : passed(buffer_->copyTo(position_, out, n)); }
  size_t read(char16_t stop, char16_t* out, size_t n) override {
    return eof() ? 0 : passed(buffer_->read(position_, stop, out, n));
  }
  size_t read(char16_t* out, size_t n) override { return eof() ? 0 : passed(buffer_->read(position_, out, n)); }
  char16_t read() override { return eof() ? kEnd : buffer_->at(position_++); }
  char16_t peek() override { return eof() ? kEnd : buffer_->at(position_); }
  size_t skip(size_t n) override { return eof() ? 0 : passed(std::min(n, buffer_->length() - position_)); }
  bool eof() override { return position_ >= buffer_->length(); }

  IStringBuffer* buffer() override { return buffer_.get(); }
  size_t position() override { return position_; }
  bool next() override { return skip(1) != 0 && !eof(); }

  bool prev() override {
    if (position_ == 0) return false;
    --position_;
    return true;
  }

  char16_t current() override { return eof() ? u'\0' : buffer_->at(position_); }

 private:
  size_t passed(size_t count) {
    position_ += count;
    return count;
  }

  InterfacePtr<StdStringBuffer> buffer_;
  size_t position_;
};

InterfacePtr<IStringBufferReader> StdStringBuffer::createReader(size_t pos) {
  check_bounds(pos <= length());
  return make<StdStringBufferReader>(this, pos);
}

}  // namespace

InterfacePtr<IStringBuffer> create_std_string_buffer(IStringFormatter* formatter) {
  return make<StdStringBuffer>(WString(), formatter);
}

InterfacePtr<IStringBuffer> create_std_string_buffer(const WString& text, IStringFormatter* formatter) {
  return make<StdStringBuffer>(text, formatter);
}

}  // namespace vorn
