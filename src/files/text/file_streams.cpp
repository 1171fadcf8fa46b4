/*
 * Opens text files as input and output streams, and copies, loads and saves whole texts. A stream
 * stacks two objects: a text reader or writer that handles the file and its encoding, and a
 * buffered one on top that is given the line end. The base stream works on the buffered one, so
 * that one must be in place before the base is opened. Closing goes from the top down. Asking a
 * stream that is not open for its encoding or a line throws an I/O exception.
 */
#include <algorithm>

#include <vorn/base/first_failure.h>
#include <vorn/base/io/failures.h>
#include <vorn/base/io/file.h>
#include <vorn/buffers/string_buffers.h>
#include <vorn/files/file_streams.h>
#include <vorn/text/search.h>

namespace vorn {
namespace {

// Passes a pointer through, or throws if it is null. The result is a reference: for a temporary it
// lasts only to the end of the full expression, so callers use it at once or store it by value.
template <class Pointer>
Pointer&& required(Pointer&& object, IOError otherwise) {
  if (!object) throw_io_exception(otherwise);
  return std::forward<Pointer>(object);
}

InterfacePtr<ITextFileWriter> open_writer(const auto& target, const WString& encoding, bool byteOrderMark) {
  InterfacePtr<ITextFileWriter> writer = required(create_text_writer(), IOError::NoTarget);
  writer->open(target, encoding, byteOrderMark);
  return writer;
}

InterfacePtr<ITextFileReader> open_reader(const auto& source, const WString& encoding, bool useSignature) {
  InterfacePtr<ITextFileReader> reader = required(create_text_file_reader(), IOError::NoSource);
  reader->open(source, encoding, useSignature);
  return reader;
}

}  // namespace

OutputFileStream::~OutputFileStream() {
  // A destructor must not throw, so a failure here is merely reported. Callers who need to know
  // whether the text was written call close() themselves.
  try {
    close();
  } catch (...) {
    detail::report_failed_release();
  }
}

void OutputFileStream::open(const URL& url, const WString& encoding, bool byteOrderMark, const char16_t* lineEnd) {
  attach(open_writer(url, encoding, byteOrderMark), lineEnd);
}

void OutputFileStream::open(IFile* file, const WString& encoding, bool byteOrderMark, const char16_t* lineEnd) {
  attach(open_writer(file, encoding, byteOrderMark), lineEnd);
}

// The members change only after init() has succeeded, so a failure before that leaves the stream
// as it was.
void OutputFileStream::attach(InterfacePtr<ITextFileWriter> text, const char16_t* lineEnd) {
  InterfacePtr<IBufferedWriter> buffered = required(create_buffered_writer(), IOError::NoTarget);
  buffered->init(text.get(), lineEnd);
  text_ = std::move(text);
  buffered_ = std::move(buffered);
  BaseOutputStream::open(buffered_.get());
}

void OutputFileStream::close() {
  BaseOutputStream::close();
  FirstFailure failure;
  // The buffered writer goes first, as it may still hold text for the writer below it. A failure
  // of one must not keep the other from being closed.
  if (const auto writer = std::move(buffered_)) failure.attempt([&] { writer->close(); });
  if (const auto writer = std::move(text_)) failure.attempt([&] { writer->close(); });
  failure.raise();
}

const WString& OutputFileStream::encoding() const { return required(text_, IOError::NoTarget)->encoding(); }

const char16_t* OutputFileStream::endl() const { return required(buffered_, IOError::NoTarget)->getLineEnd(); }

InputFileStream& InputFileStream::operator=(InputFileStream&& other) noexcept {
  if (this == &other) return *this;
  text_ = std::exchange(other.text_, nullptr);
  buffered_ = std::exchange(other.buffered_, nullptr);
  // The base part still refers to this stream's earlier reader. It has to follow the one taken
  // over, and the other stream's base must let go of it.
  BaseInputStream::open(buffered_.get());
  other.BaseInputStream::close();
  return *this;
}

void InputFileStream::open(const URL& url, const WString& encoding, bool useSignature, const char16_t* lineEnd) {
  attach(open_reader(url, encoding, useSignature), lineEnd);
}

void InputFileStream::open(IFile* file, const WString& encoding, bool useSignature, const char16_t* lineEnd) {
  attach(open_reader(file, encoding, useSignature), lineEnd);
}

void InputFileStream::attach(InterfacePtr<ITextFileReader> text, const char16_t* lineEnd) {
  InterfacePtr<IBufferedReader> buffered = required(create_buffered_reader(), IOError::NoSource);
  buffered->init(text.get(), lineEnd);
  text_ = std::move(text);
  buffered_ = std::move(buffered);
  BaseInputStream::open(buffered_.get());
}

void InputFileStream::close() {
  BaseInputStream::close();
  if (const auto buffered = std::move(buffered_)) buffered->close();
  if (const auto text = std::move(text_)) text->close();
}

const WString& InputFileStream::encoding() const { return required(text_, IOError::NoSource)->encoding(); }

bool InputFileStream::signature() const { return required(text_, IOError::NoSource)->signatureFound(); }

WString InputFileStream::readLine() { return required(buffered_, IOError::NoSource)->readLine(); }

size_t InputFileStream::readLine(IStringBuffer* out) { return required(buffered_, IOError::NoSource)->readLine(out); }

// Copies until `max` units are done or the source ends, and returns how many were copied. With
// `max` 10000, the first piece asks for at most 8192 units and, if it gets them, the next for
// 1808; asking for more would take units from the source that nobody writes.
size_t copy_stream(IWriter* to, IReader* from, size_t max) {
  constexpr size_t kPieceUnits = 8192;
  char16_t piece[kPieceUnits];
  size_t done = 0;
  while (done < max && !from->eof()) {
    const size_t count = from->read(piece, std::min(kPieceUnits, max - done));
    // A reader may deliver nothing without reporting its end; the loop would then run forever.
    if (count == 0) break;
    to->write(piece, count);
    done += count;
  }
  return done;
}

WString read_stream(IReader* from, size_t count) {
  const InterfacePtr<IStringBuffer> text = create_std_string_buffer();
  from->read(text.get(), count);
  return text->str();
}

void load_utf8(IFile* file, WString& text) {
  InputFileStream in;
  in.open(file, kUTF8Encoding, false, kWindowsLineSeparator);
  text = read_stream(in.reader());
}

void save_utf8(IFile* file, const WString& text) {
  WString lines = text;
  // The stream gets the Windows separator as its line end, so the text goes in with single line
  // feeds. The caller's text stays as it is, since a copy is changed.
  replace_all(lines, kWindowsLineSeparator, u"\n");
  OutputFileStream out;
  out.open(file, kUTF8Encoding, true, kWindowsLineSeparator);
  out.write(lines);
  // Closed here and not by the destructor, so that a failure reaches the caller.
  out.close();
  // Cuts off the rest of a longer earlier content. It must follow close(), as units still in a
  // buffer have not reached the file before that. A file without IFileEx keeps its length.
  if (const auto seekable = query<IFileEx>(file)) seekable->setEOF();
}

}  // namespace vorn
