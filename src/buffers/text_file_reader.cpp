#include <utility>

#include <halvo/buffer_pool.h>
#include <vorn/base/com/implements.h>
#include <vorn/base/io/failures.h>
#include <vorn/base/io/file.h>
#include <vorn/base/io/file_system.h>
#include <vorn/base/io/open_mode.h>
#include <vorn/buffers/string_buffers.h>
#include <vorn/buffers/string_reader.h>
#include <vorn/buffers/text_file_reader.h>
#include <vorn/errors/file_exception.h>
#include <vorn/errors/io_exception.h>
#include <vorn/locale/converter.h>
#include <vorn/locale/converter_exception.h>
#include <vorn/locale/stream_converter.h>
#include <vorn/resources/texts.h>
#include <vorn/scom/class_map.h>
#include <vorn/scom/instances.h>

namespace vorn {
namespace {

constexpr size_t kBlockBytes = 8192;
constexpr size_t kLongestSignature = 5;

StreamConverterToUnicode converter_for(const WString& encoding) {
  try {
    return StreamConverterToUnicode(encoding.view());
  } catch (const ConverterException& cause) {
    throw IOException(IOError::CharConversion, {}, cause.object().get());
  }
}

InterfacePtr<IFile> open_source(const URL& url) {
  try {
    return file_system().openURL(url, kOpenRead | kShareRead);
  } catch (const FileException& cause) {
    throw IOException(IOError::SourceFault, {}, cause.object().get());
  }
}

class TextFileReader final : public ImplementsAggregatable<TextFileReader, ITextFileReader> {
 public:
  TextFileReader() { decoded_->reserve(kBlockBytes); }

  size_t read(char16_t stop, IStringBuffer* out, size_t n) override {
    return deliver(n, [&](size_t done) { return cursor_->read(stop, out, n - done); });
  }

  size_t read(IStringBuffer* out, size_t n) override {
    if (n == kAll) return readAll(*out);
    return deliver(n, [&](size_t done) { return cursor_->read(out, n - done); });
  }

  size_t read(char16_t stop, char16_t* out, size_t n) override {
    return deliver(n, [&](size_t done) { return cursor_->read(stop, out + done, n - done); });
  }

  size_t read(char16_t* out, size_t n) override {
    return deliver(n, [&](size_t done) { return cursor_->read(out + done, n - done); });
  }

  char16_t read() override { return hasText() ? cursor_->read() : kEnd; }
  char16_t peek() override { return hasText() ? cursor_->peek() : kEnd; }

  size_t skip(size_t n) override {
    return deliver(n, [&](size_t done) { return cursor_->skip(n - done); });
  }

  bool eof() override { return !source_ || !hasText(); }

  void open(IFile* file, const WString& encoding, bool useSignature) override {
    if (!file) throw_io_exception(IOError::NoSource);
    // Both arguments may be kept alive by nothing but this reader.
    InterfacePtr<IFile> source(file);
    const StreamConverterToUnicode converter = converter_for(encoding);
    close();
    useConverter(converter);
    useSignature_ = useSignature;
    source_ = std::move(source);
  }

  void open(const URL& url, const WString& encoding, bool useSignature) override {
    open(open_source(url).get(), encoding, useSignature);
  }

  void close() override {
    source_ = nullptr;
    signatureFound_ = false;
    atStart_ = true;
    converter_.reset();
    dropText();
  }

  const WString& encoding() override { return encoding_; }
  bool signatureFound() override { return signatureFound_; }

 private:
  void requireSource() const {
    if (!source_) throw_io_exception(IOError::NoSource);
  }

  void useConverter(const StreamConverterToUnicode& converter) {
    converter_ = converter;
    encoding_ = converter.name();
  }

  /// Lets `take` read from the cursor, block after block, until it has `n` units or leaves some, as at a stop unit.
  template <class Take>
  size_t deliver(size_t n, Take take) {
    requireSource();
    size_t done = 0;
    while (done < n && hasText()) {
      done += take(done);
      if (!cursor_->eof()) break;
    }
    return done;
  }

  /// Decodes straight into `out`, sparing the copy through the cursor.
  size_t readAll(IStringBuffer& out) {
    requireSource();
    size_t done = cursor_ ? cursor_->read(&out, kAll) : 0;
    dropText();
    while (const size_t count = decodeInto(out)) done += count;
    return done;
  }

  /// Whether the cursor stands on a unit, after decoding another block if need be.
  bool hasText() {
    if (cursor_ && !cursor_->eof()) return true;
    requireSource();
    dropText();
    if (decodeInto(*decoded_) == 0) return false;
    cursor_ = decoded_->createReader(0);
    return true;
  }

  void dropText() {
    cursor_ = nullptr;
    decoded_->clear();
  }

  /// Appends at least one unit, unless the file has ended, and returns their number.
  size_t decodeInto(IStringBuffer& target) {
    const size_t oldLength = target.length();
    while (target.length() == oldLength) {
      std::string_view bytes = readBlock();
      if (bytes.empty()) {
        if (converter_.pending() == 0) break;
        throw IOException(IOError::CharConversion, load_own_wstring("IDS_IO_ERR_UNDECODED_BYTES"));
      }
      if (std::exchange(atStart_, false)) bytes.remove_prefix(takeSignature(bytes));
      target.append(converter_, bytes.data(), bytes.size());
    }
    return target.length() - oldLength;
  }

  /// Empty at the end of the file. A short read may not cut the signature.
  std::string_view readBlock() {
    char* const block = block_.get();
    size_t count = source_->read(block, kBlockBytes);
    if (atStart_ && count != 0 && count < kLongestSignature) {
      count += read_fully(source_.get(), block + count, kLongestSignature - count);
    }
    return {block, count};
  }

  /// Returns how many of the file's first bytes are a signature that stays out of the text.
  size_t takeSignature(std::string_view bytes) {
    WString named;
    const size_t size = Converter::detectUnicodeSignature(bytes, named);
    signatureFound_ = size != 0;
    if (!signatureFound_) return 0;
    if (Converter::compareEncodingNames(named, encoding_) != 0) {
      if (!useSignature_) return 0;
      useConverter(converter_for(named));
    }
    // The converter of a stateful encoding has to see these bytes too.
    const char* signature = bytes.data();
    char16_t scratch[kLongestSignature];
    char16_t* discarded = scratch;
    converter_.widen(&signature, size, &discarded, std::size(scratch));
    return size;
  }

  StreamConverterToUnicode converter_;
  /// A copy, so that what encoding() returned outlives the converter.
  WString encoding_ = converter_.name();
  bool useSignature_ = false;
  bool signatureFound_ = false;
  bool atStart_ = true;
  InterfacePtr<IFile> source_;
  InterfacePtr<IStringBuffer> decoded_ = create_string_buffer();
  InterfacePtr<IStringBufferReader> cursor_;
  halvo::PooledBlock<kBlockBytes> block_;
};

const ClassEntry<TextFileReader> kTextFileReaderClass{kTextFileReaderClsid};

}  // namespace

InterfacePtr<ITextFileReader> create_text_file_reader() {
  return create_instance<ITextFileReader>(kTextFileReaderClsid);
}

}  // namespace vorn
