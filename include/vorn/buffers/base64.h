#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <tsu/export.h>
#include <vorn/base/strings.h>

// Base64 (RFC 4648) over UTF-16 text. `url` selects the URL-safe alphabet.
//
// The encoders break lines with CR LF after `lineLength` units; a length that is not positive as a 32-bit number
// means no breaks. A text that fills its last line may end with a break.
//
// The decoders skip CR and LF anywhere. Between groups of four, any unit that is not a digit ends the text
// successfully and stays unread, which lets base64 stand inside other text; within a group it is an error.

namespace vorn {

struct IFile;
struct IReader;
struct IWriter;

/// The line length of base64 in every stored form.
inline constexpr size_t kBase64LineLength = 64;

/// Encodes one block of a longer text. `column` is the number of units on the current line: start with 0 and keep it
/// between calls. Every block but the last must hold a multiple of three bytes.
VORN_API void base64_encode_block(const void* data, size_t size, IWriter* out, int32_t lineLength, size_t& column,
                                  bool url, bool noPadding);

/// Decodes until the text ends or `capacity` bytes are stored; of a group that crosses the capacity, the bytes past it
/// are dropped. With `paddingOptional` the input may end inside a group. Returns the bytes stored, or -1 for
/// malformed input.
VORN_API int32_t base64_decode_block(IReader* in, void* out, int32_t capacity, bool url, bool paddingOptional);

/// Encodes the rest of the file.
VORN_API void encode_base64(IFile* in, IWriter* out, size_t lineLength, bool url = false);
VORN_API void encode_base64(const void* data, size_t size, IWriter* out, size_t lineLength, bool url = false);
VORN_API void encode_base64(std::string_view data, IWriter* out, size_t lineLength, bool url = false);
VORN_API WString encode_base64(std::string_view data, size_t lineLength, bool url = false);

/// The URL-safe alphabet, on one line.
VORN_API WString encode_base64url(std::string_view data, bool noPadding);

/// These append to `out` and return false for malformed input, after which `out` may have received a part of the
/// bytes that precede the fault.
VORN_API bool decode_base64(IReader* in, IFile* out, bool url = false);
VORN_API bool decode_base64(IReader* in, CString& out, bool url = false);
VORN_API bool decode_base64(std::u16string_view text, CString& out, bool url = false);

/// Decodes at most `size` bytes. On success `size` becomes their number.
VORN_API bool decode_base64(IReader* in, void* out, size_t& size, bool url = false);

/// Resizes `out` to `size` bytes and decodes URL-safe text, padded or not, into it. True when whole groups fill it
/// exactly and it is not empty.
VORN_API bool decode_base64url(std::u16string_view text, size_t size, CString& out);

}  // namespace vorn
