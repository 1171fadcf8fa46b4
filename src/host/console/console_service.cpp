#include <algorithm>
#include <limits>
#include <string>

#include <halvo/vector.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/io/failures.h>
#include <vorn/base/string_buffer.h>
#include <vorn/files/file_streams.h>
#include <vorn/host/console/console.h>
#include <vorn/locale/converter_exception.h>
#include <vorn/locale/stream_converter.h>
#include <vorn/scom/class_map.h>
#include <vorn/text/widen.h>
#include <vorn/threads/current.h>
#include <vorn/threads/thread.h>

#include "platform/console/standard_streams.h"

namespace vorn {
namespace {

/// Units held back before the first write; after that every call writes.
constexpr uint32_t kHeldBack = 256;
/// The largest piece handed to the system at once: units for a terminal, bytes for anything else.
constexpr size_t kPiece = 8192;

StreamConverterFromUnicode locale_converter() {
  const std::string codeset = platform::locale_codeset();
  if (!codeset.empty()) {
    try {
      return StreamConverterFromUnicode(widen(codeset));
    } catch (const ConverterException&) {
      // A character set that nobody converts to gets the default.
    }
  }
  return StreamConverterFromUnicode();
}

/// Standard output or standard error. A terminal takes pieces of text, anything else pieces of bytes; lines end in
/// "\n" on both, as the tools that read them expect.
class StandardWriter final : public Implements<StandardWriter, IWriter> {
 public:
  explicit StandardWriter(platform::StandardStream stream)
      : stream_(stream), terminal_(platform::is_terminal(stream)), converter_(locale_converter()) {}

  ~StandardWriter() {
    try {
      flush();
    } catch (...) {
      // What can't be written any more is lost with the writer.
    }
  }

  using IWriter::write;
  void write(IStringBuffer* text, size_t offset, size_t count) override {
    if (!text) throw_io_exception(IOError::NoSource);
    const size_t length = text->length();
    if (offset > length) throw_io_exception(IOError::OutOfBounds);
    const size_t end = offset + std::min(count, length - offset);
    char16_t piece[kPiece];
    for (size_t position = offset; position < end;) {
      const size_t size = text->read(position, piece, std::min(end - position, std::size(piece)));
      append({piece, size});
      position += size;
    }
    counted(count == kAll ? length - offset : count);
  }
  void write(const char16_t* text, size_t count) override {
    if (!text) throw_io_exception(IOError::NoSource);
    const std::u16string_view units = count == kAll ? text : std::u16string_view(text, count);
    append(units);
    counted(units.size());
  }
  void write(char16_t unit) override {
    append({&unit, 1});
    counted(1);
  }

  void flush() override {
    if (length_ == 0) return;
    const size_t total = length_;
    const size_t room = terminal_ ? kPiece * converter_.maxCharSize() : kPiece;
    if (bytes_.size() < room) bytes_.resize(room);
    for (size_t position = 0; position < total;) {
      const size_t units = terminal_ ? std::min(kPiece, total - position) : total - position;
      const char16_t* const from = text_.data() + position;
      const char16_t* next = from;
      char* end = bytes_.data();
      converter_.narrow(&next, units, &end, room);
      position += static_cast<size_t>(next - from);
      const auto length = static_cast<size_t>(end - bytes_.data());
      if (length == 0 && next == from) break;
      if (!platform::write_standard(stream_, std::string_view(bytes_.data(), length))) break;
    }
    length_ = 0;
    if (text_.size() > kPiece) text_ = {};
  }

 private:
  /// Adds `units` to what waits for the next flush.
  void append(std::u16string_view units) {
    if (text_.size() - length_ < units.size()) text_.resize(std::max(2 * text_.size(), length_ + units.size()));
    std::char_traits<char16_t>::copy(text_.data() + length_, units.data(), units.size());
    length_ += units.size();
  }

  void counted(size_t units) {
    written_ = static_cast<uint32_t>(std::min<size_t>(written_ + std::min<size_t>(units, UINT32_MAX), UINT32_MAX));
    if (written_ > kHeldBack) flush();
  }

  const platform::StandardStream stream_;
  const bool terminal_;
  StreamConverterFromUnicode converter_;  ///< Keeps a character split between two flushes.
  uint32_t written_ = 0;                  ///< Never reset.
  halvo::Vector<char16_t> text_;          ///< Its first `length_` units wait for the next flush.
  size_t length_ = 0;
  halvo::Vector<char> bytes_;  ///< For the pieces, made once.
};

class Console final : public Implements<Console, IConsole> {
 public:
  IWriter* out() override { return writer(out_, platform::StandardStream::Output); }
  IWriter* in() override { throw_unsupported_operation(); }
  IWriter* err() override { return writer(err_, platform::StandardStream::Error); }

 private:
  static IWriter* writer(InterfacePtr<IWriter>& slot, platform::StandardStream stream) {
    if (!slot) slot = make<StandardWriter>(stream);
    return slot.get();
  }

  InterfacePtr<IWriter> out_;
  InterfacePtr<IWriter> err_;
};

struct ConsoleHolder final : Thread::TLSData {
  InterfacePtr<IConsole> console = make<Console>();
};

class ConsoleService final : public ImplementsAggregatable<ConsoleService, IConsoleService> {
 public:
  ~ConsoleService() { Thread::freeTLS(slot_); }

  IConsole* threadConsole() override {
    Thread* const thread = current_thread();
    if (!thread) return nullptr;
    if (auto* held = static_cast<ConsoleHolder*>(thread->getTLSValue(slot_))) return held->console.get();
    auto* holder = new ConsoleHolder;
    thread->setTLSValue(slot_, holder);
    return holder->console.get();
  }

 private:
  const Thread::TLSIndex slot_ = Thread::allocTLS();
};

const ServiceEntry<ConsoleService, IConsoleService> kConsoleServiceClass{kConsoleServiceClsid};

}  // namespace
}  // namespace vorn
