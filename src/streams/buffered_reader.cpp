#include <algorithm>
#include <optional>

#include <halvo/vector.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/io/failures.h>
#include <vorn/base/string_buffer.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>
#include <vorn/streams/buffered_reader.h>

#include "tsu/text_search.h"

namespace vorn {
namespace {

constexpr size_t kBlockSize = 8192;

/// A stretch of the input, and the places in it where lines end.
struct Block {
  struct LineEnd {
    size_t begin;
    size_t end;
  };

  void clear() {
    text.clear();
    lineEnds.clear();
    passed = 0;
  }

  void addLineEnd(std::u16string_view units) {
    text += units;
    lineEnds.push_back({text.size() - units.size(), text.size()});
  }

  /// The first line end that isn't wholly before `position`, or null. Positions may only grow from call to call.
  const LineEnd* lineEndFrom(size_t position) {
    while (passed < lineEnds.size() && lineEnds[passed].end <= position) ++passed;
    return passed < lineEnds.size() ? &lineEnds[passed] : nullptr;
  }

  WString text;
  halvo::Vector<LineEnd> lineEnds;
  size_t passed = 0;
};

/// Finds line ends in a text that arrives in pieces. It holds back the end of a piece that may be the start of one.
class LineSplitter {
 public:
  explicit LineSplitter(WString delimiter = {}) : delimiter_(std::move(delimiter)) {}

  bool holdsBack() const { return held_ > 0; }

  void add(std::u16string_view piece, Block& block) {
    while (!piece.empty()) {
      if (holdsBack()) {
        if (continueLineEnd(piece.front(), block)) piece.remove_prefix(1);
        continue;
      }
      if (standard()) return addUnchanged(piece, block);
      const size_t plain = tsu::find_either(piece, 0, delimiter_.view().front(), delimiter_.view().front());
      block.text += piece.substr(0, plain);
      if (plain == piece.size()) return;
      advance(block);
      piece.remove_prefix(plain + 1);
    }
  }

  /// At the end of the input, what was held back ends the last line.
  void finish(Block& block) {
    if (holdsBack()) block.addLineEnd(takeHeld());
  }

 private:
  static constexpr std::u16string_view kCrLf = u"\r\n";

  bool standard() const { return delimiter_.empty(); }
  std::u16string_view pattern() const { return standard() ? kCrLf : delimiter_.view(); }
  std::u16string_view takeHeld() { return pattern().substr(0, std::exchange(held_, 0)); }

  /// Standard line ends stay in the text, so a piece is copied whole.
  void addUnchanged(std::u16string_view piece, Block& block) {
    held_ = piece.ends_with(u'\r') ? 1 : 0;
    piece.remove_suffix(held_);
    const size_t start = block.text.size();
    block.text += piece;
    for (size_t end = 0, begin = 0; (begin = tsu::find_either(piece, end, u'\r', u'\n')) < piece.size();) {
      end = begin + (piece.substr(begin).starts_with(kCrLf) ? kCrLf.size() : 1);
      block.lineEnds.push_back({start + begin, start + end});
    }
  }

  /// False when `unit` is no part of the line end, and has to be looked at again.
  bool continueLineEnd(char16_t unit, Block& block) {
    if (unit == pattern()[held_]) {
      advance(block);
      return true;
    }
    if (standard()) {
      block.addLineEnd(takeHeld());
    } else {
      block.text += takeHeld();
    }
    return false;
  }

  void advance(Block& block) {
    if (++held_ < pattern().size()) return;
    held_ = 0;
    block.addLineEnd(standard() ? kCrLf : u"\n");
  }

  WString delimiter_;
  size_t held_ = 0;
};

class BufferedReader final : public ImplementsAggregatable<BufferedReader, IBufferedReader> {
 public:
  void init(IReader* inner, const char16_t* delimiter) override {
    if (!inner) throw_io_exception(IOError::NoSource);
    reset(inner, delimiter);
  }

  void close() override { reset(nullptr, nullptr); }

  size_t read(char16_t stop, IStringBuffer* out, size_t count) override { return readInto(out, count, stop); }
  size_t read(IStringBuffer* out, size_t count) override { return readInto(out, count, {}); }
  size_t read(char16_t stop, char16_t* buffer, size_t count) override { return readInto(buffer, count, stop); }
  size_t read(char16_t* buffer, size_t count) override { return readInto(buffer, count, {}); }
  char16_t read() override { return load() ? text()[position_++] : kEnd; }
  char16_t peek() override { return load() ? text()[position_] : kEnd; }

  size_t skip(size_t count) override {
    return deliver(count, {}, [](std::u16string_view) {});
  }

  bool eof() override { return !inner_ || (position_ == text().size() && !splitter_.holdsBack() && inner_->eof()); }

  size_t readLine(IStringBuffer* out) override {
    return deliverLine([out](std::u16string_view piece) { out->append(piece); });
  }

  WString readLine() override {
    // Nearly every line lies within one block, and is then made in place at its exact size.
    if (const Block::LineEnd* lineEnd = block_.lineEndFrom(position_); lineEnd && lineEnd->begin >= position_) {
      return takeLine(*lineEnd);
    }
    WString line;
    deliverLine([&line](std::u16string_view piece) { line += piece; });
    return line;
  }

 private:
  std::u16string_view text() const { return text_; }

  void reset(IReader* inner, const char16_t* delimiter) {
    splitter_ = LineSplitter(delimiter);
    block_ = {};
    text_ = block_.text;
    position_ = 0;
    inner_ = inner;
  }

  /// Sees to it that a unit is waiting; false at the end of the input.
  bool load() { return position_ < text().size() || refill(); }

  [[gnu::noinline]] bool refill() {
    block_.clear();
    text_ = {};
    position_ = 0;
    if (!inner_) return false;
    char16_t piece[kBlockSize];
    while (block_.text.size() < kBlockSize) {
      const size_t count = inner_->read(piece, kBlockSize);
      if (count == 0) {
        splitter_.finish(block_);
        break;
      }
      splitter_.add({piece, count}, block_);
    }
    text_ = block_.text;
    return !text_.empty();
  }

  size_t deliver(size_t count, std::optional<char16_t> stop, auto take) {
    size_t done = 0;
    while (done < count && load() && text()[position_] != stop) {
      std::u16string_view piece = text().substr(position_, count - done);
      if (stop) piece = piece.substr(0, piece.find(*stop));
      take(piece);
      position_ += piece.size();
      done += piece.size();
    }
    return done;
  }

  size_t readInto(IStringBuffer* out, size_t count, std::optional<char16_t> stop) {
    return deliver(count, stop, [out](std::u16string_view piece) { out->append(piece); });
  }

  size_t readInto(char16_t* buffer, size_t count, std::optional<char16_t> stop) {
    return deliver(count, stop, [&buffer](std::u16string_view piece) { buffer += piece.copy(buffer, piece.size()); });
  }

  WString takeLine(const Block::LineEnd& lineEnd) {
    WString line(text().substr(position_, lineEnd.begin - position_));
    position_ = lineEnd.end;
    return line;
  }

  size_t deliverLine(auto take) {
    size_t done = 0;
    while (load()) {
      const Block::LineEnd* const lineEnd = block_.lineEndFrom(position_);
      // The position lies inside the line end when its CR has been read alone.
      const size_t length = (lineEnd ? std::max(lineEnd->begin, position_) : text().size()) - position_;
      take(text().substr(position_, length));
      done += length;
      position_ = lineEnd ? lineEnd->end : text().size();
      if (lineEnd) break;
    }
    return done;
  }

  InterfacePtr<IReader> inner_;
  LineSplitter splitter_;
  Block block_;
  /// The block's text, which changes only when the block is filled: a unit is read in a few instructions.
  std::u16string_view text_;
  size_t position_ = 0;
};

const ClassEntry<BufferedReader> kBufferedReaderClass{kBufferedReaderClsid};

}  // namespace

InterfacePtr<IBufferedReader> create_buffered_reader() {
  return create_instance<IBufferedReader>(kBufferedReaderClsid);
}

}  // namespace vorn
