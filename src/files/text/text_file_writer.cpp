/*
 * Writes UTF-16 text to a file in a chosen encoding. Units gather in a fixed buffer, which is
 * converted block by block into the file when it is full, on flush() and on close(). A requested
 * byte order mark waits until the buffer is first written out. Closing also tells the converter
 * that the text has ended, so that it can give out what it still holds, and then puts the writer
 * back into its unopened state. Failures of the converter or the file arrive as I/O exceptions
 * that carry their cause.
 */
#include <algorithm>
#include <array>
#include <utility>

#include <halvo/buffer_pool.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/io/file_system.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/base/scope_exit.h>
#include <vorn/base/string_buffer.h>
#include <vorn/errors/file_exception.h>
#include <vorn/errors/io_exception.h>
#include <vorn/files/text_file_writer.h>
#include <vorn/locale/converter_exception.h>
#include <vorn/locale/stream_converter.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>

namespace vorn {
namespace {

constexpr size_t kBufferUnits = 8192;
constexpr size_t kBlockBytes = 32768;

/// Runs `action`, and reports the failures of converters and files as those of a writer.
auto as_writer(auto action) {
  try {
    return action();
  } catch (const ConverterException& cause) {
    throw IOException(IOError::CharConversion, {}, cause.object().get());
  } catch (const FileException& cause) {
    throw IOException(IOError::TargetFault, {}, cause.object().get());
  }
}

StreamConverterFromUnicode converter_for(const WString& encoding) {
  return as_writer([&] { return StreamConverterFromUnicode(encoding.view()); });
}

class TextFileWriter final : public ImplementsAggregatable<TextFileWriter, ITextFileWriter> {
 public:
  void write(IStringBuffer* text, size_t offset, size_t count) override {
    requireTarget();
    if (!text) throw_io_exception(IOError::NoSource);
    if (offset > text->length()) throw_io_exception(IOError::OutOfBounds);
    // The loop below reads straight into the start of the buffer, so earlier units must leave it
    // first, which also keeps the order of the text.
    writeOut();
    const size_t available = text->length() - offset;
    if (count != kAll && count > available) throw_io_exception(IOError::OutOfBounds);
    // With 20000 units left and `count` kAll, the rounds ask for 8192, 8192 and 3616 units.
    for (const size_t end = offset + std::min(count, available); offset < end;) {
      used_ = text->read(offset, buffer_.data(), std::min(kBufferUnits, end - offset));
      offset += used_;
      writeOut();
    }
  }

  void write(const char16_t* text, size_t count) override {
    requireTarget();
    // Null is accepted only with a count of 0. With kAll the text must end in a null unit, which
    // is searched for.
    if (!text && count != 0) throw_io_exception(IOError::NoSource);
    std::u16string_view rest = count == kAll ? std::u16string_view(text) : std::u16string_view(text, count);
    while (!rest.empty()) {
      // With 8000 units buffered and 500 to come, 192 fill the buffer, it is written out, and the
      // other 308 start it anew. If write(unit) has left it full, the first round copies nothing
      // and just empties it.
      const size_t copied = rest.copy(buffer_.data() + used_, kBufferUnits - used_);
      used_ += copied;
      rest.remove_prefix(copied);
      if (used_ == kBufferUnits) writeOut();
    }
  }

  void write(char16_t unit) override {
    requireTarget();
    // Checked before storing, since the previous unit may have filled the last place.
    if (used_ == kBufferUnits) writeOut();
    buffer_[used_++] = unit;
  }

  void flush() override {
    // With an empty buffer nothing happens, so a mark still pending stays pending. The file itself
    // is not flushed here.
    if (target_ && used_ != 0) writeOut();
  }

  void open(IFile* file, const WString& encoding, bool byteOrderMark) override {
    if (!file) throw_io_exception(IOError::NoSource);
    start(InterfacePtr<IFile>(file), converter_for(encoding), byteOrderMark);
  }

  void open(const URL& url, const WString& encoding, bool byteOrderMark) override {
    // An unknown encoding must not cost the file its content.
    const StreamConverterFromUnicode converter = converter_for(encoding);
    start(as_writer([&] { return file_system().openURL(url, kOpenWrite | kOpenTruncate); }), converter, byteOrderMark);
  }

  void close() override {
    if (!target_) return;
    // Runs even if writing fails below, so the writer ends up closed either way and a second
    // close() returns at once.
    const ScopeExit forget([this] {
      converter_.reset();
      start(nullptr, converter_, false);
    });
    // Called even with an empty buffer: this is how a text without any units still gets its byte
    // order mark.
    writeOut();
    as_writer([this] {
      encode(nullptr, 0);
      target_->flush();
    });
  }

  const WString& encoding() override { return converter_.name(); }

  void finalRelease() {
    try {
      close();
    } catch (const Exception&) {
      // Whoever cares closes the writer first.
    }
  }

 private:
  void requireTarget() const {
    if (!target_) throw_io_exception(IOError::NoTarget);
  }

  // Sets the whole state anew for opening and closing alike. Units still in the buffer are
  // dropped.
  void start(InterfacePtr<IFile> target, const StreamConverterFromUnicode& converter, bool byteOrderMark) {
    converter_ = converter;
    markPending_ = byteOrderMark;
    used_ = 0;
    target_ = std::move(target);
  }

  /// Empties the buffer into the file. Half a surrogate pair at its end waits in the converter for the other half.
  void writeOut() {
    as_writer([this] {
      // Cleared before the mark is encoded, so it is tried once at most.
      if (std::exchange(markPending_, false)) {
        if (const char16_t* mark = converter_.signature()) encode(&mark, std::u16string_view(mark).size());
      }
      const char16_t* units = buffer_.data();
      encode(&units, used_);
    });
    used_ = 0;
  }

  /// Null `units` end the text.
  void encode(const char16_t** units, size_t count) {
    const char16_t* const end = units ? *units + count : nullptr;
    // The converter moves both pointers on and reports when it is done. In UTF-8 a unit takes up
    // to three bytes, so a full buffer comes to about 24576 bytes and fits one block; longer
    // output takes more rounds.
    for (bool done = false; !done;) {
      char* next = block_.get();
      done = converter_.narrow(units, units ? static_cast<size_t>(end - *units) : 0, &next, kBlockBytes);
      // A round can yield no bytes, for instance if the only unit is the first half of a surrogate
      // pair.
      if (next != block_.get()) target_->write(block_.get(), static_cast<size_t>(next - block_.get()));
    }
  }

  StreamConverterFromUnicode converter_;
  InterfacePtr<IFile> target_;
  bool markPending_ = false;
  size_t used_ = 0;
  std::array<char16_t, kBufferUnits> buffer_;
  halvo::PooledBlock<kBlockBytes> block_;
};

const ClassEntry<TextFileWriter> kTextFileWriterClass{kTextFileWriterClsid};

}  // namespace

InterfacePtr<ITextFileWriter> create_text_writer() { return create_instance<ITextFileWriter>(kTextFileWriterClsid); }

}  // namespace vorn
