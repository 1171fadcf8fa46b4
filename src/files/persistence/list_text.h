#pragma once

#include <string_view>

#include <vorn/base/io/file.h>
#include <vorn/base/io/list_stream.h>
#include <vorn/files/file_streams.h>

// The list of the text and packed forms as it stands in a file: UTF-8 with a byte-order mark, and CR LF at line ends.

namespace vorn {

/// What the item of a binary part begins with in the text form.
inline constexpr std::u16string_view kBase64PartPrefix = u"#base64:";

/// Opens an OutputFileStream or an InputFileStream, and returns it.
template <class Stream>
Stream& open_list_text(Stream& stream, IFile* file) {
  stream.open(file, kUTF8Encoding, true, kWindowsLineSeparator);
  return stream;
}

struct ListTextInput {
  explicit ListTextInput(IFile* file) : list(open_list_text(text, file).reader()) {}

  InputFileStream text;
  ListInStream list;
};

}  // namespace vorn
