#pragma once

#include <tsu/export.h>
#include <vorn/base/com/interface_ptr.h>
#include <vorn/base/io/reader.h>
#include <vorn/base/strings.h>

namespace vorn {

class URL;
struct IFile;

/// Decodes a byte file as it is read. While no file is open, eof() is true and the other reading operations raise
/// IOException (no source). A file that ends inside a character raises IOException (conversion) when that is reached.
struct ITextFileReader : IReader {
  using Base = IReader;
  static constexpr GUID kIid = "77e4e46b-fc10-4711-b91f-acd864d2c3ba"_guid;

  /// Closes the previous file and starts at the position of `file`. An empty `encoding` is the system's; an unknown
  /// one, like a null file, raises IOException.
  ///
  /// A Unicode signature (byte-order mark) of that encoding is left out of the text. One of another encoding is too,
  /// and selects its encoding, when `useSignature` is set; otherwise it is decoded as text.
  virtual void open(IFile* file, const WString& encoding, bool useSignature) = 0;
  /// The same for the file at `url`, which others may read meanwhile. One that can't be opened raises IOException
  /// (source fault).
  virtual void open(const URL& url, const WString& encoding, bool useSignature) = 0;
  virtual void close() = 0;
  /// The canonical name of the encoding in use. The first read may change it.
  virtual const WString& encoding() = 0;
  /// Whether the file begins with a signature; known after the first read.
  virtual bool signatureFound() = 0;
};

inline constexpr GUID kTextFileReaderClsid = "1f78dcf3-516e-4c82-9bf8-15415ac559bf"_guid;

/// A closed reader, made by the current process; null when the thread has none.
VORN_API InterfacePtr<ITextFileReader> create_text_file_reader();

}  // namespace vorn
