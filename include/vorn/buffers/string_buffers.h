#pragma once

#include <tsu/export.h>
#include <vorn/base/string_buffer.h>

namespace vorn {

/// An empty buffer that keeps its text in a list of chunks, so that appending never moves what is already written.
/// It suits long texts. Only `compact` gives memory back.
///
/// Insertion at the length appends. `createReader` needs a unit at its position, so an empty buffer has no reader,
/// and the buffer must not change while a reader is in use. Bytes that cannot be decoded raise IOException.
VORN_API InterfacePtr<IStringBuffer> create_string_buffer(IStringFormatter* formatter = nullptr);

/// A buffer that keeps its text in one string, which `str` shares without copying. It suits short texts and those
/// that end up as a string.
///
/// Its bounds are stricter: `insert` needs a unit at its position, a source string needs one at the source position,
/// `substr` and `encode` refuse a count that reaches past the end, and `insert` and `replace` refuse `npos` for a
/// pointer. A reader may stand at the end and sees later changes. Bytes that cannot be decoded raise
/// ConverterException.
VORN_API InterfacePtr<IStringBuffer> create_std_string_buffer(IStringFormatter* formatter = nullptr);
VORN_API InterfacePtr<IStringBuffer> create_std_string_buffer(const WString& text,
                                                              IStringFormatter* formatter = nullptr);

/// Null when `object` is no string buffer.
inline InterfacePtr<IStringBuffer> query_string_buffer(IUnknown* object) { return query<IStringBuffer>(object); }

}  // namespace vorn
