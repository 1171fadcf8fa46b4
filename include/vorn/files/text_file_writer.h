#pragma once

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/io/writer.h>
#include <vorn/base/strings.h>

namespace vorn {

class URL;
struct IFile;

/// Encodes text into a byte file, 8192 units at a time. Failures raise IOException, with the FileException or
/// ConverterException behind them as the cause. The last release closes the writer but can't report a failure.
struct ITextFileWriter : IWriter {
  using Base = IWriter;
  static constexpr GUID kIid = "b5e3504b-7dd0-47a5-8f9c-04dc3394c0f0"_guid;

  /// Starts at the position of `file`, and drops what wasn't yet written to an earlier one. An empty `encoding` is the
  /// system's. With `byteOrderMark` the text begins with the encoding's signature, if it has one. A failure changes
  /// nothing.
  virtual void open(IFile* file, const WString& encoding, bool byteOrderMark) = 0;
  /// The same for the file at `url`, which is emptied or created.
  virtual void open(const URL& url, const WString& encoding, bool byteOrderMark) = 0;
  /// Ends the text, flushes the file (which flush() doesn't) and lets go of it.
  virtual void close() = 0;
  /// The canonical name of the encoding.
  virtual const WString& encoding() = 0;
};

inline constexpr GUID kTextFileWriterClsid = "3afa99a5-707c-4319-969c-e1081d12a836"_guid;

/// A closed writer, made by the current process; null when the thread has none.
VORN_API InterfacePtr<ITextFileWriter> create_text_writer();

}  // namespace vorn
