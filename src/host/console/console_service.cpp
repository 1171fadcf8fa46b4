#include <algorithm>
#include <limits>
#include <string>

#include <halvo/vector.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/io/failures.h>
#include <vorn/base/string_buffer.h>
#include <vorn/buffers/string_buffers.h>
#include <vorn/buffers/string_writer.h>
#include <vorn/files/file_streams.h>
#include <vorn/host/console.h>
#include <vorn/locale/converter_exception.h>
#include <vorn/locale/stream_converter.h>
#include <vorn/scom/class_map.h>
#include <vorn/streams/buffered_writer.h>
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

/// Standard output or standard error. A terminal takes pieces of text, anything else pieces of bytes.
class StandardWriter final : public Implements<StandardWriter, IWriter> {
 public:
  explicit StandardWriter(platform::StandardStream stream)
      : stream_(stream),
        terminal_(platform::is_terminal(stream)),
        converter_(locale_converter()),
        buffer_(create_string_buffer()),
        collector_(create_string_buffer_writer()),
        buffered_(create_buffered_writer()) {
    if (!buffer_ || !collector_ || !buffered_) throw_io_exception(IOError::NoTarget);
    collector_->open(buffer_.get());
    buffered_->init(collector_.get(), terminal_ ? u"\n" : kWindowsLineSeparator);
  }

  ~StandardWriter() {
    try {
      flush();
    } catch (...) {
      // What can't be written any more is lost with the writer.
    }
  }

  using IWriter::write;
  void write(IStringBuffer* text, size_t offset, size_t count) override {
    buffered_->write(text, offset, count);
    const size_t length = text ? text->length() : 0;
    counted(count == kAll ? length - std::min(offset, length) : count);
  }
  void write(const char16_t* text, size_t count) override {
    buffered_->write(text, count);
    counted(count == kAll ? std::char_traits<char16_t>::length(text) : count);
  }
  void write(char16_t unit) override {
    buffered_->write(unit);
    counted(1);
  }

  void flush() override {
    buffered_->flush();
    if (buffer_->empty()) return;
    const size_t total = buffer_->length();
    const size_t room = terminal_ ? kPiece * converter_.maxCharSize() : kPiece;
    if (bytes_.size() < room) bytes_.resize(room);
    for (size_t position = 0; position < total;) {
      const size_t before = position;
      const size_t units = terminal_ ? std::min(kPiece, total - position) : total - position;
      const size_t length = buffer_->encode(converter_, position, bytes_.data(), room, units);
      if (length == 0 && position == before) break;
      if (!platform::write_standard(stream_, std::string_view(bytes_.data(), length))) break;
    }
    buffer_->clear();
  }

 private:
  void counted(size_t units) {
    written_ = static_cast<uint32_t>(std::min<size_t>(written_ + std::min<size_t>(units, UINT32_MAX), UINT32_MAX));
    if (written_ > kHeldBack) flush();
  }

  const platform::StandardStream stream_;
  const bool terminal_;
  StreamConverterFromUnicode converter_;  ///< Keeps a character split between two flushes.
  uint32_t written_ = 0;                  ///< Never reset.
  InterfacePtr<IStringBuffer> buffer_;
  InterfacePtr<IStringWriter> collector_;
  InterfacePtr<IBufferedWriter> buffered_;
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
