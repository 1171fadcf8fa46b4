#pragma once

#include <cstddef>
#include <utility>

#include <tsu/export.h>
#include <vorn/buffers/text_file_reader.h>
#include <vorn/files/text_file_writer.h>
#include <vorn/streams/buffered_reader.h>
#include <vorn/streams/buffered_writer.h>
#include <vorn/streams/input_stream.h>
#include <vorn/streams/output_stream.h>

// Text files as character streams:
//
//     OutputFileStream out;
//     out.open(url, kUTF8Encoding, true, kWindowsLineSeparator);
//     out << u"Total: " << 42 << u'\n';
//     out.close();
//
// Failures raise IOException, as does opening without a current process or asking a closed stream for its properties.

namespace vorn {

inline constexpr char16_t kUTF8Encoding[] = u"UTF-8";
inline constexpr char16_t kWindowsLineSeparator[] = u"\r\n";

/// Writes a text file. Copies share the file, and the first to be closed or destroyed closes it for all.
class VORN_API OutputFileStream : public BaseOutputStream {
 public:
  OutputFileStream() = default;
  OutputFileStream(const OutputFileStream&) = default;
  OutputFileStream& operator=(const OutputFileStream&) = default;
  /// Closes the stream, but can't report a failure.
  ~OutputFileStream() override;

  /// As ITextFileWriter::open; each LF is written as `lineEnd`, unless that is null or empty. An earlier file is let go
  /// without being closed, which may lose the end of its text.
  void open(const URL& url, const WString& encoding, bool byteOrderMark, const char16_t* lineEnd);
  void open(IFile* file, const WString& encoding, bool byteOrderMark, const char16_t* lineEnd);
  /// The stream is closed even when this throws.
  void close();

  const WString& encoding() const;
  const char16_t* endl() const;

 private:
  void attach(InterfacePtr<ITextFileWriter> text, const char16_t* lineEnd);

  InterfacePtr<ITextFileWriter> text_;
  InterfacePtr<IBufferedWriter> buffered_;
};

/// Reads a text file. Copies share one position.
class VORN_API InputFileStream : public BaseInputStream {
 public:
  InputFileStream() = default;
  InputFileStream(const InputFileStream&) = default;
  InputFileStream(InputFileStream&& other) noexcept { *this = std::move(other); }
  InputFileStream& operator=(const InputFileStream&) = default;
  InputFileStream& operator=(InputFileStream&& other) noexcept;

  /// As ITextFileReader::open; `lineEnd` is the delimiter of IBufferedReader::init.
  void open(const URL& url, const WString& encoding, bool useSignature, const char16_t* lineEnd);
  void open(IFile* file, const WString& encoding, bool useSignature, const char16_t* lineEnd);
  void close();

  /// Both are settled by the first read.
  const WString& encoding() const;
  bool signature() const;

  /// As IBufferedReader::readLine.
  WString readLine();
  size_t readLine(IStringBuffer* out);

 private:
  void attach(InterfacePtr<ITextFileReader> text, const char16_t* lineEnd);

  InterfacePtr<ITextFileReader> text_;
  InterfacePtr<IBufferedReader> buffered_;
};

/// Copies up to `max` units and returns their number.
VORN_API size_t copy_stream(IWriter* to, IReader* from, size_t max = IReader::kAll);

/// The next `count` units, or as many as there are.
VORN_API WString read_stream(IReader* from, size_t count = IReader::kAll);

/// Reads the rest of the file, without a byte-order mark and with LF for CR LF.
VORN_API void load_utf8(IFile* file, WString& text);

/// Writes a byte-order mark and the text, with CR LF for both LF and CR LF, and ends the file there if it can be cut.
VORN_API void save_utf8(IFile* file, const WString& text);

}  // namespace vorn
